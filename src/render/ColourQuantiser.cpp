// Median cut over the 5-5-5 histogram, and the nearest-entry table (see ColourQuantiser.h).
#include "render/ColourQuantiser.h"

#include <algorithm>
#include <limits>

namespace th {
namespace {

// Reduces a histogram of 5-5-5 colours to a palette and maps pixels to its entries. BuildPalette
// takes the occupied bins directly when they fit; otherwise it starts from one box around them and
// keeps splitting the most populated box, then averages each. PaletteMap searches the palette once
// per bin, so mapping a pixel costs one table read. Histogram, boxes and table share the bin
// numbering of BinOf, which must stay in step with the shifts that unpack a bin.
constexpr int kLevels = 1 << kQuantBits;

// Red takes bits 10 to 14, green 5 to 9 and blue 0 to 4: (255, 128, 7) gives levels 31, 16 and 0,
// bin 32256.
int BinOf(int r, int g, int b) { return (r >> 3) << (2 * kQuantBits) | (g >> 3) << kQuantBits | (b >> 3); }
// The 8-bit value at the middle of a 5-bit level.
int Centre(int level) { return level * 8 + 4; }

// A box of the 5-bit colour cube, inclusive on both ends, with what it holds.
struct Box {
    int lo[3], hi[3];
    uint64_t population = 0;
};

uint32_t BinAt(const std::vector<uint32_t>& bins, int r, int g, int b) {
    return bins[static_cast<size_t>(r << (2 * kQuantBits) | g << kQuantBits | b)];
}

// Shrinks a box to the bins it really holds and counts them.
void Fit(const std::vector<uint32_t>& bins, Box& box) {
    // The limits start inverted, so the first occupied bin sets both ends.
    int lo[3] = {kLevels, kLevels, kLevels}, hi[3] = {-1, -1, -1};
    box.population = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const uint32_t n = BinAt(bins, r, g, b);
                if (n == 0) continue;
                box.population += n;
                const int c[3] = {r, g, b};
                for (int k = 0; k < 3; ++k)
                    lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
            }
    // An empty box keeps its old bounds; copying the inverted limits would make it invalid.
    if (box.population == 0) return;
    for (int k = 0; k < 3; ++k)
        box.lo[k] = lo[k], box.hi[k] = hi[k];
}

// Splits a box across its longest side where half its population lies on each side. False when it is one bin.
bool Split(const std::vector<uint32_t>& bins, Box& box, Box& other) {
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (box.hi[k] - box.lo[k] > box.hi[axis] - box.lo[axis]) axis = k;
    // The longest side being one level means the other two are as well.
    if (box.hi[axis] == box.lo[axis]) return false;
    // The population of each slice along the axis.
    std::vector<uint64_t> slice(static_cast<size_t>(kLevels), 0);
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                const int c[3] = {r, g, b};
                slice[static_cast<size_t>(c[axis])] += BinAt(bins, r, g, b);
            }
    uint64_t below = 0;
    int cut = box.lo[axis];
    // The loop stops short of the last level, so the upper part keeps at least one slice. With
    // slices of 10, 0, 0 and 90 at levels 0 to 3, half is not reached by level 2; the cut stays
    // there and the upper part is level 3. A fitted box has pixels in both end slices, so neither
    // part is empty.
    for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
        below += slice[static_cast<size_t>(v)];
        cut = v;
        if (2 * below >= box.population) break;
    }
    other = box;
    box.hi[axis] = cut;
    other.lo[axis] = cut + 1;
    // Both parts are refitted, because the cut can leave empty levels at their edges, which would
    // distort the next choice of axis.
    Fit(bins, box);
    Fit(bins, other);
    return true;
}

} // namespace

void ColourHistogram::Add(const uint8_t* rgba, size_t pixels, size_t step) {
    // A step of 0 would never advance the loop.
    if (!rgba || step == 0) return;
    for (size_t i = 0; i < pixels; i += step) {
        const uint8_t* p = rgba + i * 4;
        ++m_bins[static_cast<size_t>(BinOf(p[0], p[1], p[2]))];
        ++m_total;
    }
}

QuantPalette BuildPalette(const ColourHistogram& histogram, int maxColours) {
    QuantPalette palette;
    // The palette has room for 256 entries, and an index must fit in a byte.
    maxColours = std::clamp(maxColours, 1, 256);
    const std::vector<uint32_t>& bins = histogram.Bins();
    // Few colours: each bin is an entry of its own.
    int distinct = 0;
    for (uint32_t n : bins)
        distinct += n != 0;
    if (distinct <= maxColours) {
        // Entries come out in bin order. Centres run from 4 to 252, so pure white is stored as 252
        // in each channel.
        for (int bin = 0; bin < kQuantBins; ++bin) {
            if (bins[static_cast<size_t>(bin)] == 0) continue;
            uint8_t* e = &palette.rgb[static_cast<size_t>(3 * palette.count++)];
            e[0] = static_cast<uint8_t>(Centre(bin >> (2 * kQuantBits)));
            e[1] = static_cast<uint8_t>(Centre((bin >> kQuantBits) & (kLevels - 1)));
            e[2] = static_cast<uint8_t>(Centre(bin & (kLevels - 1)));
        }
        // The entries start as zero, so raising the count is enough to give a black one.
        if (palette.count == 0) palette.count = 1; // black
        return palette;
    }
    std::vector<Box> boxes(1, Box{{0, 0, 0}, {kLevels - 1, kLevels - 1, kLevels - 1}, 0});
    Fit(bins, boxes[0]);
    while (static_cast<int>(boxes.size()) < maxColours) {
        // The box with the most pixels that can still be split goes next.
        int pick = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            const bool one = b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2];
            // One-bin boxes are passed over however many pixels they hold; on equal populations
            // the earlier box wins.
            if (!one && (pick < 0 || b.population > boxes[static_cast<size_t>(pick)].population)) pick = static_cast<int>(i);
        }
        if (pick < 0) break;
        Box other;
        if (!Split(bins, boxes[static_cast<size_t>(pick)], other)) break;
        boxes.push_back(other);
    }
    for (const Box& box : boxes) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (int r = box.lo[0]; r <= box.hi[0]; ++r)
            for (int g = box.lo[1]; g <= box.hi[1]; ++g)
                for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                    const uint64_t count = BinAt(bins, r, g, b);
                    sum[0] += count * static_cast<uint64_t>(Centre(r));
                    sum[1] += count * static_cast<uint64_t>(Centre(g));
                    sum[2] += count * static_cast<uint64_t>(Centre(b));
                    n += count;
                }
        if (n == 0) continue;
        uint8_t* e = &palette.rgb[static_cast<size_t>(3 * palette.count++)];
        // Adding half the count rounds to the nearest value: three pixels at centre 84 and one at
        // 92 sum to 344, and (344 + 2) / 4 gives 86.
        for (int k = 0; k < 3; ++k)
            e[k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
    }
    if (palette.count == 0) palette.count = 1;
    return palette;
}

PaletteMap::PaletteMap(const QuantPalette& palette) : m_table(kQuantBins, 0) {
    for (int bin = 0; bin < kQuantBins; ++bin) {
        const int r = Centre(bin >> (2 * kQuantBits)), g = Centre((bin >> kQuantBits) & (kLevels - 1)),
                  b = Centre(bin & (kLevels - 1));
        int best = 0, bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < palette.count; ++i) {
            const uint8_t* e = &palette.rgb[static_cast<size_t>(3 * i)];
            const int dr = r - e[0], dg = g - e[1], db = b - e[2];
            // Green counts most to the eye, blue least.
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // The strict comparison keeps the lowest index when entries are equally near, so the
            // result does not depend on anything but the palette.
            if (distance < bestDistance) best = i, bestDistance = distance;
        }
        m_table[static_cast<size_t>(bin)] = static_cast<uint8_t>(best);
    }
}

uint8_t PaletteMap::Nearest(uint8_t r, uint8_t g, uint8_t b) const { return m_table[static_cast<size_t>(BinOf(r, g, b))]; }

void PaletteMap::Map(const uint8_t* rgba, int width, int height, bool dither, uint8_t* indices) const {
    // A 4 x 4 Bayer matrix, scaled to -2 .. +1.75 of 8-bit levels: a quarter of a 5-bit level either way.
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const uint8_t* p = rgba + i * 4;
            if (!dither) {
                indices[i] = Nearest(p[0], p[1], p[2]);
                continue;
            }
            // Integer division leaves the offsets -2, -1, 0 and 1. A channel at 4 stays within 2
            // to 5 and keeps its level, while one at 7 reaches 8, the next level, in a quarter of
            // the cells. The offset depends on the position alone, so an unchanged pixel keeps its
            // index between frames.
            const int offset = kBayer[y & 3][x & 3] / 4 - 2;
            // Clamped before the cast, since 255 + 1 would wrap to 0 and turn a bright channel
            // dark.
            auto channel = [offset](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + offset, 0, 255)); };
            indices[i] = Nearest(channel(p[0]), channel(p[1]), channel(p[2]));
        }
}

} // namespace th
