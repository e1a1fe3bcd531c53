// Fuzzes the mission code reader (codes are pasted from anywhere): a refusal always says why and gives no
// map; a code it takes is a whole, playable map that codes again to a code read back to the same bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    std::string bytes, error;
    if (!th::ReadMissionCode(code, bytes, error)) {
        if (error.empty() || !bytes.empty()) __builtin_trap();
        return 0;
    }
    th::MapDocument map;
    if (bytes.size() > th::kMaxMapBytes || !th::ReadMapBytes(bytes, map, error)) __builtin_trap();
    std::string again;
    if (!th::ReadMissionCode(th::EncodeMissionCode(bytes), again, error) || again != bytes) __builtin_trap();
    return 0;
}
