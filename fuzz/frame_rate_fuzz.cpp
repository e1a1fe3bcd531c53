// Fuzzes the frame-rate settings reader (".\FrameRate.cfg", a file the player may edit): anything read back
// must be in range and, written out again, read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FramePacing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::FrameRateSettings settings;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!th::ParseFrameRateSettings(text, settings, error)) {
        if (error.empty() || settings.frameCap != th::kDefaultFrameCap) __builtin_trap();
        return 0;
    }
    if (settings.frameCap < 0 || settings.frameCap > th::kMaxFrameCap) __builtin_trap();
    th::FrameRateSettings again;
    if (!th::ParseFrameRateSettings(th::FormatFrameRateSettings(settings), again, error) || again.frameCap != settings.frameCap)
        __builtin_trap();
    return 0;
}
