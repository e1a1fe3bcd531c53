// Frame pacing and the frame-rate setting (see FramePacing.h).
#include "core/FramePacing.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/IEngine.h"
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
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const auto fail = [&](const char* why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        const size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return fail("expected \"key value\"");
        const std::string_view key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key != "framecap") return fail("unknown key");
        int number = -1;
        const auto [rest, code] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (code != std::errc{} || rest != value.data() + value.size() || number < 0 || number > kMaxFrameCap)
            return fail("framecap is a whole number from 0 (no cap) to 1000");
        read.frameCap = number;
    }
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
    exists = true;
    // A file far longer than any setting is refused before it is read.
    const int size = file->GetSize();
    const bool fits = size >= 0 && static_cast<size_t>(size) <= kMaxFileBytes;
    std::string text(fits ? static_cast<size_t>(size) : kMaxFileBytes + 1, ' ');
    if (fits) {
        const int read = file->Read(text.data(), size);
        text.resize(read > 0 ? static_cast<size_t>(read) : 0);
    }
    g_fileSystem->Close(file);
    std::string error;
    if (!ParseFrameRateSettings(text, settings, error) && g_engine)
        g_engine->Warning("%s: %s; the frame rate keeps its defaults\n", kFrameRatePath, error.c_str());
    return settings;
}

double FramePeriodMs(const PacingState& state) {
    if (!state.windowShown || state.idle) return 1000.0 / kBackgroundFps;
    const double capped = state.frameCap > 0 ? 1000.0 / state.frameCap : 0.0;
    return state.backdrop ? std::max(capped, 1000.0 / kBackdropFps) : capped;
}

} // namespace th
