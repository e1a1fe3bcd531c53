// Fuzzes the map reader and the mission start on what it read: header and its time limit, records until the
// file ends, grid filling and path linking (without models, as the map tool runs it).
#include <cstdint>
#include <vector>

#include "fs/FilePack.h"
#include "game/maps/MissionLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::FilePack file("fuzz.fct", ".\\Map\\", std::vector<uint8_t>(data, data + size));
    th::MapHeader header;
    if (!th::ReadMapHeader(file, header)) return 0;
    int seconds = 0;
    if (!th::TimeLimitSeconds(header.timeLimitMinutes, seconds)) return 0; // the game refuses such a map
    std::vector<th::MapEntity> entities;
    for (int i = 0; i < header.entityCount; ++i) {
        th::MapEntity e;
        if (!th::ReadMapRecord(file, e)) break;
        entities.push_back(std::move(e));
    }
    th::MissionLine line;
    std::string error;
    if (line.Build(entities, error)) line.Link();
    return 0;
}
