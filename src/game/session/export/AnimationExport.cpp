/*
 * Turns a played-back run into an animated GIF: crop and scaling helpers prepare its pictures,
 * folder and name helpers choose where it goes, and AnimationExport steps through its passes.
 * Begin must come first; the caller then hands frames to Take, spaced by StepMs, and calls EndPass
 * when the run ends. The first round fills the histogram and measures the run, and EndPass derives
 * the palette and the frame step from them before the second round writes frames. A failure in
 * either pass drops the export back to no pass.
 */
#include "game/session/export/AnimationExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "render/PngImage.h"

namespace th {

AnimationCrop CropFor(int screenWidth, int screenHeight) {
    AnimationCrop crop;
    // An empty screen gives the all-zero crop, which ScaleRegion treats as nothing to draw.
    if (screenWidth <= 0 || screenHeight <= 0) return crop;
    // Wider than 4:3: the full height and the middle of the width; narrower: the full width.
    if (static_cast<long long>(screenWidth) * 3 >= static_cast<long long>(screenHeight) * 4) {
        // For example 1920 x 1080 keeps height 1080 and takes width 1440, so x becomes 240; 1280 x
        // 1024 goes the other way and keeps 1280 x 960 with y 32.
        crop.height = screenHeight;
        crop.width = std::min(screenWidth, static_cast<int>(std::lround(screenHeight * 4.0 / 3.0)));
    } else {
        crop.width = screenWidth;
        crop.height = std::min(screenHeight, static_cast<int>(std::lround(screenWidth * 3.0 / 4.0)));
    }
    crop.x = (screenWidth - crop.width) / 2;
    crop.y = (screenHeight - crop.height) / 2;
    return crop;
}

void ScaleRegion(const RgbaImage& from, const AnimationCrop& region, int width, int height, std::vector<uint8_t>& to) {
    // Everything starts at 255, so a region that cannot be read comes out white, and the alpha of
    // each pixel stays opaque because the loop below writes only three channels.
    to.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4, 255);
    const int x0 = std::clamp(region.x, 0, std::max(from.width, 0)), y0 = std::clamp(region.y, 0, std::max(from.height, 0));
    // The region is cut to the picture, so the unchecked reads in the pixel lambda stay within its
    // rows and columns.
    const int w = std::min(region.width, from.width - x0), h = std::min(region.height, from.height - y0);
    if (w < 1 || h < 1 || width < 1 || height < 1 || from.pixels.size() < static_cast<size_t>(from.width) * from.height * 4)
        return;
    const auto pixel = [&](int x, int y) {
        return &from.pixels[(static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x)) * 4];
    };
    for (int ty = 0; ty < height; ++ty) {
        // The source rows and columns whose centres fall in this target pixel (at least one).
        const int sy0 = y0 + ty * h / height, sy1 = std::max(sy0 + 1, y0 + (ty + 1) * h / height);
        for (int tx = 0; tx < width; ++tx) {
            // Shrinking 5 columns to 2 averages columns 0-1 and then 2-4; enlarging 2 to 4 gives
            // empty spans, which the max widens to one column, so count is never zero in the
            // division below.
            const int sx0 = x0 + tx * w / width, sx1 = std::max(sx0 + 1, x0 + (tx + 1) * w / width);
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (int y = sy0; y < sy1; ++y)
                for (int x = sx0; x < sx1; ++x) {
                    const uint8_t* p = pixel(x, y);
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], ++count;
                }
            uint8_t* out = &to[(static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)) * 4];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

std::string PicturesFolder(const char* xdgPictures, const std::string& fromUserDirs, const std::string& screenshotFolder) {
    if (xdgPictures && xdgPictures[0] == '/') return xdgPictures;
    if (!fromUserDirs.empty() && fromUserDirs[0] == '/') return fromUserDirs;
    return screenshotFolder;
}

std::string UserDirsPictures(std::string_view text, const std::string& home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    std::string found;
    size_t at = 0;
    while (at < text.size()) {
        // Without a final newline the search gives npos and the min takes the rest of the text; at
        // then passes the end and the loop stops.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        // The quoted value, its escapes undone; a line without its closing quote is not of the form.
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            // Skipping the backslash takes the next character literally, so an escaped quote does
            // not close the value.
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            // A zero byte leaves the value unclosed, so the whole line is refused.
            if (line[i] == '\0') break;
            value += line[i];
        }
        if (!closed) continue;
        // Only a whole $HOME is expanded: with home "/home/me", "$HOME/Pictures" gives
        // "/home/me/Pictures", while "$HOMES/x" stays as it is and fails the absolute-path test
        // below.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty() || home[0] != '/') continue;
            value = home + value.substr(5);
        }
        // A refused line does not clear found, so an earlier good line still counts.
        if (value.empty() || value[0] != '/' || value.size() > 4096) continue;
        found = std::move(value); // the last line of the form wins, as the desktop reads the file
    }
    return found;
}

std::string AnimationPath(const std::string& folder, const std::string& mission, bool survival, int seconds, int cars) {
    std::string name;
    // Anything else (a '/', a '.', a quote) becomes a space, and spaces never run together.
    for (const char c : mission) {
        // Each byte is tested against ASCII ranges, whatever the locale: "01. First/Turn" becomes
        // "01 First Turn", and a multi-byte letter becomes a single space.
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (kept) name += c;
        else if (!name.empty() && name.back() != ' ') name += ' ';
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty()) name = "mission";
    char tail[48];
    if (survival) std::snprintf(tail, sizeof tail, "%d cars", std::max(cars, 0));
    else std::snprintf(tail, sizeof tail, "%02dm%02ds", std::max(seconds, 0) / 60, std::max(seconds, 0) % 60);
    const std::string stem = (std::filesystem::path(folder) / ("Tarnholt " + name + " " + tail)).string();
    std::error_code ec;
    std::string path = stem + ".gif";
    // The error_code form of exists does not throw and answers false on an error, so a folder that
    // cannot be looked at ends the search with the current name.
    for (int n = 2; n < 1000 && std::filesystem::exists(path, ec); ++n)
        path = stem + " (" + std::to_string(n) + ").gif";
    return path;
}

int RemoveStaleAnimationParts(const std::string& folder) {
    std::error_code ec;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string tail = ".gif.part";
        // The prefix is the one AnimationPath gives its names. The size test comes before the
        // subtraction, which would wrap round on a shorter name.
        const bool ours = name.rfind("Tarnholt ", 0) == 0 && name.size() > tail.size() &&
                          name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        // Kept apart from ec, which the loop tests, so trouble with one entry skips that entry and
        // not the rest of the folder.
        std::error_code kind;
        if (!ours || !it->is_regular_file(kind)) continue;
        // One written to within the last minutes may be another copy of the game's export in progress.
        const auto written = std::filesystem::last_write_time(it->path(), kind);
        if (kind || std::filesystem::file_time_type::clock::now() - written < kStalePartAge) continue;
        if (std::filesystem::remove(it->path(), kind)) ++removed;
    }
    return removed;
}

std::string DesktopPicturesFolder(const char* configHome, const char* home) {
    // A relative home counts as none; UserDirsPictures then passes over lines that need $HOME but
    // still takes absolute ones.
    const std::string homeText = home && home[0] == '/' ? home : "";
    std::string folder;
    if (configHome && configHome[0] == '/') folder = configHome;
    else if (!homeText.empty()) folder = homeText + "/.config";
    else return {};
    std::ifstream in(folder + "/user-dirs.dirs", std::ios::binary);
    if (!in) return {};
    std::string text(kMaxUserDirsBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer makes read fail, yet gcount still tells how much arrived. A
    // line cut off at the limit lacks its closing quote and is ignored.
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return UserDirsPictures(text, homeText);
}

bool AnimationExport::Begin(const std::string& path, int width, int height, float expectedMs, std::string& error) {
    Cancel();
    // A folder that cannot take the file is said now, before anything is drawn.
    GifAnimation probe;
    // The probe opens a one-pixel file with a one-colour palette at the real path, then cancels
    // it, since the real palette is known only after the first pass.
    QuantPalette one;
    one.count = 1;
    if (!probe.Open(path, 1, 1, one, error)) return false;
    probe.Cancel();
    m_path = path;
    m_width = width, m_height = height;
    // At least a second, so Progress never divides by zero.
    m_expectedMs = std::max(expectedMs, 1000.0f);
    m_runMs = m_stepMs = m_lastMs = 0;
    m_frame = m_frameCount = 0;
    m_histogram = ColourHistogram();
    m_pass = Pass::Palette;
    return true;
}

float AnimationExport::StepMs() const { return m_pass == Pass::Palette ? kPaletteSampleMs : m_stepMs; }

bool AnimationExport::Take(const uint8_t* rgba, float gameMs, std::string& error) {
    // The time of the last frame taken in the palette pass becomes the run's length in EndPass.
    m_lastMs = gameMs;
    const size_t pixels = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (m_pass == Pass::Palette) {
        m_histogram.Add(rgba, pixels, 3);
        return true;
    }
    if (m_pass != Pass::Frames) return false;
    if (!m_gif.AddFrame(rgba, FrameDelay(m_frame, kAnimationFps), true, error)) {
        Cancel();
        return false;
    }
    ++m_frame;
    return true;
}

bool AnimationExport::EndPass(std::string& error) {
    if (m_pass == Pass::Palette) {
        m_runMs = std::max(m_lastMs, 1.0f);
        // At most 30 s at 15 frames a second, the first and the last frame included: a longer run is sped up.
        constexpr float kFrames = kAnimationMaxSeconds * kAnimationFps - 2;
        // The step is 66.7 ms of game time until a run exceeds about 29.9 s (448 steps). A 60 s
        // run gets 60000 / 448, about 134 ms, and so plays at about twice the speed in some 450
        // frames.
        m_stepMs = std::max(1000.0f / kAnimationFps, m_runMs / kFrames);
        m_frameCount = static_cast<int>(m_runMs / m_stepMs) + 2;
        if (!m_gif.Open(m_path, m_width, m_height, BuildPalette(m_histogram, 255), error)) {
            Cancel();
            return false;
        }
        m_pass = Pass::Frames;
        m_lastMs = 0;
        return true;
    }
    // Both a finished and a failed export return false, so the caller tells them apart by error.
    if (m_pass == Pass::Frames && !m_gif.Close(kAnimationHold, error)) m_gif.Cancel();
    m_pass = Pass::None;
    return false;
}

// Also called by Begin with nothing under way; the path and the frame counts are kept until the
// next Begin.
void AnimationExport::Cancel() {
    m_gif.Cancel();
    m_pass = Pass::None;
}

float AnimationExport::Progress() const {
    constexpr float kPaletteShare = 0.2f;
    // Expected length and frame count are estimates, hence the clamps. Half the expected time
    // gives 0.1 here; 225 of 450 frames gives 0.2 + 0.8 * 0.5 = 0.6 below.
    if (m_pass == Pass::Palette) return kPaletteShare * std::clamp(m_lastMs / m_expectedMs, 0.0f, 1.0f);
    if (m_pass == Pass::Frames)
        return kPaletteShare +
               (1 - kPaletteShare) *
                   std::clamp(static_cast<float>(m_frame) / static_cast<float>(std::max(m_frameCount, 1)), 0.0f, 1.0f);
    return 0;
}

} // namespace th
