// The TGA reader: an uncompressed image of 8, 16, 24 or 32 bits a pixel, rows bottom-up, pixels in B, G,
// R(, A) order. The file comes from outside, so the reader checks every size against the bytes it has.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace th {

inline constexpr int kTgaHeaderSize = 18;
// Images beyond this side are refused before anything is allocated.
inline constexpr int kMaxTextureSide = 16384;

struct TgaImage {
    int width = 0, height = 0;
    int bitsPerPixel = 0;        // as the header says
    std::vector<uint8_t> pixels; // width x height x bytes a pixel, rows as stored (bottom row first)
};

enum class TgaResult {
    Ok,       // pixels read
    NoPixels, // a depth this reader does not decode: no pixels, not an error
    Error,    // the file is too short or lies about its sizes
};

// Reads header and pixels. For 8, 16, 24 and 32 bits the pixels are read; other depths give NoPixels.
TgaResult ReadTga(std::span<const uint8_t> file, TgaImage& image, std::string& error);

} // namespace th
