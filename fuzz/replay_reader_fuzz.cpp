// Fuzzes the replay reader (".\Replay\*.rpl", files the player may copy from anywhere): a refusal always says
// why; anything accepted stays within the reader's limits and reads back the same once written out again.
// An input that starts with a zero byte is a replay's text that is given its checksum line here, so that the
// line reader behind the checksum is reached; any other input is a file as it would be read.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Crc32.h"
#include "game/progress/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string sealed;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] == 0) {
        sealed = std::string(text.substr(1));
        if (!sealed.empty() && sealed.back() != '\n') sealed += "\r\n";
        char end[32];
        std::snprintf(end, sizeof end, "end %08x\r\n", th::Crc32(sealed));
        sealed += end;
        text = sealed;
    }
    th::Replay replay;
    std::string error;
    if (!th::ParseReplay(text, replay, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (replay.mission.empty() || replay.clicks.size() > th::kMaxReplayClicks) __builtin_trap();
    for (size_t i = 1; i < replay.clicks.size(); ++i)
        if (replay.clicks[i].timeMs < replay.clicks[i - 1].timeMs) __builtin_trap();
    th::Replay again;
    if (!th::ParseReplay(th::FormatReplay(replay), again, error) || !(again == replay)) __builtin_trap();
    return 0;
}
