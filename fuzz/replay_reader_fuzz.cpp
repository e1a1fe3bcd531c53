// Fuzzes the replay reader (".\Replay\*.rpl", files the player may copy from anywhere): a refusal always says
// why; anything accepted stays within the reader's limits and reads back the same once written out again.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/progress/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::Replay replay;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
