// The interface textures: panels, buttons, fields, bars and small glyphs drawn from one-line descriptions,
// so every window shares one look. Deterministic: the same description gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace th::assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// One line of a texture description: "Name.tga WIDTH HEIGHT STYLE COLOUR [COLOUR]".
struct TextureRecipe {
    std::string name;
    int width = 0, height = 0;
    std::string style;
    Rgba fill, detail;
};

// Reads a description; false with "FILE:LINE: reason" in `error` at the first bad line.
bool ReadTextureDescriptions(const std::string& text, const std::string& fileName, std::vector<TextureRecipe>& recipes,
                             std::string& error);
// The styles: flat, panel, bevel, pressed, field, arrow-up, arrow-down, tick, thumb, veil.
bool IsTextureStyle(const std::string& style);
// The pixels, top row first.
std::vector<Rgba> DrawTexture(const TextureRecipe& recipe);
// An uncompressed 32-bit TGA (rows stored bottom first, as the game's reader expects).
std::string EncodeTga(int width, int height, const std::vector<Rgba>& topFirst);

} // namespace th::assetgen
