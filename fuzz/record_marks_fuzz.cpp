// Fuzzes the reader of the record marks (".\Helped.txt", beside the save file, the player's to change): a
// refusal says why and leaves the marks as they were; anything accepted (its bad lines left out) reads back
// the same once written, with nothing left out.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameTypes.h"
#include "game/progress/RecordMarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::RecordMarks marks;
    marks.Set(th::GameModeNormal, "kept", true);
    std::string error;
    if (!th::ParseRecordMarks(std::string_view(reinterpret_cast<const char*>(data), size), marks, error)) {
        if (error.empty() || marks.helped.size() != 1) __builtin_trap();
        return 0;
    }
    th::RecordMarks again;
    if (!th::ParseRecordMarks(th::FormatRecordMarks(marks), again, error) || again.helped != marks.helped || !error.empty())
        __builtin_trap();
    return 0;
}
