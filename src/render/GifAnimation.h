// An animated GIF89a written frame by frame with giflib: one global palette for the whole animation (see
// ColourQuantiser.h) plus one transparent index, each frame after the first stored as the rectangle that
// changed with unchanged pixels transparent, looping for ever. The file is written under a ".part" name and
// renamed when it is complete, so a cancelled or failed export leaves nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/ColourQuantiser.h"

namespace th {

// Frame delays in hundredths of a second that add up to the real time: frame i lasts
// round((i + 1) * 100 / fps) - round(i * 100 / fps), so 15 frames a second give 7, 7, 6, ... (never under 2).
int FrameDelay(int frame, int framesPerSecond);

class GifAnimation {
public:
    GifAnimation() = default;
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;
    ~GifAnimation() { Cancel(); }

    // Starts the file (as PATH.part): the screen size, and the palette's colours (at most 255 are used; one
    // index is kept for transparency). False with a message a player understands.
    bool Open(const std::string& path, int width, int height, const QuantPalette& palette, std::string& error);
    // One RGBA frame of the animation's size, shown for `delay` hundredths of a second (at least 2).
    bool AddFrame(const uint8_t* rgba, int delay, bool dither, std::string& error);
    // The last frame is shown `delay` hundredths longer (a held last picture).
    bool Close(int lastHold, std::string& error);
    // Stops and removes the partial file. Nothing happens when no file is open.
    void Cancel();

    int Frames() const { return m_frames; }
    bool IsOpen() const { return m_file != nullptr; }

private:
    bool WriteFrame(int delay, std::string& error);

    void* m_file = nullptr; // GifFileType
    std::string m_path, m_partPath;
    int m_width = 0, m_height = 0, m_transparent = 0, m_frames = 0;
    PaletteMap m_map{QuantPalette{}};
    std::vector<uint8_t> m_previous, m_current, m_pending;
    int m_pendingDelay = 0;
    int m_pendingBox[4] = {0, 0, 0, 0}; // x, y, width, height of the frame waiting to be written
    bool m_hasPending = false;
};

} // namespace th
