// The animated GIF writer (see GifAnimation.h).
#include "render/GifAnimation.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace th {
namespace {

// Picture colours take indices 0 to 254, so the last entry of the 256-colour table is free to mean
// "leave the pixel below".
constexpr int kTransparent = 255;

GifFileType* Gif(void* file) { return static_cast<GifFileType*>(file); }

// "shots/a.gif" gives "shots", "/a.gif" gives "/" and a bare "a.gif" gives ".", so the result can
// be opened as a directory.
std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// fsync of a file or a folder by its path.
bool SyncToDisk(const std::string& path, bool folder) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    // close() may overwrite errno, and Close() builds its message from the fsync error.
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

// A null or empty reason, as giflib gives for a code it doesn't know, falls back to the general
// wording.
std::string WriteFailure(const std::string& path, const char* why) {
    return "Can't save the animation in " + Folder(path) + " (" + (why && *why ? why : "the disk refused it") + ")";
}

} // namespace

// Differences of rounded end times keep rounding errors from piling up: at 15 frames a second the
// ends are 7, 13 and 20, giving 7, 6 and 7. Above 50 frames a second the minimum of 2 makes the
// animation run slower than real time.
int FrameDelay(int frame, int framesPerSecond) {
    if (framesPerSecond <= 0 || frame < 0) return 2;
    const auto at = [framesPerSecond](int i) { return static_cast<int>(std::lround(i * 100.0 / framesPerSecond)); };
    return std::max(2, at(frame + 1) - at(frame));
}

bool GifAnimation::Open(const std::string& path, int width, int height, const QuantPalette& palette, std::string& error) {
    // Ends an animation still open while m_partPath names its file; this happens even if the new
    // arguments are then rejected.
    Cancel();
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        error = "An animation must be 1 to 4096 pixels each way";
        return false;
    }
    if (palette.count < 1 || palette.count > kTransparent) {
        error = "An animation's palette holds 1 to 255 colours";
        return false;
    }
    m_path = path;
    m_partPath = path + ".part";
    int code = 0;
    // With false giflib doesn't refuse an existing file, so a leftover part file is overwritten.
    GifFileType* gif = EGifOpenFileName(m_partPath.c_str(), false, &code);
    if (!gif) {
        error = WriteFailure(path, code == E_GIF_ERR_OPEN_FAILED ? std::strerror(errno) : GifErrorString(code));
        return false;
    }
    // Set before the header is written, so that Cancel() can close and remove the file if a step
    // below fails.
    m_file = gif;
    m_width = width, m_height = height, m_frames = 0, m_hasPending = false;
    m_transparent = kTransparent;
    // Entries beyond the palette stay black; the table is still full size because index 255 must
    // exist in it.
    GifColorType colours[256] = {};
    for (int i = 0; i < palette.count; ++i)
        colours[i] = {palette.rgb[static_cast<size_t>(3 * i)], palette.rgb[static_cast<size_t>(3 * i + 1)],
                      palette.rgb[static_cast<size_t>(3 * i + 2)]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    const bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // The screen descriptor keeps its own copy of the map, so this one is freed on success and
    // failure alike.
    GifFreeMapObject(map);
    // Loop for ever: the NETSCAPE2.0 application block with a loop count of 0.
    static const GifByteType kLoop[3] = {1, 0, 0};
    if (!ok || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK || EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK) {
        // The message is built first because Cancel() frees the structure holding the error code.
        error = WriteFailure(path, GifErrorString(gif->Error));
        Cancel();
        return false;
    }
    m_map = PaletteMap(palette);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_previous.assign(pixels, 0);
    m_current.assign(pixels, 0);
    m_pending.clear();
    return true;
}

// Each changed frame is held back in m_pending until the next change or Close(), since its delay
// goes into the file ahead of its pixels and repeated pictures can still lengthen it.
bool GifAnimation::AddFrame(const uint8_t* rgba, int delay, bool dither, std::string& error) {
    if (!m_file || !rgba) {
        error = "No animation is being written";
        return false;
    }
    delay = std::max(delay, 2);
    m_map.Map(rgba, m_width, m_height, dither, m_current.data());
    int x0 = 0, y0 = 0, x1 = m_width - 1, y1 = m_height - 1;
    if (m_frames > 0) {
        // The rectangle that changed.
        x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* now = &m_current[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
            const uint8_t* before = &m_previous[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
            if (std::memcmp(now, before, static_cast<size_t>(m_width)) == 0) continue;
            y0 = std::min(y0, y), y1 = y;
            for (int x = 0; x < m_width; ++x)
                if (now[x] != before[x]) x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
        // Delays of 7, 6 and 7 with the last two pictures unchanged become one stored frame of 20;
        // Frames() still counts three.
        if (x1 < 0) { // nothing changed: the frame before stays longer
            m_pendingDelay += delay;
            ++m_frames;
            return true;
        }
    }
    // The waiting frame must go out before its pixels, box and delay are replaced. On failure
    // WriteFrame() has already cancelled the animation.
    if (m_hasPending && !WriteFrame(m_pendingDelay, error)) return false;
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    m_pending.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y + y0) * static_cast<size_t>(m_width) + static_cast<size_t>(x + x0);
            // The box may enclose unchanged pixels; the first frame has nothing beneath it and is
            // stored whole.
            const bool same = m_frames > 0 && m_current[at] == m_previous[at];
            m_pending[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                same ? static_cast<uint8_t>(m_transparent) : m_current[at];
        }
    m_pendingBox[0] = x0, m_pendingBox[1] = y0, m_pendingBox[2] = w, m_pendingBox[3] = h;
    m_pendingDelay = delay;
    m_hasPending = true;
    // The old picture's buffer becomes scratch space that the next Map() call fills.
    m_previous.swap(m_current);
    ++m_frames;
    return true;
}

bool GifAnimation::WriteFrame(int delay, std::string& error) {
    GifFileType* gif = Gif(m_file);
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT; // each frame draws over the one before
    gcb.UserInputFlag = false;
    // The format stores the delay in 16 bits, so a longer hold is capped at 65535, about 11
    // minutes.
    gcb.DelayTime = std::min(delay, 65535);
    gcb.TransparentColor = m_transparent;
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    const int x = m_pendingBox[0], y = m_pendingBox[1], w = m_pendingBox[2], h = m_pendingBox[3];
    // The control block applies to the image that follows it, so it goes first; the null map
    // selects the global palette.
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif, x, y, w, h, false, nullptr) == GIF_OK;
    for (int row = 0; ok && row < h; ++row)
        ok = EGifPutLine(gif, &m_pending[static_cast<size_t>(row) * static_cast<size_t>(w)], w) == GIF_OK;
    if (!ok) {
        error = WriteFailure(m_path, GifErrorString(gif->Error));
        Cancel();
        return false;
    }
    m_hasPending = false;
    return true;
}

bool GifAnimation::Close(int lastHold, std::string& error) {
    if (!m_file) {
        error = "No animation is being written";
        return false;
    }
    if (m_frames == 0) {
        error = "An animation needs at least one frame";
        Cancel();
        return false;
    }
    // The hold is added to the waiting frame: a delay of 7 with a hold of 200 is stored as 207. A
    // negative hold counts as 0.
    if (m_hasPending && !WriteFrame(m_pendingDelay + std::max(lastHold, 0), error)) return false;
    int code = 0;
    const int closed = EGifCloseFile(Gif(m_file), &code);
    // Cleared at once so that neither Cancel() nor the destructor closes the file again.
    m_file = nullptr;
    if (closed != GIF_OK) {
        error = WriteFailure(m_path, GifErrorString(code));
        std::remove(m_partPath.c_str());
        return false;
    }
    // On the disk before it takes its name, and the name on the disk after: a crash leaves no animation
    // that is cut short under the finished file's name.
    if (!SyncToDisk(m_partPath, false) || std::rename(m_partPath.c_str(), m_path.c_str()) != 0) {
        error = WriteFailure(m_path, std::strerror(errno));
        std::remove(m_partPath.c_str());
        return false;
    }
    // The result is ignored because the finished file already has its name.
    SyncToDisk(Folder(m_path), true);
    // giflib creates the file for its owner alone; a picture is as readable as any file the player saves.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_path.c_str(), 0666 & ~mask);
    return true;
}

// Only the part file is removed; an earlier animation under the final name stays.
void GifAnimation::Cancel() {
    if (!m_file) return;
    int code = 0;
    EGifCloseFile(Gif(m_file), &code);
    m_file = nullptr;
    std::remove(m_partPath.c_str());
}

} // namespace th
