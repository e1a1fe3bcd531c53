// Fuzzes the reader of the helped records (".\Helped.txt", beside the save file, the player's to change): a
// refusal says why and leaves the records as they were; anything accepted (its bad lines left out) reads back
// the same once written, with nothing left out.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameTypes.h"
#include "game/progress/HelpedRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::HelpedRecords records;
    records.Set(th::GameModeNormal, "kept", true);
    std::string error;
    if (!th::ParseHelpedRecords(std::string_view(reinterpret_cast<const char*>(data), size), records, error)) {
        if (error.empty() || records.helped.size() != 1) __builtin_trap();
        return 0;
    }
    th::HelpedRecords again;
    if (!th::ParseHelpedRecords(th::FormatHelpedRecords(records), again, error) || again.helped != records.helped ||
        !error.empty())
        __builtin_trap();
    return 0;
}
