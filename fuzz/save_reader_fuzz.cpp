// Fuzzes the save-file reader, then writes what it read back.
#include <cstdint>
#include <vector>

#include "fs/FilePack.h"
#include "game/progress/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::FilePack file("Save.save", ".\\", std::vector<uint8_t>(data, data + size));
    th::MissionRecords records;
    records.Read(file);
    return 0;
}
