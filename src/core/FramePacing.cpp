// Frame pacing and the frame-rate setting (see FramePacing.h).
#include "core/FramePacing.h"

#include <algorithm>
#include <cstdio>

#include "core/IEngine.h"
#include "core/TextFields.h"
#include "fs/IFileSystem.h"

namespace th {

namespace {

constexpr size_t kMaxFileBytes = 4096;

} // namespace

bool ParseFrameRateSettings(std::string_view text, FrameRateSettings& out, std::string& error) {
    out = FrameRateSettings{};
    if (text.size() > kMaxFileBytes) {
        error = "the file is longer than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    FrameRateSettings read;
    const bool parsed = ForEachLine(text, [&](std::string_view line, int lineNumber) {
        if (line.empty()) return true;
        const auto fail = [&](const char* why) {
            error = LineError(lineNumber, why);
            return false;
        };
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return fail("expected \"key value\"");
        const std::string_view key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key != "framecap") return fail("unknown key");
        if (!ParseWholeNumber(value, 0, kMaxFrameCap, read.frameCap))
            return fail("framecap is a whole number from 0 (no cap) to 1000");
        return true;
    });
    if (!parsed) return false;
    out = read;
    return true;
}

std::string FormatFrameRateSettings(const FrameRateSettings& settings) {
    return "framecap " + std::to_string(settings.frameCap) + "\r\n";
}

FrameRateSettings LoadFrameRateSettings(bool& exists) {
    FrameRateSettings settings;
    exists = false;
    if (!g_fileSystem) return settings;
    IFile* file = g_fileSystem->Open(kFrameRatePath, FileRead);
    if (!file) return settings;
    // Set before parsing, so a broken file still counts as existing.
    exists = true;
    // A file far longer than any setting is refused before it is read.
    const int size = file->GetSize();
    const bool fits = size >= 0 && static_cast<size_t>(size) <= kMaxFileBytes;
    // A file that is too long, or whose size is negative, becomes filler one byte over the limit,
    // so ParseFrameRateSettings refuses it with its length message.
    std::string text(fits ? static_cast<size_t>(size) : kMaxFileBytes + 1, ' ');
    if (fits) {
        const int read = file->Read(text.data(), size);
        // A failed read leaves an empty text, which parses as valid and gives the defaults without
        // a warning.
        text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    }
    g_fileSystem->Close(file);
    std::string error;
    if (!ParseFrameRateSettings(text, settings, error) && g_engine)
        g_engine->Warning("%s: %s; the frame rate keeps its defaults\n", kFrameRatePath, error.c_str());
    return settings;
}

bool PlayerSettingsSaved() {
    IFile* file = g_fileSystem ? g_fileSystem->Open(kFrameRatePath, FileRead) : nullptr;
    if (!file) return false;
    g_fileSystem->Close(file);
    return true;
}

double FramePeriodMs(const PacingState& state) {
    // An export draws off screen one frame of the animation a frame: a minimised window must not slow it to
    // a frame a second, and a hidden window's swap may not wait for the display.
    if (state.exporting) return state.frameCap > 0 ? 1000.0 / state.frameCap : 0.0;
    if (!state.windowShown || state.idle) return 1000.0 / kBackgroundFps;
    const double capped = state.frameCap > 0 && !state.verticalSync ? 1000.0 / state.frameCap : 0.0;
    return state.backdrop ? std::max(capped, 1000.0 / kBackdropFps) : capped;
}

} // namespace th
