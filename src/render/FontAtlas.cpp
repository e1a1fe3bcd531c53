// Font atlases with fontconfig and FreeType (see FontAtlas.h).
#include "render/FontAtlas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace th {

namespace {

// The face file for a family name with the weight and slant asked for. fontconfig substitutes a face it
// has when the family is not installed, so this finds a sans face on any desktop.
bool FindFaceFile(const char* family, bool bold, bool italic, std::string& path, int& index) {
    // Loads the fontconfig configuration on the first call; later calls find it loaded and succeed
    // at once.
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    // The order of the families is their preference: the one asked for, then the two fallbacks.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family && *family ? family : "sans"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_DEMIBOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch, which expects a pattern already completed by
    // the configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    // The string belongs to the match, so it is copied before the match is destroyed.
    if (found) path = reinterpret_cast<const char*>(file);
    // A font file can hold several faces; 0, the first, stands when the match gives no index.
    index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    return found;
}

// Releases the face before its library, since closing the library also destroys its faces. The
// null checks cover a set-up that failed half-way.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

} // namespace

// Turns texture coordinates back into pixels: a cell 9 pixels wide in an atlas of 256 spans 9/256,
// which gives 9 again. A character without a glyph has no width.
float FontAtlas::Width(int character) const {
    const GlyphRect* g = Glyph(character);
    return g ? static_cast<float>(size) * (g->right - g->left) : 0.0f;
}

float FontAtlas::Height(int character) const {
    const GlyphRect* g = Glyph(character);
    return g ? static_cast<float>(size) * (g->bottom - g->top) : 0.0f;
}

// Reads one pixel's coverage, 0 to 255, whatever the bitmap's format; a position outside the
// bitmap counts as empty.
uint8_t GlyphCoverage(const GlyphBitmap& bitmap, int row, int col) {
    if (!bitmap.buffer || row < 0 || row >= bitmap.rows || col < 0 || col >= bitmap.width) return 0;
    const ptrdiff_t step = bitmap.pitch < 0 ? -static_cast<ptrdiff_t>(bitmap.pitch) : bitmap.pitch;
    // A negative pitch means the bottom row is stored first: with 3 rows and a pitch of -4, row 0
    // starts at byte 8.
    const ptrdiff_t storedRow = bitmap.pitch < 0 ? bitmap.rows - 1 - row : row;
    const uint8_t* line = bitmap.buffer + storedRow * step;
    switch (bitmap.mode) {
    case GlyphPixelMode::Gray:
        return line[col];
    case GlyphPixelMode::Mono:
        // Eight pixels to a byte, the leftmost in the highest bit: column 10 is mask 0x20 of byte
        // 1.
        return (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
    case GlyphPixelMode::Bgra:
        return line[col * 4 + 3];
    case GlyphPixelMode::Other:
        break;
    }
    return 0;
}

namespace {

// Only borrows the pixels: the buffer belongs to the glyph slot and is good until the next
// character is loaded.
GlyphBitmap ToGlyphBitmap(const FT_Bitmap& b) {
    GlyphBitmap g;
    g.buffer = b.buffer;
    g.rows = static_cast<int>(b.rows);
    g.width = static_cast<int>(b.width);
    g.pitch = b.pitch;
    g.mode = b.pixel_mode == FT_PIXEL_MODE_GRAY   ? GlyphPixelMode::Gray
             : b.pixel_mode == FT_PIXEL_MODE_MONO ? GlyphPixelMode::Mono
             : b.pixel_mode == FT_PIXEL_MODE_BGRA ? GlyphPixelMode::Bgra
                                                  : GlyphPixelMode::Other;
    return g;
}

} // namespace

int AtlasSizeFor(int pixelHeight) { return pixelHeight < 21 ? 256 : pixelHeight < 41 ? 512 : 1024; }

// On failure `error` says why and `atlas` may be partly filled, so a caller must not use it then.
bool BuildFontAtlas(const char* faceName, bool bold, bool italic, int pixelHeight, FontAtlas& atlas, std::string& error) {
    if (pixelHeight <= 0) {
        error = "font height must be positive";
        return false;
    }
    std::string path;
    int faceIndex = 0;
    if (!FindFaceFile(faceName, bold, italic, path, faceIndex)) {
        error = "no installed face matches \"" + std::string(faceName ? faceName : "") + "\"";
        return false;
    }
    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, path.c_str(), faceIndex, &ft.face) != 0) {
        error = "FreeType cannot open " + path;
        return false;
    }
    // A cell is `pixelHeight` pixels from the ascender to the descender, as a desktop font of that height
    // is: size the em so that the face's line fits the cell.
    const FT_Face face = ft.face;
    // The descender is negative below the baseline, so subtracting it adds its depth. With 1900,
    // -500 and an em of 2048, a 24-pixel cell gives 24 * 2048 / 2400 = 20.48, rounded down to 20
    // so that the line does not outgrow the cell.
    const double unitsPerLine = static_cast<double>(face->ascender - face->descender);
    const double emPixels = face->units_per_EM > 0 && unitsPerLine > 0
                                ? pixelHeight * static_cast<double>(face->units_per_EM) / unitsPerLine
                                : pixelHeight;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1.0, std::floor(emPixels)))) != 0) {
        error = "FreeType cannot size " + path;
        return false;
    }
    // FreeType gives these metrics, and the advance below, in 64ths of a pixel.
    const int ascender = static_cast<int>(std::lround(static_cast<double>(face->size->metrics.ascender) / 64.0));
    // The weight is faked only when the matched face is not bold itself.
    const bool synthesiseBold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);

    const int s = AtlasSizeFor(pixelHeight);
    atlas.size = s;
    atlas.texels.assign(static_cast<size_t>(s) * static_cast<size_t>(s), 0);
    const int cy = pixelHeight;
    int x = 0, y = 0;
    for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
            error = "FreeType cannot draw character " + std::to_string(c);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        int cx = static_cast<int>(std::lround(static_cast<double>(slot->advance.x) / 64.0));
        if (synthesiseBold) ++cx; // the smeared copy below is one pixel wider
        cx = std::max(cx, 1);
        // The extra pixel is the blank gap between cells: in an atlas of 256, a 6-pixel cell at x
        // = 250 needs 257 and moves to the next row.
        if (x + cx + 1 > s) {
            x = 0;
            y += cy + 1;
        }
        if (y + cy > s) {
            error = "the atlas is too small for the font";
            return false;
        }
        // The glyph is drawn into its cell and clipped there, as an opaque cell of a desktop font is.
        const GlyphBitmap bitmap = ToGlyphBitmap(slot->bitmap);
        // The baseline lies `ascender` rows below the cell's top, and bitmap_top counts upwards
        // from it: with 19 and 14, the glyph starts 5 rows down.
        const int left = x + slot->bitmap_left, top = y + ascender - slot->bitmap_top;
        for (int row = 0; row < bitmap.rows; ++row) {
            const int py = top + row;
            // Without this clip and the one on px, an overhanging glyph would draw into its
            // neighbours or write outside the texels.
            if (py < y || py >= y + cy) continue;
            for (int col = 0; col < bitmap.width; ++col) {
                // A faked bold draws each pixel a second time, one column to the right.
                for (int smear = 0; smear <= (synthesiseBold ? 1 : 0); ++smear) {
                    const int px = left + col + smear;
                    if (px < x || px >= x + cx) continue;
                    const uint8_t coverage = GlyphCoverage(bitmap, row, col);
                    const uint16_t alpha = coverage >> 4; // the high four bits of the coverage
                    if (alpha == 0) continue;
                    uint16_t& texel = atlas.texels[static_cast<size_t>(py) * s + static_cast<size_t>(px)];
                    // The two copies overlap, so the stronger alpha is kept; otherwise a faint
                    // edge could overwrite a solid stem. Alpha fills the top four bits over white:
                    // 15 gives 0xFFFF, 4 gives 0x4FFF.
                    const uint16_t previous = texel >> 12;
                    texel = static_cast<uint16_t>(std::max(previous, alpha) << 12 | 0x0FFF);
                }
            }
        }
        const float fs = static_cast<float>(s);
        // The rectangle covers the whole cell without the gap, so Width returns the advance, not
        // the extent of the ink.
        atlas.glyphs[c - kFirstGlyph] = GlyphRect{static_cast<float>(x) / fs, static_cast<float>(y) / fs,
                                                  static_cast<float>(x + cx) / fs, static_cast<float>(y + cy) / fs};
        x += cx + 1;
    }
    return true;
}

} // namespace th
