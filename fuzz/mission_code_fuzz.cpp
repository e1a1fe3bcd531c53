// Fuzzes the mission code reader (codes are pasted from anywhere): a refusal always says why and gives no
// map; a code it takes is a whole, playable map that codes again to a code read back to the same bytes.
// An input that starts with a zero byte (or a one) is the payload of a version 2 (or 1) code, the body's size
// and packed block, that is given its checksum here: random bytes almost never match a CRC-32, and the
// unpacking and map checks behind it must be reached. Any other input is a code as a player would paste it.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string payloadCode;
    std::string_view code(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] <= 1) {
        payloadCode = th::MissionCodeOfPayload(std::string(code.substr(1)), data[0] == 0 ? th::kMissionCodeVersion : 1);
        code = payloadCode;
    }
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
