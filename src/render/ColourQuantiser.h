// Colour quantisation for the animated pictures: one palette of at most 255 colours for a whole animation,
// built by median cut (Heckbert, "Color image quantization for frame buffer display", 1982) over a histogram
// of 5-5-5 bit colours gathered from sampled frames, and a lookup table that maps any colour to its nearest
// palette entry, with light ordered dithering. The game's pictures use a small palette, so one shared
// palette keeps the colours and lets unchanged pixels stay the same index from frame to frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace th {

// 32 levels a channel: 32768 bins.
inline constexpr int kQuantBits = 5;
inline constexpr int kQuantBins = 1 << (3 * kQuantBits);

class ColourHistogram {
public:
    ColourHistogram() : m_bins(kQuantBins, 0) {}
    // Counts every `step`-th pixel of an RGBA picture (`pixels` pixels, 4 bytes each).
    void Add(const uint8_t* rgba, size_t pixels, size_t step = 1);
    const std::vector<uint32_t>& Bins() const { return m_bins; }
    uint64_t Total() const { return m_total; }

private:
    std::vector<uint32_t> m_bins;
    uint64_t m_total = 0;
};

struct QuantPalette {
    std::array<uint8_t, 3 * 256> rgb{}; // entry i at rgb[3i .. 3i+2]
    int count = 0;
};

// At most `maxColours` (1 to 256) colours for what the histogram holds: as many as it has distinct bins
// when that is fewer, each the exact colour of its bin's centre then; otherwise the population-weighted
// mean of each median-cut box. An empty histogram gives one black entry.
QuantPalette BuildPalette(const ColourHistogram& histogram, int maxColours);

// The nearest palette entry of every 5-5-5 colour, worked out once.
class PaletteMap {
public:
    explicit PaletteMap(const QuantPalette& palette);
    uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) const;
    // A whole RGBA picture to palette indices, with a 4 x 4 ordered dither of a quarter of a bin's width
    // (light: a flat colour keeps one index) when `dither` is set.
    void Map(const uint8_t* rgba, int width, int height, bool dither, uint8_t* indices) const;

private:
    std::vector<uint8_t> m_table;
};

} // namespace th
