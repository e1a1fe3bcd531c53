// Font atlases for screen text: characters 32 to 126 rasterised once per device into one square texture,
// laid out in order with one pixel between cells, coverage kept as 4-bit alpha on white. The face is found
// through fontconfig (falling back to an installed sans face) and drawn with FreeType, so any back end (and
// the recording one, for real metrics) can build the same atlas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th {

inline constexpr int kFirstGlyph = 32;
inline constexpr int kLastGlyph = 126;
inline constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

// A rasterised glyph as the rasteriser hands it over: rows of `width` pixels, `pitch` bytes apart (negative
// when the rows are stored bottom-up), in one of the pixel modes below.
enum class GlyphPixelMode { Gray, Mono, Bgra, Other };
struct GlyphBitmap {
    const uint8_t* buffer = nullptr;
    int rows = 0, width = 0, pitch = 0;
    GlyphPixelMode mode = GlyphPixelMode::Gray;
};

// The coverage (0..255) of a pixel, row 0 at the top: 8-bit grey as it is, 1-bit monochrome as 0 or 255,
// colour glyphs by their alpha; 0 for other modes and outside the bitmap.
uint8_t GlyphCoverage(const GlyphBitmap& bitmap, int row, int col);

// A glyph cell in atlas coordinates (0..1).
struct GlyphRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct FontAtlas {
    int size = 0;                    // s: 256, 512 or 1024 pixels square
    GlyphRect glyphs[kGlyphCount]{}; // characters 32..126
    std::vector<uint16_t> texels;    // s x s, top row first, ARGB 4-4-4-4 words

    const GlyphRect* Glyph(int character) const {
        return character >= kFirstGlyph && character <= kLastGlyph ? &glyphs[character - kFirstGlyph] : nullptr;
    }
    // Glyph size in pixels: s x (right - left), s x (bottom - top).
    float Width(int character) const;
    float Height(int character) const;
    // The height of the blank.
    float LineHeight() const { return Height(' '); }
};

// The atlas side for a font of `pixelHeight` pixels: 256 below 21, 512 below 41, else 1024.
int AtlasSizeFor(int pixelHeight);

// Rasterises the atlas for a face name (for example "Tahoma"), cells `pixelHeight` pixels high. False with a
// reason when no face can be found or FreeType refuses it.
bool BuildFontAtlas(const char* faceName, bool bold, bool italic, int pixelHeight, FontAtlas& atlas, std::string& error);

} // namespace th
