// The game's models from primitive descriptions (see Models.h).
#include "Models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace th::assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;
// The atlas is a grid of 8 x 8 cells, so it holds 64 swatches. Cell 10 sits in column 2, row 1:
// pixels 64 to 95 across and 32 to 63 down. CellUv and DrawAtlas both work from these numbers, and
// SharedModelFiles encodes the picture as 256 x 256, so a change of size must be made there too.
constexpr int kAtlasSize = 256, kCell = 32, kCellsPerRow = kAtlasSize / kCell;

// --- Small helpers ------------------------------------------------------------------------------------------

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalise(Vec3 a) {
    // A vector of length zero has no direction, so straight up is returned in place of a division
    // by zero.
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1 / l) : Vec3{0, 1, 0};
}

// Numbers are written with at most four decimals, so the files are short and the same on every machine.
std::string Num(float v) {
    // The text always has a decimal point here, so stripping zeros stops there and cannot eat the
    // zeros of a whole number: "100.0000" becomes "100." and then "100". A tiny negative such as
    // -0.00001 prints as "-0.0000" and ends as "-0", which is turned into "0".
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(v));
    std::string s(text);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}
std::string Num3(Vec3 v) { return Num(v.x) + ' ' + Num(v.y) + ' ' + Num(v.z); }

std::string Fail(const std::string& fileName, int line, const std::string& reason) {
    return fileName + ":" + std::to_string(line) + ": " + reason;
}

std::vector<std::string> Words(const std::string& line) {
    // A comment starts with '#' followed by a blank or the line's end; "#RRGGBB" is a colour.
    size_t comment = 0;
    // The test for the line's end comes first, so the character after '#' is read only when there
    // is one. In "swatch a plain #3A3F47 # note" the first '#' is stepped over and the second cuts
    // the line. With no comment the position is npos, and substr then keeps the whole line.
    while ((comment = line.find('#', comment)) != std::string::npos &&
           !(comment + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[comment + 1]))))
        ++comment;
    std::vector<std::string> words;
    // Splitting on white space also drops the carriage return that a file with Windows line ends
    // leaves at the end of each line.
    std::istringstream in(line.substr(0, comment));
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool ParseFloat(const std::string& word, float& value) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be a number, so "1.5x" and an empty word are refused. Infinities, NaN
    // and anything beyond 10000 either way are refused too, which keeps every coordinate far
    // inside the starting limits of Bounds. On failure `value` is left as it was.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 1.0e4) return false;
    value = static_cast<float>(v);
    return true;
}

bool ParseColour(const std::string& word, Rgba& colour) {
    // Length and digits are checked before the conversion, because strtoul would quietly stop at
    // the first bad digit and return what it had. "#1E8FD6" gives red 0x1E, green 0x8F, blue 0xD6;
    // a description has no way to give alpha, which is set to 255.
    if (word.size() != 7 || word[0] != '#') return false;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(word[i]))) return false;
    const unsigned long v = std::strtoul(word.c_str() + 1, nullptr, 16);
    colour = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8 & 0xFF), static_cast<uint8_t>(v & 0xFF), 255};
    return true;
}

bool IsName(const std::string& word) {
    // These names become parts of file names and single lines or words in the written files, so
    // blanks, slashes and dots must stay out.
    if (word.empty() || word.size() > 24) return false;
    return std::all_of(word.begin(), word.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// --- The atlas ------------------------------------------------------------------------------------------------

Rgba Mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}
Rgba Shade(Rgba a, float f) {
    // Factors above one lighten, and the clamp stops a bright channel wrapping round: 240 at 1.18
    // would be 283 and is held at 255.
    auto s = [f](uint8_t x) { return static_cast<uint8_t>(std::clamp(std::lround(x * f), 0L, 255L)); };
    return {s(a.r), s(a.g), s(a.b), 255};
}

// A pattern's colour at (s, t) in 0..1 of its cell, t = 0 at the top.
Rgba PatternPixel(const Swatch& w, float s, float t) {
    // Distance to the nearest border of the cell: 0 on the rim, 0.5 at the centre.
    const float edge = std::min(std::min(s, 1 - s), std::min(t, 1 - t));
    const std::string& p = w.pattern;
    if (p == "plain" || p == "glow") return w.a;
    if (p == "panel") { // a bevel-like rim: light along the top and left, dark along the bottom and right
        // The test s < 1 - t splits the two corners where light and dark rims meet along a
        // diagonal. Near the top right, (0.95, 0.03) is still light while (0.98, 0.03) is already
        // dark.
        if (edge < 0.07f) return (s < 0.07f || t < 0.07f) && s < 1 - t ? Shade(w.a, 1.18f) : Shade(w.a, 0.78f);
        return Shade(w.a, 1.0f - 0.05f * t);
    }
    if (p == "belt") { // dark belt, light rails along both long edges, two chevrons pointing at s = 0
        if (t < 0.12f || t > 0.88f) return w.b;
        const float across = std::fabs(t - 0.5f);
        for (float tip : {0.18f, 0.62f}) {
            // The band starts further along s the further it is from the middle line, which makes
            // the V shape. For the tip at 0.18 it covers s from 0.18 to 0.29 in the middle, and
            // from 0.29 to 0.40 at 0.2 away from it.
            const float d = s - tip - across * 0.55f;
            if (d >= 0 && d < 0.11f && across < 0.3f) return Mix(w.a, w.b, 0.55f);
        }
        return (static_cast<int>(s * 16) % 2) ? w.a : Shade(w.a, 0.9f);
    }
    if (p == "stripe") return std::fabs(t - 0.5f) < 0.12f ? w.b : w.a; // a band along s
    if (p == "hazard") return static_cast<int>((s + t) * 5) % 2 ? w.a : w.b;
    if (p == "arrow") { // a head and a shaft pointing at s = 0, on the background
        const float across = std::fabs(t - 0.5f);
        // The head widens from nothing at s = 0.08 to 0.42 either side at s = 0.5. The shaft
        // starts at 0.45, inside the head, so no gap can open between the two.
        const bool head = s > 0.08f && s < 0.5f && across < (s - 0.08f) * 1.0f;
        const bool shaft = s >= 0.45f && s < 0.92f && across < 0.12f;
        return head || shaft ? w.b : w.a;
    }
    if (p == "grille") return static_cast<int>(t * 8) % 2 && edge > 0.08f ? Shade(w.a, 0.55f) : w.a;
    if (p == "tread") return static_cast<int>(s * 10) % 2 ? w.a : w.b;
    // ReadPalette lets through only the patterns that IsSwatchPattern lists, so a pattern added
    // there without a branch here would be drawn as plain.
    return w.a;
}

// --- Geometry -------------------------------------------------------------------------------------------------

struct Vertex {
    Vec3 p, n;
    float u, v;
};

// Triangles hold indices into `vertices`. Builder gives each triangle three vertices of its own,
// so neighbours can have different normals and texture coordinates at the same point; the price is
// three vertices for every triangle.
struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> triangles;
};

// Texture coordinates of (s, t) in a swatch's cell, half a texel in from its border, as the mesh file stores them.
void CellUv(const Swatch& w, float s, float t, float& u, float& v) {
    const int col = w.cell % kCellsPerRow, row = w.cell / kCellsPerRow;
    // The range runs from texel 1 to texel 31 of the 32, so linear filtering at the very edge of a
    // face still blends only texels of this cell and no neighbour's colour bleeds in. For cell 9
    // (column 1, row 1), u goes from 33/256 to 63/256. DrawAtlas uses the same margin, and the two
    // must change together.
    u = (static_cast<float>(col * kCell) + 1.0f + std::clamp(s, 0.0f, 1.0f) * (kCell - 2)) / kAtlasSize;
    // Rows are counted from the top of the picture while v is counted from the bottom, hence the
    // subtraction: t = 0 in row 1 gives v = 1 - 33/256, about 0.871.
    v = 1.0f - (static_cast<float>(row * kCell) + 1.0f + std::clamp(t, 0.0f, 1.0f) * (kCell - 2)) / kAtlasSize;
}

// Turns shapes into triangles, with every shape ending in Triangle, which is the one place that
// writes to the geometry. It adds to what the geometry already holds and never clears it, so
// ModelFiles can gather several primitives into one mesh. It keeps a reference, so the geometry
// must outlive the builder.
class Builder {
public:
    explicit Builder(Geometry& g) : m_g(g) {}

    // A triangle facing `outward` (its winding turned so that it faces that way).
    void Triangle(const Swatch& w, std::array<Vec3, 3> p, std::array<std::pair<float, float>, 3> st, std::array<Vec3, 3> n,
                  Vec3 outward) {
        // Taken before the three vertices are added, so the indices stay right when the geometry
        // already holds other shapes.
        const int base = static_cast<int>(m_g.vertices.size());
        for (int i = 0; i < 3; ++i) {
            Vertex v{p[i], n[i], 0, 0};
            CellUv(w, st[i].first, st[i].second, v.u, v.v);
            m_g.vertices.push_back(v);
        }
        // The cross product gives the side the corners face when taken counter-clockwise. If that
        // is against `outward`, the last two indices are swapped. Callers can therefore list
        // corners in either direction, but must pass a correct `outward`, or the face is culled
        // from the side meant to be seen.
        const bool facing = Dot(Cross(Sub(p[1], p[0]), Sub(p[2], p[0])), outward) >= 0;
        m_g.triangles.push_back(facing ? std::array<int, 3>{base, base + 1, base + 2}
                                       : std::array<int, 3>{base, base + 2, base + 1});
    }

    // A flat quad a b c d (in order round its edge) with (s, t) = (0,0) (1,0) (1,1) (0,1) at its corners.
    void Quad(const Swatch& w, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, bool stretch = true) {
        const std::pair<float, float> sa{0, 0}, sb{1, 0}, sc{1, 1}, sd{0, 1}, mid{0.5f, 0.5f};
        // Both triangles share the diagonal from a to c, so the corners must go round the edge in
        // order; a crossed order would fold the quad. Without `stretch` every corner takes the
        // colour at the centre of the cell, and the pattern does not show.
        Triangle(w, {a, b, c}, stretch ? std::array{sa, sb, sc} : std::array{mid, mid, mid}, {normal, normal, normal}, normal);
        Triangle(w, {a, c, d}, stretch ? std::array{sa, sc, sd} : std::array{mid, mid, mid}, {normal, normal, normal}, normal);
    }

    void Box(const Swatch& w, Vec3 lo, Vec3 hi) {
        // A box whose bottom is at or below 0.01 gets no bottom face, since that would lie against
        // the floor. Bevel, Frustum and Prism use the same limit. A shape at floor height that a
        // clip lifts will therefore be open underneath.
        const bool onFloor = lo.y <= 0.01f;
        // top: s along x, t along z
        Quad(w, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, 1, 0});
        if (!onFloor) Quad(w, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, -1, 0});
        // sides: s along the side, t from the top down
        Quad(w, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {0, 0, 1});
        Quad(w, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {0, 0, -1});
        Quad(w, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {1, 0, 0});
        Quad(w, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {-1, 0, 0});
    }

    // A box with its edges cut at 45 degrees by `b`: six faces, twelve edge strips, eight corner triangles.
    void Bevel(const Swatch& w, Vec3 lo, Vec3 hi, float b) {
        // The cut is held to 45% of the shortest side, so cuts from opposite edges cannot meet and
        // each face keeps at least a tenth of its width. A box 2 high with a cut of 1 is cut by
        // 0.9.
        b = std::min({b, (hi.x - lo.x) * 0.45f, (hi.y - lo.y) * 0.45f, (hi.z - lo.z) * 0.45f});
        const bool onFloor = lo.y <= 0.01f;
        auto corner = [&](int sx, int sy, int sz) {
            return Vec3{sx > 0 ? hi.x : lo.x, sy > 0 ? hi.y : lo.y, sz > 0 ? hi.z : lo.z};
        };
        // The corner pulled in along every axis but `keep`.
        auto on = [&](int keep, int sx, int sy, int sz) {
            // With the high corner at (10, 10, 10) and a cut of 1, keeping x gives (10, 9, 9),
            // keeping y (9, 10, 9) and keeping z (9, 9, 10). Faces, strips and corner triangles
            // all take their points from here, so they meet exactly and leave no gaps.
            Vec3 c = corner(sx, sy, sz);
            if (keep != 0) c.x -= static_cast<float>(sx) * b;
            if (keep != 1) c.y -= static_cast<float>(sy) * b;
            if (keep != 2) c.z -= static_cast<float>(sz) * b;
            return c;
        };
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {-1, 1}) {
                if (axis == 1 && side < 0 && onFloor) continue;
                Vec3 n{};
                (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = static_cast<float>(side);
                // the face's four corners in order round it
                std::array<Vec3, 4> q;
                const int order[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int k = 0; k < 4; ++k) {
                    int s[3];
                    s[axis] = side;
                    // The two axes of the face are the next ones in the cycle x, y, z, so one loop
                    // serves all three directions. The way round differs from face to face, which
                    // does no harm because Triangle sorts out the winding.
                    s[(axis + 1) % 3] = order[k][0];
                    s[(axis + 2) % 3] = order[k][1];
                    q[static_cast<size_t>(k)] = on(axis, s[0], s[1], s[2]);
                }
                // The cycle would give z before x on this axis and turn the pattern by a quarter.
                // The corners are written out so that top faces carry it the same way round as
                // those of Box.
                if (axis == 1) // top and bottom: s along x, t along z
                    Quad(w, on(1, -1, side, -1), on(1, 1, side, -1), on(1, 1, side, 1), on(1, -1, side, 1), n);
                else Quad(w, q[0], q[1], q[2], q[3], n);
            }
        // edge strips between two faces, along the third axis
        for (int along = 0; along < 3; ++along)
            for (int s1 : {-1, 1})
                for (int s2 : {-1, 1}) {
                    // Each strip joins the face on axis a1 to the face on axis a2: two of its
                    // corners lie on the first and two on the second. Four sign pairs for each of
                    // three directions make the twelve strips.
                    const int a1 = (along + 1) % 3, a2 = (along + 2) % 3;
                    auto pick = [&](int keep, int endSign) {
                        int s[3];
                        s[along] = endSign, s[a1] = s1, s[a2] = s2;
                        return on(keep, s[0], s[1], s[2]);
                    };
                    Vec3 n{};
                    (a1 == 0 ? n.x : a1 == 1 ? n.y : n.z) = static_cast<float>(s1);
                    (a2 == 0 ? n.x : a2 == 1 ? n.y : n.z) = static_cast<float>(s2);
                    // These strips slope in under the box, and go the same way as its bottom face
                    // when it stands on the floor.
                    if (onFloor && n.y < 0) continue;
                    Quad(w, pick(a1, -1), pick(a2, -1), pick(a2, 1), pick(a1, 1), Normalise(n), false);
                }
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                for (int sz : {-1, 1}) {
                    if (onFloor && sy < 0) continue;
                    const Vec3 n = Normalise({static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)});
                    const std::pair<float, float> mid{0.5f, 0.5f};
                    // The three points are the same corner as seen from its three faces, so the
                    // triangle fills exactly the hole that the strips leave.
                    Triangle(w, {on(0, sx, sy, sz), on(1, sx, sy, sz), on(2, sx, sy, sz)}, {mid, mid, mid}, {n, n, n}, n);
                }
    }

    // A frustum along an axis from `base`: radius r0 at the base, r1 at the far end, smooth sides, flat caps.
    void Frustum(const Swatch& w, Vec3 base, char axis, float r0, float r1, float h, int segments) {
        auto frame = [axis](float a, float b, float c) { // (across 1, along, across 2) into model space
            // Lets the rest of the method think of a shape standing upright. For axis 'x' the
            // "along" value goes into x, so frame(0, 1, 0) is (1, 0, 0). Some of these swaps
            // mirror the shape, and it is Triangle's check against `outward` that keeps the faces
            // outside.
            return axis == 'x' ? Vec3{b, a, c} : axis == 'z' ? Vec3{a, c, b} : Vec3{a, b, c};
        };
        const Vec3 up = frame(0, 1, 0);
        const bool baseOnFloor = axis == 'y' && base.y <= 0.01f;
        for (int i = 0; i < segments; ++i) {
            const float t0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float t1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            // How far the side's normal leans towards the far end. With r0 = 10, r1 = 0 and a
            // length of 10 the slope is 1, so the normals lean 45 degrees; a cylinder has slope 0.
            // The lower limit on the length avoids dividing by zero for a flat ring.
            const float slope = (r0 - r1) / std::max(h, 0.001f);
            auto rim = [&](float t, float r, float along) { return Add(base, frame(std::cos(t) * r, along, std::sin(t) * r)); };
            auto normal = [&](float t) { return Normalise(frame(std::cos(t), slope, std::sin(t))); };
            const float s0 = static_cast<float>(i) / static_cast<float>(segments),
                        s1 = static_cast<float>(i + 1) / static_cast<float>(segments);
            const Vec3 a = rim(t0, r0, 0), b = rim(t1, r0, 0), c = rim(t1, r1, h), d = rim(t0, r1, h);
            // The direction halfway between the two edges decides the winding, while the corners
            // keep their own normals, so that light runs smoothly round the side.
            const Vec3 outward = normal((t0 + t1) / 2);
            if (r1 > 0.001f || r0 > 0.001f) {
                Triangle(w, {a, b, c}, {{{s0, 1}, {s1, 1}, {s1, 0}}}, {normal(t0), normal(t1), normal(t1)}, outward);
                // When the far end is a point, c and d fall together and this second triangle
                // would have no area, so it is left out.
                if (r1 > 0.001f)
                    Triangle(w, {a, c, d}, {{{s0, 1}, {s1, 0}, {s0, 0}}}, {normal(t0), normal(t1), normal(t0)}, outward);
            }
            auto capUv = [](float t) { return std::pair<float, float>{0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)}; };
            // A cap is a fan from the first rim point. The first and last segments touch that
            // point themselves and would give triangles of no area, so a cap of 12 segments has 10
            // triangles.
            if (r1 > 0.001f && i > 0 && i < segments - 1) {
                const Vec3 first = rim(0, r1, h);
                Triangle(w, {first, d, c}, {capUv(0), capUv(t0), capUv(t1)}, {up, up, up}, up);
            }
            if (!baseOnFloor && r0 > 0.001f && i > 0 && i < segments - 1) {
                const Vec3 down = Scale(up, -1), first = rim(0, r0, 0);
                Triangle(w, {first, a, b}, {capUv(0), capUv(t0), capUv(t1)}, {down, down, down}, down);
            }
        }
    }

    // A ring about an axis through `centre`: radius R to the tube's middle, tube radius r.
    void Torus(const Swatch& w, Vec3 centre, char axis, float R, float r, int segments) {
        // The tube has six sides whatever `segments` is, so the default of 12 segments makes 12 x
        // 6 x 2 = 144 triangles.
        const int minor = 6;
        auto frame = [axis](float a, float b, float c) {
            return axis == 'x' ? Vec3{b, a, c} : axis == 'z' ? Vec3{a, c, b} : Vec3{a, b, c};
        };
        auto point = [&](int i, int j, Vec3& n) {
            // Index i goes round the ring and j round the tube. The loops below ask for i + 1 and
            // j + 1 up to a full turn, where the angles come back to the start, so the ring closes
            // with no special case for the last step.
            const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const float p = 2 * kPi * static_cast<float>(j) / static_cast<float>(minor);
            n = Normalise(frame(std::cos(t) * std::cos(p), std::sin(p), std::sin(t) * std::cos(p)));
            return Add(centre, frame(std::cos(t) * (R + r * std::cos(p)), r * std::sin(p), std::sin(t) * (R + r * std::cos(p))));
        };
        for (int i = 0; i < segments; ++i)
            for (int j = 0; j < minor; ++j) {
                Vec3 na, nb, nc, nd;
                const Vec3 a = point(i, j, na), b = point(i + 1, j, nb), c = point(i + 1, j + 1, nc), d = point(i, j + 1, nd);
                const float s0 = static_cast<float>(i) / static_cast<float>(segments),
                            s1 = static_cast<float>(i + 1) / static_cast<float>(segments);
                const float t0 = static_cast<float>(j) / minor, t1 = static_cast<float>(j + 1) / minor;
                // The mean of the four normals serves only to choose the winding. Shading uses the
                // normal of each corner, which makes the six-sided tube look round.
                const Vec3 out = Normalise(Add(Add(na, nb), Add(nc, nd)));
                Triangle(w, {a, b, c}, {{{s0, t0}, {s1, t0}, {s1, t1}}}, {na, nb, nc}, out);
                Triangle(w, {a, c, d}, {{{s0, t0}, {s1, t1}, {s0, t1}}}, {na, nc, nd}, out);
            }
    }

    // An outline in the plane across `axis`, extruded from a0 to a1 along it. Outline points are (first, second)
    // coordinates: (x, z) across y, (x, y) across z, (z, y) across x.
    void Prism(const Swatch& w, char axis, float a0, float a1, const std::vector<std::pair<float, float>>& outline) {
        // Puts an outline point at height `a` along the axis. The cap at a1 faces up the axis and
        // the cap at a0 faces down it, so a0 has to be the lower end.
        auto at = [axis](std::pair<float, float> q, float a) {
            return axis == 'y'   ? Vec3{q.first, a, q.second}
                   : axis == 'z' ? Vec3{q.first, q.second, a}
                                 : Vec3{a, q.second, q.first};
        };
        const size_t n = outline.size();
        // Reading the first point needs an outline that is not empty; ShapeArity makes sure that a
        // prism in a description has at least three points.
        float minA = outline[0].first, maxA = minA, minB = outline[0].second, maxB = minB;
        double area = 0;
        for (size_t i = 0; i < n; ++i) {
            const auto& p = outline[i];
            const auto& q = outline[(i + 1) % n];
            // Sums to twice the signed area, of which only the sign is used: positive when the
            // outline runs from the first axis towards the second. The square (0,0) (2,0) (2,2)
            // (0,2) gives 8, and the same points in reverse give -8. An outline may thus be
            // written in either direction.
            area += static_cast<double>(p.first) * q.second - static_cast<double>(q.first) * p.second;
            minA = std::min(minA, p.first), maxA = std::max(maxA, p.first);
            minB = std::min(minB, p.second), maxB = std::max(maxB, p.second);
        }
        const Vec3 axisDir = at({0, 0}, 1.0f), origin = at({0, 0}, 0.0f), axisUnit = Sub(axisDir, origin);
        // Worked out rather than taken from the axis, because the order of the outline's
        // coordinates differs: across z it points along +z, but across y it points to -y and
        // across x to -x. Using the axis itself would turn the side normals inwards for those two.
        const Vec3 planeNormal = Normalise(Cross(Sub(at({1, 0}, 0), origin), Sub(at({0, 1}, 0), origin)));
        // sides: each edge a quad, its normal away from the outline's centre
        for (size_t i = 0; i < n; ++i) {
            const Vec3 p0 = at(outline[i], a0), p1 = at(outline[(i + 1) % n], a0), p2 = at(outline[(i + 1) % n], a1),
                       p3 = at(outline[i], a1);
            // An outline wound counter-clockwise (positive area) about the plane's normal has its outside to
            // the right of each edge.
            Vec3 normal = Normalise(Cross(Sub(p1, p0), planeNormal));
            if (area < 0) normal = Scale(normal, -1);
            Quad(w, p0, p1, p2, p3, normal);
        }
        // caps by ear clipping (outlines may be concave)
        std::vector<size_t> ring(n);
        for (size_t i = 0; i < n; ++i)
            ring[i] = i;
        // Positive when the path a, b, c turns in the direction of positive area. Multiplied by
        // `sign`, a positive result means a corner that bulges outwards, whichever way the outline
        // was written.
        auto cross2 = [&](size_t a, size_t b, size_t c) {
            const auto &p = outline[a], &q = outline[b], &r = outline[c];
            return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
        };
        const float sign = area >= 0 ? 1.0f : -1.0f;
        std::vector<std::array<size_t, 3>> caps;
        size_t guard = 0;
        // Each round cuts off one corner, so an outline of n points gives n - 2 triangles. A round
        // that cuts nothing ends the loop, so it cannot run for ever.
        while (ring.size() > 3 && guard++ < 10000) {
            bool clipped = false;
            for (size_t i = 0; i < ring.size(); ++i) {
                const size_t a = ring[(i + ring.size() - 1) % ring.size()], b = ring[i], c = ring[(i + 1) % ring.size()];
                // A corner that bends inwards cannot be cut off, as its triangle would lie outside
                // the outline. A straight one is passed over too, since its triangle has no area.
                if (cross2(a, b, c) * sign <= 0) continue;
                bool inside = false;
                for (size_t k : ring)
                    if (k != a && k != b && k != c && cross2(a, b, k) * sign >= 0 && cross2(b, c, k) * sign >= 0 &&
                        cross2(c, a, k) * sign >= 0)
                        inside = true;
                if (inside) continue;
                caps.push_back({a, b, c});
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            // An outline that crosses itself may have no corner left to cut. The cap then keeps
            // the triangles found so far, and the ring, still longer than three, adds no more.
            if (!clipped) break;
        }
        if (ring.size() == 3) caps.push_back({ring[0], ring[1], ring[2]});
        const Vec3 up = Normalise(axisUnit), down = Scale(up, -1);
        // Spreads the cell over the outline's bounding box, with the largest second coordinate at
        // the top of the pattern. The 0.001 guards an outline with no extent in one direction.
        auto st = [&](size_t k) {
            return std::pair<float, float>{(outline[k].first - minA) / std::max(maxA - minA, 0.001f),
                                           1 - (outline[k].second - minB) / std::max(maxB - minB, 0.001f)};
        };
        const bool skipLow = axis == 'y' && a0 <= 0.01f;
        for (const auto& t : caps) {
            Triangle(w, {at(outline[t[0]], a1), at(outline[t[1]], a1), at(outline[t[2]], a1)}, {st(t[0]), st(t[1]), st(t[2])},
                     {up, up, up}, up);
            if (!skipLow)
                Triangle(w, {at(outline[t[0]], a0), at(outline[t[1]], a0), at(outline[t[2]], a0)}, {st(t[0]), st(t[1]), st(t[2])},
                         {down, down, down}, down);
        }
    }

private:
    Geometry& m_g;
};

// Reads the numbers by position and checks nothing: ReadModelDescription has already matched the
// count to the shape through ShapeArity and refused an unknown swatch. A recipe filled in by other
// code must keep to the same rules. A new shape needs a branch here, in ShapeArity, in ShapeUsage
// and in the parser's list of keywords.
void Build(const Primitive& p, Geometry& g) {
    Builder b(g);
    const auto& v = p.numbers;
    const Swatch& w = *p.swatch;
    if (p.shape == "box") b.Box(w, {v[0], v[1], v[2]}, {v[3], v[4], v[5]});
    else if (p.shape == "bevel") b.Bevel(w, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6]);
    else if (p.shape == "cyl") b.Frustum(w, {v[0], v[1], v[2]}, p.axis, v[3], v[3], v[4], p.segments);
    else if (p.shape == "cone") b.Frustum(w, {v[0], v[1], v[2]}, p.axis, v[3], v[4], v[5], p.segments);
    else if (p.shape == "torus") b.Torus(w, {v[0], v[1], v[2]}, p.axis, v[3], v[4], p.segments);
    else if (p.shape == "wedge") // full height at x0, down to y0 at x1, across z
        b.Prism(w, 'z', v[2], v[5], {{v[0], v[1]}, {v[3], v[1]}, {v[0], v[4]}});
    else if (p.shape == "prism") {
        std::vector<std::pair<float, float>> outline;
        // The first two numbers are the ends along the axis and the rest are pairs. Eight numbers
        // therefore give three points, at places 2-3, 4-5 and 6-7.
        for (size_t i = 2; i + 1 < v.size(); i += 2)
            outline.emplace_back(v[i], v[i + 1]);
        b.Prism(w, p.axis, v[0], v[1], outline);
    }
}

// The numbers each shape takes: an exact count, or for a prism two heights and at least three points.
bool ShapeArity(const std::string& shape, size_t count) {
    if (shape == "box" || shape == "wedge") return count == 6;
    // A bevel takes two corners and a cut, seven numbers; a cone takes a base point, two radii and
    // a length, six.
    if (shape == "bevel" || shape == "cone") return count == 7 - (shape == "cone" ? 1 : 0);
    if (shape == "cyl" || shape == "torus") return count == 5;
    if (shape == "prism") return count >= 8 && count % 2 == 0;
    return false;
}

const char* ShapeUsage(const std::string& shape) {
    if (shape == "box") return "box SWATCH X0 Y0 Z0 X1 Y1 Z1";
    if (shape == "wedge") return "wedge SWATCH X0 Y0 Z0 X1 Y1 Z1";
    if (shape == "bevel") return "bevel SWATCH X0 Y0 Z0 X1 Y1 Z1 CUT";
    if (shape == "cone") return "cone SWATCH X Y Z R0 R1 LENGTH";
    if (shape == "cyl") return "cyl SWATCH X Y Z R LENGTH";
    if (shape == "torus") return "torus SWATCH X Y Z R TUBE";
    return "prism SWATCH FROM TO A B A B A B ...";
}

// --- The files ----------------------------------------------------------------------------------------------

struct Bounds {
    // The limits start the wrong way round, so the first point added sets both of them. While
    // nothing has been added, lo stays above hi, which is what Empty looks for.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bool Empty() const { return lo.x > hi.x; }
};

// Paths written inside the files start at ".\Entity\" and use backslashes, while the names in the
// FileList use forward slashes and no leading dot. ModelFiles builds both from the same parts, and
// they must go on naming the same file.
std::string Path(const std::string& model, const std::string& file) { return ".\\Entity\\" + model + "\\" + file; }

std::string MeshFile(const std::string& name, const std::string& material, const std::string& bone, const std::string& skeleton,
                     const Geometry& g) {
    // These are the bounds of this one mesh, not of the whole model; ModelFiles writes the model's
    // own into the .mdl file.
    Bounds b;
    for (const Vertex& v : g.vertices)
        b.Add(v.p);
    std::string out = name + "\n" + material + "\n" + (bone.empty() ? "none" : bone) + "\n";
    // The skeleton's path is there only when a bone is named, so a mesh without one is a line
    // shorter from here on.
    if (!bone.empty()) out += skeleton + "\n";
    out += Num3(b.lo) + "\n" + Num3(b.hi) + "\n" + std::to_string(g.vertices.size()) + "\n" + std::to_string(g.triangles.size()) +
           "\n";
    // Each vertex takes four lines: position, normal, texture coordinates and a fixed "1 0 0".
    // Positions are in model space even for a mesh on a bone; the second offset in the skeleton
    // file takes them into the bone's space.
    for (const Vertex& v : g.vertices)
        out += Num3(v.p) + "\n" + Num3(v.n) + "\n" + Num(v.u) + ' ' + Num(v.v) + "\n1 0 0\n";
    for (const auto& t : g.triangles)
        out += std::to_string(t[0]) + ' ' + std::to_string(t[1]) + ' ' + std::to_string(t[2]) + "\n";
    return out;
}

const Bone* FindBone(const ModelRecipe& m, const std::string& name) {
    // "base" is never in this list, so looking it up gives null. LocalPivot relies on that for
    // bones that hang directly from the base.
    for (const Bone& b : m.bones)
        if (b.name == name) return &b;
    return nullptr;
}

Vec3 LocalPivot(const ModelRecipe& m, const Bone& b) {
    const Bone* parent = FindBone(m, b.parent);
    // Descriptions give pivots in model space, but the skeleton wants them relative to the parent.
    // A bone at (0, 15, 0) under a parent at (0, 10, 0) gets (0, 5, 0).
    return parent ? Sub(b.pivot, parent->pivot) : b.pivot;
}

std::string SkeletonFile(const ModelRecipe& m) {
    // The base is bone 0 with no offset and is written here, so the count is one more than the
    // model's own bones, and bone i of the list has number i + 1 in the file.
    std::string out = std::to_string(m.bones.size() + 1) + "\nbase\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n";
    for (const Bone& b : m.bones) {
        // Stays 0, the number of the base, when no bone has the parent's name.
        int parent = 0;
        for (size_t i = 0; i < m.bones.size(); ++i)
            if (m.bones[i].name == b.parent) parent = static_cast<int>(i) + 1;
        // Every bone has two transforms without rotation. The first places it relative to its
        // parent; the second moves by minus its pivot, taking a point from model space to the
        // bone's own. At rest the two cancel along the chain and the mesh stays where it was
        // described.
        out += b.name + "\n" + std::to_string(parent) + "\n1 0 0\n0 1 0\n0 0 1\n" + Num3(LocalPivot(m, b)) +
               "\n1 0 0\n0 1 0\n0 0 1\n" + Num3(Scale(b.pivot, -1)) + "\n";
    }
    return out;
}

std::string ClipFile(const ModelRecipe& m, const Clip& c, const std::string& skeleton) {
    // The parser has checked that the clip's bone exists, so the lookup cannot fail for a model
    // that came from it.
    const Bone& bone = *FindBone(m, c.bone);
    const Vec3 rest = LocalPivot(m, bone);
    std::string out = skeleton + "\n" + std::to_string(c.frames) + "\n" + bone.name + "\n";
    // The parser demands at least two frames, so this divisor is never zero. Dividing by one less
    // than the count puts the last frame exactly at the end of the motion.
    const float last = static_cast<float>(c.frames - 1);
    if (c.motion == "spin") {
        out += "1\n" + Num3(rest) + "\n" + std::to_string(c.frames) + "\n";
        for (int f = 0; f < c.frames; ++f) {
            // Only the first amount counts for a spin: it is the number of turns about the y axis.
            // One turn in five frames gives 0, 90, 180, 270 and 360 degrees. The numbers are a
            // quaternion with w first, hence the half angles; the last frame is -1 0 0 0, the same
            // pose as the first.
            const float angle = 2 * kPi * c.amount.x * static_cast<float>(f) / last;
            out += Num(std::cos(angle / 2)) + " 0 " + Num(std::sin(angle / 2)) + " 0\n";
        }
        return out;
    }
    out += std::to_string(c.frames) + "\n";
    for (int f = 0; f < c.frames; ++f) {
        const float phase = static_cast<float>(f) / last;
        // A swing goes out to both sides of the rest position and a move goes out one way and
        // back. In five frames a swing takes 0, 1, 0, -1, 0 times the amount, a move 0, 0.71, 1,
        // 0.71, 0. Both start and end at rest, so a repeat does not jump.
        const float k = c.motion == "swing" ? std::sin(2 * kPi * phase) : std::sin(kPi * phase);
        out += Num3(Add(rest, Scale(c.amount, k))) + "\n";
    }
    // The bone does not turn in these clips, so one rotation without any turn stands for all
    // frames, just as a spin writes a single position.
    return out + "1\n1 0 0 0\n";
}

// The settings for one kind of emitter. `name` is the word that descriptions use and `kindWord`
// the one that goes into the file, so many kinds can share "spark". The text fields are copied out
// as they stand, so they must already be in the file's format, line breaks included.
struct ParticleKind {
    const char* name;
    const char* kindWord;
    const char* material;
    int count, cycles;
    float life, spread;
    const char* startColour;
    const char* endColour;
    float fadeIn, fadeOut;
    const char* gravity;
    const char* shape; // "" for a point
    float angle, speed, width0, width1;
};

// Short and light: nothing should hide the items.
constexpr ParticleKind kParticleKinds[] = {
    {"smoke", "smoke", ".\\Effect\\Smoke.mtrl", 16, 1, 1.5f, 0.4f, "0.78 0.8 0.84 0.55", "0.62 0.64 0.68 0", 0.12f, 0.5f,
     "0.001 0.006 0", "cylinder\n1\n1.5", 12, 14, 3, 9},
    {"fire", "fire", ".\\Effect\\Fire.mtrl", 14, 2, 0.5f, 0.3f, "1 0.72 0.28 0.9", "0.9 0.25 0.05 0", 0.1f, 0.5f, "0 0.02 0",
     "cylinder\n0.5\n2", 10, 12, 3.5f, 1},
    {"spark", "spark", ".\\Effect\\Spark.mtrl", 20, 3, 0.3f, 0.15f, "1 0.9 0.55 1", "1 0.55 0.15 0", 0.05f, 0.4f, "0 -0.25 0", "",
     65, 45, 1.2f, 0.5f},
    // The win: big enough to read from the opening view's distance.
    {"burst", "spark", ".\\Effect\\Spark.mtrl", 80, 1, 1.2f, 0.08f, "1 0.9 0.45 1", "1 0.45 0.15 0", 0.04f, 0.6f, "0 -0.06 0", "",
     70, 110, 16.0f, 6.0f},
    // Lamps: one steady halo over a lamp, wide enough to read from the opening view. A machine's shines for its
    // two seconds of work; an assembly's while it holds that part (it is switched off by the game).
    {"lampglow", "spark", ".\\Effect\\Spark.mtrl", 1, 2, 1.0f, 0.0f, "1 0.82 0.48 0.95", "1 0.82 0.48 0.95", 0.0f, 1.0f, "0 0 0",
     "", 0, 0, 26, 0},
    {"blueglow", "spark", ".\\Effect\\Spark.mtrl", 1, 2, 1.0f, 0.0f, "0.49 0.77 1 0.95", "0.49 0.77 1 0.95", 0.0f, 1.0f, "0 0 0",
     "", 0, 0, 26, 0},
    {"pinkglow", "spark", ".\\Effect\\Spark.mtrl", 1, 2, 1.0f, 0.0f, "1 0.69 0.85 0.95", "1 0.69 0.85 0.95", 0.0f, 1.0f, "0 0 0",
     "", 0, 0, 26, 0},
    {"heldamber", "spark", ".\\Effect\\Spark.mtrl", 1, 1000000, 1.0f, 0.0f, "1 0.82 0.48 0.95", "1 0.82 0.48 0.95", 0.0f, 1.0f,
     "0 0 0", "", 0, 0, 14, 0},
    {"heldblue", "spark", ".\\Effect\\Spark.mtrl", 1, 1000000, 1.0f, 0.0f, "0.49 0.77 1 0.95", "0.49 0.77 1 0.95", 0.0f, 1.0f,
     "0 0 0", "", 0, 0, 14, 0},
    {"heldwhite", "spark", ".\\Effect\\Spark.mtrl", 1, 1000000, 1.0f, 0.0f, "1 1 1 0.95", "1 1 1 0.95", 0.0f, 1.0f, "0 0 0", "",
     0, 0, 14, 0},
    // A part lost at a node: one red puff of sparks that falls and fades, so the player sees where a run went wrong.
    {"lostpuff", "spark", ".\\Effect\\Spark.mtrl", 30, 1, 0.9f, 0.05f, "1 0.42 0.28 1", "0.55 0.2 0.12 0", 0.02f, 0.5f,
     "0 -0.03 0", "", 70, 45, 9.0f, 4.0f},
    {"paint", "smoke", ".\\Effect\\Paint.mtrl", 18, 1, 0.8f, 0.3f, "0.78 0.06 0.18 0.6", "0.78 0.06 0.18 0", 0.1f, 0.6f,
     "0 -0.01 0", "sphere\n2", 30, 16, 2, 7},
};

const ParticleKind* FindParticleKind(const std::string& name) {
    // Returns null for an unknown name. The parser uses that to refuse an "emit" line, and
    // ParticleFile then follows the pointer without a test.
    for (const ParticleKind& k : kParticleKinds)
        if (name == k.name) return &k;
    return nullptr;
}

std::string ParticleFile(const Emitter& e, const std::string& skeleton) {
    const ParticleKind& k = *FindParticleKind(e.kind);
    std::ostringstream out;
    out << k.kindWord << '\n' << Num3(e.at) << "\n0 1 0\n";
    // An emitter on a bone needs two lines, the skeleton's path and the bone's name; a free one
    // has the single word "none".
    if (e.bone.empty()) out << "none\n";
    else out << skeleton << '\n' << e.bone << '\n';
    out << k.count << '\n'
        << k.material << '\n'
        << Num(k.life) << '\n'
        << Num(k.spread) << '\n'
        << k.cycles << '\n'
        << k.startColour << '\n'
        << k.endColour << '\n'
        << Num(k.fadeIn) << '\n'
        << Num(k.fadeOut) << "\n0\n"
        << k.gravity << '\n';
    // An empty text means a point, written as the flag 0. Otherwise the flag 1 is followed by the
    // shape, which brings its own line breaks: "sphere\n2" takes two lines.
    if (*k.shape) out << "1\n" << k.shape << '\n';
    else out << "0\n";
    // The file has two lines for the speed and two pairs for the widths, and the table gives one
    // value for each, so the same numbers are written twice. The order of the lines is the format
    // and must not change.
    out << Num(k.angle) << '\n'
        << Num(k.speed) << '\n'
        << Num(k.speed) << '\n'
        << Num(k.width0) << '\n'
        << Num(k.width1) << '\n'
        << Num(k.width0) << '\n'
        << Num(k.width1) << "\n0\n";
    return out.str();
}

} // namespace

std::string HullFile(const std::string& name, Vec3 lo, Vec3 hi) {
    // Corners 0 to 3 go round the low z side and 4 to 7 round the high z side in the same order.
    // The triangles below name corners by these numbers, so reordering them would break every
    // face.
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // The triangles come in pairs, two to a side, and pair k belongs to normal k below, which is
    // why the normals are read at i / 2. All are wound to face outwards; a new triangle or a
    // swapped row has to keep both orders.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    const int n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    std::string out = name + "\n.\\Effect\\shadow.fx\n.\\Effect\\shadow.fx\nnone\n8\n";
    for (const Vec3& p : c)
        out += Num3(p) + "\n";
    out += "12\n";
    for (int i = 0; i < 12; ++i)
        out += std::to_string(n[i / 2][0]) + ' ' + std::to_string(n[i / 2][1]) + ' ' + std::to_string(n[i / 2][2]) + "\n" +
               std::to_string(f[i][0]) + ' ' + std::to_string(f[i][1]) + ' ' + std::to_string(f[i][2]) + "\n";
    // Every pair of triangles with two corners in common gives one line: the two triangles, then
    // the two corners. A closed hull of 12 triangles has 12 x 3 / 2 = 18 such edges, which are the
    // box's 12 and the 6 diagonals. They are gathered in a string first because their count goes
    // before them.
    std::string edges;
    int count = 0;
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b) {
            // The limit of two in the loop below protects this array, which has room for just the
            // two ends of an edge.
            int shared[2], k = 0;
            for (int i : f[a])
                for (int j : f[b])
                    if (i == j && k < 2) shared[k++] = i;
            if (k == 2)
                edges += std::to_string(a) + ' ' + std::to_string(b) + ' ' + std::to_string(shared[0]) + ' ' +
                         std::to_string(shared[1]) + "\n",
                    ++count;
        }
    return out + std::to_string(count) + "\n" + edges;
}

const Swatch* Palette::Find(const std::string& name) const {
    // Names are unique, as ReadPalette refuses a second swatch of the same name. The pointer leads
    // into the palette itself, so it is good only as long as the palette lives and is not changed.
    for (const Swatch& s : swatches)
        if (s.name == name) return &s;
    return nullptr;
}

bool IsSwatchPattern(const std::string& p) {
    // Must agree with the branches of PatternPixel, which does the drawing.
    for (const char* known : {"plain", "panel", "belt", "stripe", "hazard", "arrow", "grille", "tread", "glow"})
        if (p == known) return true;
    return false;
}

// Adds to the palette without clearing it, so a second text continues the cell numbers and may not
// reuse a name from the first. On the first bad line it sets `error` and returns false, with the
// swatches above that line already added.
bool ReadPalette(const std::string& text, const std::string& fileName, Palette& palette, std::string& error) {
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const auto w = Words(line);
        if (w.empty()) continue;
        if (w[0] != "swatch" || w.size() < 4 || w.size() > 5) {
            error = Fail(fileName, lineNumber, "expected \"swatch NAME PATTERN #RRGGBB [#RRGGBB]\"");
            return false;
        }
        Swatch s;
        s.name = w[1];
        s.pattern = w[2];
        if (!IsName(s.name) || palette.Find(s.name)) {
            error = Fail(fileName, lineNumber, "the swatch name \"" + s.name + "\" is not a new name of letters, digits and _");
            return false;
        }
        if (!IsSwatchPattern(s.pattern)) {
            error = Fail(fileName, lineNumber, "unknown pattern \"" + s.pattern + "\"");
            return false;
        }
        if (!ParseColour(w[3], s.a) || (w.size() == 5 && !ParseColour(w[4], s.b))) {
            error = Fail(fileName, lineNumber, "a colour is written #RRGGBB");
            return false;
        }
        // Patterns with two colours still work when only one is written: the second becomes the
        // first at 60% brightness, so 200 gives 120.
        if (w.size() == 4) s.b = Shade(s.a, 0.6f);
        s.glow = s.pattern == "glow";
        // The cell is the swatch's place in the list. Inserting a line in the middle moves all
        // later swatches to other cells, so the atlas and the meshes have to be made from the same
        // palette.
        s.cell = static_cast<int>(palette.swatches.size());
        // Cells run from 0 to 63, so the 65th swatch is refused here, before it is added.
        if (s.cell >= kCellsPerRow * kCellsPerRow) {
            error = Fail(fileName, lineNumber, "the atlas holds 64 swatches");
            return false;
        }
        palette.swatches.push_back(s);
    }
    return true;
}

std::vector<Rgba> DrawAtlas(const Palette& palette) {
    // Cells without a swatch stay mid grey.
    std::vector<Rgba> pixels(static_cast<size_t>(kAtlasSize) * kAtlasSize, Rgba{128, 128, 128, 255});
    for (const Swatch& w : palette.swatches) {
        const int col = w.cell % kCellsPerRow, row = w.cell / kCellsPerRow;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // The inverse of CellUv. Pixels 1 to 30 cover the pattern from 0.017 to 0.983, and
                // the outermost pixels fall outside 0 to 1 and are clamped, which repeats the edge
                // of the pattern into the margin that filtering can reach.
                const float s = (static_cast<float>(x) + 0.5f - 1) / (kCell - 2),
                            t = (static_cast<float>(y) + 0.5f - 1) / (kCell - 2);
                pixels[static_cast<size_t>(row * kCell + y) * kAtlasSize + static_cast<size_t>(col * kCell + x)] =
                    PatternPixel(w, std::clamp(s, 0.0f, 1.0f), std::clamp(t, 0.0f, 1.0f));
            }
    }
    return pixels;
}

bool ReadModelDescription(const std::string& text, const std::string& fileName, const Palette& palette, ModelRecipe& model,
                          std::string& error) {
    std::istringstream in(text);
    int lineNumber = 0;
    // Nothing from an earlier read survives. After a failure the model holds what came before the
    // bad line and should not be used.
    model = ModelRecipe{};
    std::set<std::string> clipNames, emitterNames;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        auto w = Words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& reason) {
            error = Fail(fileName, lineNumber, reason);
            return false;
        };
        // options written name=value at the end of a line
        std::string bone, axis;
        int segments = 12;
        // Options are taken off the end until a word without '=' is reached, so they may stand in
        // any order but not between the numbers. Once they are gone, each keyword can check its
        // word count exactly. If an option is written twice, the left one wins, as it is read
        // last.
        while (!w.empty() && w.back().find('=') != std::string::npos) {
            const std::string option = w.back(), key = option.substr(0, option.find('=')),
                              value = option.substr(option.find('=') + 1);
            w.pop_back();
            if (key == "bone") bone = value;
            else if (key == "axis" && (value == "x" || value == "y" || value == "z")) axis = value;
            else if (key == "seg" && std::atoi(value.c_str()) >= 3 && std::atoi(value.c_str()) <= 32)
                segments = std::atoi(value.c_str());
            else return fail("unknown option \"" + option + "\" (bone=NAME, axis=x|y|z, seg=3..32)");
        }
        // Only bones declared further up are known, so the bones have to come before the shapes
        // and emitters that hang on them.
        if (!bone.empty() && !FindBone(model, bone)) return fail("no bone \"" + bone + "\" has been declared above");
        std::vector<float> numbers;
        auto numbersFrom = [&](size_t first) {
            numbers.clear();
            for (size_t i = first; i < w.size(); ++i) {
                float v;
                if (!ParseFloat(w[i], v)) return false;
                numbers.push_back(v);
            }
            return true;
        };
        const std::string& keyword = w[0];
        if (keyword == "model") {
            if (w.size() < 3 || w.size() > 4 || !IsName(w[1]) || (w[2] != "small" && w[2] != "big" && w[2] != "item"))
                return fail("expected \"model NAME small|big|item [KIND]\"");
            model.name = w[1], model.size = w[2];
            if (w.size() == 4) model.kind = w[3];
        } else if (model.name.empty()) {
            return fail("the first line must be \"model NAME SIZE\"");
        } else if (keyword == "bone") {
            // The conditions run from left to right and the word count is tested first, so the
            // later ones never read a word that is not there. The same holds for the other
            // keywords. "base" is refused as a name because SkeletonFile writes that bone itself.
            if (w.size() != 6 || !IsName(w[1]) || w[1] == "base" || FindBone(model, w[1]) || !numbersFrom(3))
                return fail("expected \"bone NAME PARENT X Y Z\" with a new name");
            // A parent must already be declared, so there can be no loops, and a parent always
            // comes before its children in the skeleton file.
            if (w[2] != "base" && !FindBone(model, w[2])) return fail("the parent \"" + w[2] + "\" is not a bone above");
            model.bones.push_back({w[1], w[2], {numbers[0], numbers[1], numbers[2]}});
        } else if (keyword == "shadow") {
            if (w.size() != 7 || !numbersFrom(1)) return fail("expected \"shadow X0 Y0 Z0 X1 Y1 Z1\"");
            model.shadows.push_back({{numbers[0], numbers[1], numbers[2]}, {numbers[3], numbers[4], numbers[5]}});
        } else if (keyword == "clip") {
            // The numbers are parsed before the frame count is looked at. The lower limit of two
            // frames keeps ClipFile from dividing by zero. Clip names must differ because each
            // becomes a file of its own; the same goes for emitters.
            if (w.size() != 8 || !FindBone(model, w[2]) || (w[3] != "move" && w[3] != "spin" && w[3] != "swing") ||
                !numbersFrom(4) || numbers[0] < 2 || numbers[0] > 300 || !clipNames.insert(w[1]).second)
                return fail("expected \"clip NAME BONE move|spin|swing FRAMES X Y Z\" with a declared bone and a new name");
            model.clips.push_back({w[1], w[2], w[3], static_cast<int>(numbers[0]), {numbers[1], numbers[2], numbers[3]}});
        } else if (keyword == "emit") {
            if (w.size() != 6 || !FindParticleKind(w[2]) || !numbersFrom(3) || !emitterNames.insert(w[1]).second)
                return fail("expected \"emit NAME smoke|fire|spark|paint X Y Z [bone=NAME]\" with a new name");
            model.emitters.push_back({w[1], w[2], {numbers[0], numbers[1], numbers[2]}, bone});
        } else if (keyword == "box" || keyword == "bevel" || keyword == "cyl" || keyword == "cone" || keyword == "torus" ||
                   keyword == "wedge" || keyword == "prism") {
            if (w.size() < 2) return fail(std::string("expected \"") + ShapeUsage(keyword) + "\"");
            // The primitive keeps this pointer, so the palette must outlive the model and stay
            // unchanged while the model is in use.
            const Swatch* swatch = palette.Find(w[1]);
            if (!swatch) return fail("unknown swatch \"" + w[1] + "\"");
            // This check is what allows Build to read the numbers by position.
            if (!numbersFrom(2) || !ShapeArity(keyword, numbers.size()))
                return fail(std::string("expected \"") + ShapeUsage(keyword) + "\" with numbers");
            Primitive p{keyword, swatch, bone, numbers, segments, axis.empty() ? 'y' : axis[0], lineNumber};
            // Both corners are needed in order on every axis, since Box and Bevel take the first
            // as the low side when they place faces and normals. Equal values are refused too, as
            // the shape would be flat.
            if (keyword == "box" || keyword == "bevel" || keyword == "wedge")
                if (!(numbers[0] < numbers[3] && numbers[1] < numbers[4] && numbers[2] < numbers[5]))
                    return fail("the first corner must be below the second on every axis");
            model.primitives.push_back(p);
        } else {
            return fail("unknown keyword \"" + keyword + "\"");
        }
    }
    if (model.name.empty()) {
        error = Fail(fileName, lineNumber, "no \"model\" line");
        return false;
    }
    if (model.primitives.empty()) {
        error = Fail(fileName, lineNumber, "the model has no shapes");
        return false;
    }
    return true;
}

std::vector<ModelTriangle> ModelTriangles(const ModelRecipe& model) {
    std::vector<ModelTriangle> out;
    for (const Primitive& p : model.primitives) {
        // A fresh geometry for each primitive, so that all its triangles can take the glow of that
        // primitive's swatch. Bones and clips play no part: the triangles show the model at rest.
        Geometry g;
        Build(p, g);
        for (const auto& t : g.triangles) {
            ModelTriangle m;
            for (int i = 0; i < 3; ++i) {
                const Vertex& v = g.vertices[static_cast<size_t>(t[static_cast<size_t>(i)])];
                m.p[i] = v.p, m.n[i] = v.n, m.u[i] = v.u, m.v[i] = v.v;
            }
            m.glow = p.swatch->glow;
            out.push_back(m);
        }
    }
    return out;
}

std::pair<Vec3, Vec3> ModelBounds(const ModelRecipe& model) {
    Bounds b;
    for (const Primitive& p : model.primitives) {
        // The shapes are really built, because the numbers alone do not give the extent: a
        // cylinder with few segments may not reach its full radius on every side. Movement by
        // clips is not included. A model without primitives would give limits the wrong way round,
        // but the parser refuses one.
        Geometry g;
        Build(p, g);
        for (const Vertex& v : g.vertices)
            b.Add(v.p);
    }
    return {b.lo, b.hi};
}

FileList ModelFiles(const ModelRecipe& m) {
    FileList files;
    const std::string dir = "Entity/" + m.name + "/";
    const std::string skeleton = Path(m.name, m.name + ".skel");
    const bool skinned = !m.bones.empty();
    // One mesh per bone and material: the lit atlas, and the lamp material for glowing swatches.
    std::vector<std::string> order;
    std::map<std::string, Geometry> groups;
    for (const Primitive& p : m.primitives) {
        // A bone "arm" with plain and glowing shapes gives two groups, "arm" and "arm_lamp";
        // shapes without a bone go to "body" or "body_lamp". They are kept apart because a mesh
        // file names one material and one bone.
        const std::string key = (p.bone.empty() ? std::string("body") : p.bone) + (p.swatch->glow ? "_lamp" : "");
        if (!groups.count(key)) order.push_back(key);
        Build(p, groups[key]);
    }
    const auto [lo, hi] = ModelBounds(m);
    std::string mdl = m.name + "\n" + Num3(lo) + "\n" + Num3(hi) + "\n";
    if (skinned) {
        mdl += "skeleton " + skeleton + "\n";
        files.emplace_back(dir + m.name + ".skel", SkeletonFile(m));
    }
    for (const std::string& key : order) {
        // The key is taken apart again here: "arm_lamp" gives the lamp material and the bone
        // "arm", and "body" is turned back into no bone when the mesh is written. The suffix has
        // to match the one added above.
        const bool lamp = key.size() > 5 && key.compare(key.size() - 5, 5, "_lamp") == 0;
        const std::string bone = key.substr(0, lamp ? key.size() - 5 : key.size());
        const std::string file = m.name + "_" + key + ".mesh";
        files.emplace_back(dir + file, MeshFile(m.name + "_" + key, lamp ? ".\\Effect\\Lamp.mtrl" : ".\\Effect\\Atlas.mtrl",
                                                bone == "body" ? "" : bone, skeleton, groups[key]));
        mdl += "mesh " + Path(m.name, file) + "\n";
    }
    for (size_t i = 0; i < m.shadows.size(); ++i) {
        const std::string file = m.name + "_hull" + std::to_string(i) + ".shadow";
        files.emplace_back(dir + file, HullFile(m.name + "_hull" + std::to_string(i), m.shadows[i].first, m.shadows[i].second));
        mdl += "shadowmesh " + Path(m.name, file) + "\n";
    }
    // A clip can only exist when its bone was declared, so the skeleton file that it names has
    // been written above.
    for (const Clip& c : m.clips) {
        const std::string file = m.name + "_" + c.name + ".anim";
        files.emplace_back(dir + file, ClipFile(m, c, skeleton));
        mdl += "keyframe " + c.name + " " + Path(m.name, file) + "\n";
    }
    for (const Emitter& e : m.emitters) {
        const std::string file = m.name + "_" + e.name + ".prt";
        files.emplace_back(dir + file, ParticleFile(e, skeleton));
        mdl += "particle " + e.name + " " + Path(m.name, file) + "\n";
    }
    // Comes after the loops because each of them adds lines to this text.
    files.emplace_back(dir + m.name + ".mdl", mdl);
    // Only a model line with a KIND gets an entity file. Its size is "big" or "small", so "item"
    // is written as "small". These lines end in a carriage return and a line feed, unlike those of
    // the other model files.
    if (!m.kind.empty())
        files.emplace_back(dir + m.name + ".ent", m.kind + "\r\n" + (m.size == "big" ? "big" : "small") + "\r\n" +
                                                      Path(m.name, m.name + ".mdl") + "\r\n");
    return files;
}

} // namespace th::assetgen
