// Fuzzes the reader of the mission marks (".\Marks.txt", beside the save file, the player's to change): a
// refusal says why and leaves the marks as they were; anything accepted (its bad lines left out) reads back
// the same once written, with nothing left out.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/MissionMarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::MissionMarks marks;
    marks.Add("kept", th::kMarkWon);
    std::string error;
    if (!th::ParseMissionMarks(std::string_view(reinterpret_cast<const char*>(data), size), marks, error)) {
        if (error.empty() || marks.earned.size() != 1 || marks.Of("kept") != th::kMarkWon) __builtin_trap();
        return 0;
    }
    for (const auto& [mission, bits] : marks.earned)
        if (bits == 0 || (bits & ~static_cast<unsigned>(th::kAllMarks))) __builtin_trap();
    th::MissionMarks again;
    if (!th::ParseMissionMarks(th::FormatMissionMarks(marks), again, error) || again.earned != marks.earned || !error.empty())
        __builtin_trap();
    return 0;
}
