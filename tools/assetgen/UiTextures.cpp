// Interface textures from descriptions (see UiTextures.h).
#include "UiTextures.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace th::assetgen {
namespace {

// Turns lines of text into pixels and then into TGA bytes. ReadTextureDescriptions splits each
// line into words, checks them and appends a TextureRecipe; DrawTexture computes each pixel from
// its position and the style; EncodeTga puts the pixels behind an 18-byte header. The drawing code
// checks nothing itself: it counts on the parser for sides of at least 1 and a known style. No
// state is kept between calls.
constexpr int kMaxSide = 1024;

// The length test leaves three or four digit pairs, and alpha stays 255 when only three are given.
// "#FF800040" gives 255, 128, 0, 64. The output is written only on success.
bool ParseColour(const std::string& text, Rgba& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    unsigned values[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        const std::string pair = text.substr(1 + 2 * i, 2);
        // std::stoul would accept a sign or leading space, as in "+5", so both characters must be
        // hex digits first. That also means it cannot throw here.
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        values[i] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
    }
    out = Rgba{static_cast<uint8_t>(values[0]), static_cast<uint8_t>(values[1]), static_cast<uint8_t>(values[2]),
               static_cast<uint8_t>(values[3])};
    return true;
}

// Alpha is left alone. The clamp matters for factors above 1: 250 * 1.08 is 270, which would wrap
// in a byte, and becomes 255.
Rgba Shade(Rgba c, float factor) {
    auto f = [factor](uint8_t v) { return static_cast<uint8_t>(std::clamp(std::lround(v * factor), 0L, 255L)); };
    return Rgba{f(c.r), f(c.g), f(c.b), c.a};
}

// There is no clamp, so t must lie in 0..1. The bytes are promoted to int, so a falling channel
// works: 200 towards 100 at 0.25 gives 175.
Rgba Mix(Rgba a, Rgba b, float t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// A filled triangle pointing up or down, centred, half the size of the smaller side.
bool InArrow(int x, int y, int w, int h, bool up) {
    // For a 16 x 16 texture the size is 8, so an upward arrow covers rows 4 to 11. Row 4 has fy
    // 0.0625 and a half-width of 0.5, which takes in the two middle pixels; without the extra 0.25
    // below, that row would be empty. Row 11 is 8 pixels wide.
    const float size = static_cast<float>(std::min(w, h)) * 0.5f;
    const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    float fy = (static_cast<float>(y) + 0.5f - (cy - size / 2)) / size; // 0 at the tip row, 1 at the base
    if (!up) fy = 1 - fy;                                               // the tip at the bottom
    if (fy < 0 || fy > 1) return false;
    return std::fabs(static_cast<float>(x) + 0.5f - cx) <= fy * size * 0.5f + 0.25f;
}

// A tick: a short stroke down to the bottom third, then a long stroke up to the right.
bool InTick(int x, int y, int w, int h) {
    const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
    const float py = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
    auto nearSegment = [&](float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        // The pixel is projected onto the stroke, and the clamp holds it between the two ends,
        // which gives them round caps. Distances are in fractions of each side, so the tick
        // stretches with a texture that is not square.
        const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        return std::sqrt(ex * ex + ey * ey) < 0.11f;
    };
    return nearSegment(0.2f, 0.5f, 0.42f, 0.75f) || nearSegment(0.42f, 0.75f, 0.82f, 0.22f);
}

} // namespace

// This list and the branches of DrawTexture must agree: a style added only here would pass the
// parser and come out as plain fill.
bool IsTextureStyle(const std::string& style) {
    static const char* kStyles[] = {"flat",     "panel",      "bevel", "pressed", "field",
                                    "arrow-up", "arrow-down", "tick",  "thumb",   "veil"};
    return std::find(std::begin(kStyles), std::end(kStyles), style) != std::end(kStyles);
}

// Recipes are appended, so whatever the vector already holds stays, and after a failure it also
// keeps those from the lines before the bad one.
bool ReadTextureDescriptions(const std::string& text, const std::string& fileName, std::vector<TextureRecipe>& recipes,
                             std::string& error) {
    std::istringstream in(text);
    std::string line;
    // Comments and blank lines are counted too, so the number in a message matches the line in a
    // text editor.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("#", 0) == 0) continue; // colours start with '#' too, so only whole lines are comments
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (w.size() < 5 || w.size() > 6) return fail("expected \"Name.tga WIDTH HEIGHT STYLE COLOUR [COLOUR]\"");
        TextureRecipe s;
        s.name = w[0];
        // Five characters is the least that leaves something before ".tga". Refusing both slashes
        // keeps the name from pointing into another folder.
        if (s.name.size() < 5 || s.name.substr(s.name.size() - 4) != ".tga" || s.name.find_first_of("/\\") != std::string::npos ||
            s.name[0] == '.')
            return fail("\"" + s.name + "\" is not a plain .tga file name");
        // std::stoi throws both for a word without a number and for one too large for int; both
        // end in the same message.
        try {
            s.width = std::stoi(w[1]);
            s.height = std::stoi(w[2]);
        } catch (...) {
            return fail("the size is not two whole numbers");
        }
        if (s.width < 1 || s.height < 1 || s.width > kMaxSide || s.height > kMaxSide)
            return fail("each side must be 1 to " + std::to_string(kMaxSide) + " pixels");
        s.style = w[3];
        if (!IsTextureStyle(s.style)) return fail("unknown style \"" + s.style + "\"");
        if (!ParseColour(w[4], s.fill)) return fail("\"" + w[4] + "\" is not a colour (#RRGGBB or #RRGGBBAA)");
        // With one colour the detail equals the fill, so a panel's border or a tick does not stand
        // out.
        s.detail = s.fill;
        if (w.size() == 6 && !ParseColour(w[5], s.detail)) return fail("\"" + w[5] + "\" is not a colour");
        recipes.push_back(s);
    }
    return true;
}

std::vector<Rgba> DrawTexture(const TextureRecipe& s) {
    const int w = s.width, h = s.height;
    std::vector<Rgba> px(static_cast<size_t>(w) * static_cast<size_t>(h), s.fill);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba& p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // This ring also matches some pixels of the outer border, such as x = 1 in row 0, so
            // the branches below must test edge first.
            const bool inner = x == 1 || y == 1 || x == w - 2 || y == h - 2;
            const bool topLeft = x <= 1 || y <= 1;
            // A soft vertical light: brighter at the top, as if lit from above.
            const float light = 1.08f - 0.16f * static_cast<float>(y) / static_cast<float>(std::max(h - 1, 1));
            if (s.style == "flat") continue;
            if (s.style == "panel" || s.style == "field") {
                if (edge) p = s.detail;
                else if (s.style == "field" && inner && topLeft) p = Shade(s.fill, 0.7f); // sunk in
                continue;
            }
            if (s.style == "bevel" || s.style == "pressed" || s.style == "thumb" || s.style == "arrow-up" ||
                s.style == "arrow-down") {
                const bool pressed = s.style == "pressed";
                // The light runs from 1.08 in the top row to 0.92 in the bottom one. Subtracting
                // it from 2 turns it over, so a pressed button is darker at the top.
                p = Shade(s.fill, pressed ? 2.0f - light : light);
                // The dark outer line replaces the shading. The ring inside it is light at the top
                // left and dark at the bottom right, and the other way round when pressed.
                if (edge) p = Shade(s.fill, 0.55f);
                else if (inner) p = topLeft != pressed ? Mix(s.fill, Rgba{255, 255, 255, s.fill.a}, 0.25f) : Shade(s.fill, 0.75f);
                // With h = 20 the line covers rows 8 to 12; below a height of 10 it is a single
                // row.
                if (s.style == "thumb" && !edge && std::abs(y - h / 2) <= std::max(h / 10, 0) && x > w / 4 && x < w - w / 4)
                    p = s.detail; // a grip line
                if ((s.style == "arrow-up" || s.style == "arrow-down") && InArrow(x, y, w, h, s.style == "arrow-up"))
                    p = s.detail;
                continue;
            }
            if (s.style == "tick") p = InTick(x, y, w, h) ? s.detail : s.fill;
            if (s.style == "veil") { // a shade over the live scene: the fill at the left, the detail at the right,
                                     // darker again towards the top and bottom edges
                const float u = static_cast<float>(x) / static_cast<float>(std::max(w - 1, 1));
                const float v = static_cast<float>(y) / static_cast<float>(std::max(h - 1, 1));
                // The blend stays at the fill up to a fifth of the width and reaches the detail at
                // three quarters, with a smooth curve between.
                const float across = std::clamp((u - 0.2f) / 0.55f, 0.0f, 1.0f);
                p = Mix(s.fill, s.detail, across * across * (3 - 2 * across));
                // Stays 0 for v from 0.2 to 0.8. This edge is a fraction and hides the bool of the
                // same name above.
                const float edge = std::max(0.0f, std::abs(v - 0.5f) * 2 - 0.6f) / 0.4f; // 0 inside, 1 at the edge
                // Alpha moves at most half way back to the fill's: 40 with a fill of 200 becomes
                // 120 in the top row.
                p.a = static_cast<uint8_t>(std::lround(p.a + (s.fill.a - p.a) * 0.5f * edge));
                continue;
            }
        }
    return px;
}

// The array must hold width * height pixels, and each side must fit the header's two bytes, low
// byte first: 1024 is stored as 0, 4.
std::string EncodeTga(int width, int height, const std::vector<Rgba>& topFirst) {
    std::string out(18, '\0');
    out[2] = 2; // uncompressed true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = 32;
    out[17] = 8; // eight alpha bits, rows from the bottom
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Rgba& p = topFirst[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // TGA stores the channels as blue, green, red, alpha.
            out += static_cast<char>(p.b);
            out += static_cast<char>(p.g);
            out += static_cast<char>(p.r);
            out += static_cast<char>(p.a);
        }
    return out;
}

} // namespace th::assetgen
