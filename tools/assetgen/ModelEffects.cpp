// The effects, materials and textures that every model shares, and the assembly's status icons (see Models.h).
#include <algorithm>
#include <cmath>

#include "Models.h"
#include "PostEffects.h"

namespace th::assetgen {
namespace {

// Fixed tier: ambient, then the scene light where the stencil is clear. Shader tier: the same two passes with
// per-pixel lighting and a little sky light from above, so faces turned away from the sun keep their shape.
// The ambient and sky are strong enough that a shadowed floor keeps about half its light (a shadow reads as
// shade, not as a hole in the floor).
const char* const kLitFixedPasses =
    "pass\nAmbient\n10\nstate\nCullMode Cw\nLightingEnable 1\nLighting 0 0\nGlobalAmbient 0.5 0.5 0.5 1\n"
    "DepthWriteEnable 1\nDepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\n"
    "Filter Linear Linear Linear\nAddress Wrap Wrap\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Src1\n"
    "AlphaSrc Diffuse Current\nend\nend\nTextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\n"
    "pass\nLight\n30\nstate\nCullMode Cw\nLightingEnable 1\nLighting 0 1\nGlobalAmbient 0 0 0 1\nDepthWriteEnable 0\n"
    "DepthCheckFunc LessEqual\nBlendEnable 1\nBlendState One One\nStencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\n"
    "TextureState 0\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\n"
    "TextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\n";

// Without shadows nothing separates the two shader passes below, so the "noshadow" materials light in one
// shader pass (ambient, sky and sun together): half the pixels to shade, the same picture to within a rounding
// step. The fixed tier keeps its two passes there: its lighting clamps ambient plus sun to one before the
// texture, where two passes add up past it.
const char* const kLitOnePassShader =
    "pass\nAmbient\n10\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Effect\\lit1.psh\nparam 0 Color\nend\nstate\nCullMode Cw\nDepthWriteEnable 1\nDepthCheckEnable 1\n"
    "DepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nFilter Linear Linear Linear\nAddress Wrap Wrap\n"
    "end\nend\nend\n";

// The ambient pass lays down opaque colour and depth; the light pass then adds to it with One One
// where the stencil test is Equal. Both passes run lit.vsh, so the second gives the same depths
// and gets through LessEqual without writing depth. A different vertex shader in one pass could
// make the sunlight flicker or drop out.
const char* const kLitShaderPasses =
    "pass\nAmbient\n10\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Effect\\ambient.psh\nend\nstate\nCullMode Cw\nDepthWriteEnable 1\nDepthCheckEnable 1\n"
    "DepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nFilter Linear Linear Linear\nAddress Wrap Wrap\n"
    "end\nend\nend\n"
    "pass\nLight\n30\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Effect\\light.psh\nparam 0 Color\nend\nstate\nCullMode Cw\nDepthWriteEnable 0\nDepthCheckFunc LessEqual\n"
    "BlendEnable 1\nBlendState One One\nStencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\nTextureState 0\n"
    "Filter Linear Linear Linear\nAddress Wrap Wrap\nend\nend\nend\n";

// The lamp: full bright, no lighting, in one pass (the glow chain finds it).
const char* const kLamp =
    "Lamp\n"
    "technique fixed\ndecl .\\Effect\\lit.decl\npass\nAmbient\n11\nstate\nCullMode Cw\nLightingEnable 0\nDepthWriteEnable 1\n"
    "DepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nFilter Linear Linear Linear\n"
    "Blend\nColorOp Src1\nColorSrc Texture Current\nAlphaOp Src1\nAlphaSrc Texture Current\nend\nend\nTextureState 1\nBlend\n"
    "ColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\nend\n"
    "technique tech20\ndecl .\\Effect\\lit.decl\npass\nAmbient\n11\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\n"
    "param 8 InvWorld\nparam 11 Position\nend\nps\nfilename .\\Effect\\lamp.psh\nend\nstate\nCullMode Cw\nDepthWriteEnable 1\n"
    "DepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nFilter Linear Linear Linear\n"
    "end\nend\nend\nend\n";

// Blending Zero One leaves the picture as it was and depth is not written, so drawing a shadow
// volume changes nothing but the stencil. With culling off, front faces add one and back faces
// subtract one where they pass the depth test. A surface beyond the whole volume gets +1 and -1,
// back to 0, and stays lit; one inside it is left at 1, where the Equal test of the light passes
// fails.
const char* const kShadowStates =
    "state\nCullMode None\nLightingEnable 0\nDepthWriteEnable 0\nDepthCheckFunc Less\nBlendEnable 1\nBlendState Zero One\n"
    "StencilEnable 1\nStencilFunc Always\nTwoSidedStencilEnable 1\nStencilFrontFaceOp Keep Keep Incr\n"
    "StencilBackFaceOp Keep Keep Decr\nend\n";

// Particles: drawn after the scene without depth writes; smoke and paint blend over, fire and sparks add light.
std::string ParticleEffect(const char* name, const char* blend) {
    const std::string states = std::string("state\nCullMode None\nLightingEnable 0\nDepthWriteEnable 0\nDepthCheckEnable 1\n"
                                           "BlendEnable 1\nBlendState ") +
                               blend +
                               "\nStencilEnable 0\nTextureState 0\n"
                               "Filter Linear Linear None\nAddress Clamp Clamp\n";
    const std::string fixedStates = states + "Blend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Modulate\n"
                                             "AlphaSrc Texture Diffuse\nend\nend\nTextureState 1\nBlend\nColorOp Disable\n"
                                             "AlphaOp Disable\nend\nend\nend\n";
    return std::string(name) + "\ntechnique fixed\ndecl .\\Effect\\particle.decl\npass\nBlend\n60\n" + fixedStates +
           "end\nend\ntechnique tech20\ndecl .\\Effect\\particle.decl\npass\nBlend\n60\nvs\nfilename .\\Effect\\particle.vsh\n"
           "param 0 WorldViewProj\nend\nps\nfilename .\\Effect\\particle.psh\nend\n" +
           states + "end\nend\nend\nend\n";
}

const char* const kLitVsh =
    "#version 120\nuniform vec4 vc[12];\nvarying vec2 uv;\nvarying vec3 normal;\nvarying vec3 toLight;\n"
    "void main() {\n    vec4 p = gl_Vertex;\n    gl_Position = p.x * vc[0] + p.y * vc[1] + p.z * vc[2] + p.w * vc[3];\n"
    "    normal = vec3(dot(gl_Normal, vc[8].xyz), dot(gl_Normal, vc[9].xyz), dot(gl_Normal, vc[10].xyz));\n"
    "    toLight = vc[11].xyz;\n    uv = gl_MultiTexCoord0.xy;\n}\n";
const char* const kAmbientPsh =
    "#version 120\nuniform sampler2D t;\nvarying vec2 uv;\nvarying vec3 normal;\nvarying vec3 toLight;\n"
    "void main() {\n    vec3 n = normalize(normal);\n"
    "    gl_FragColor = vec4(texture2D(t, uv).rgb * (0.33 + 0.1 * n.y), 1.0);\n}\n";
const char* const kLightPsh =
    "#version 120\nuniform sampler2D t;\nuniform vec4 pc[1];\nvarying vec2 uv;\nvarying vec3 normal;\nvarying vec3 toLight;\n"
    "void main() {\n    float diffuse = max(dot(normalize(normal), normalize(toLight)), 0.0);\n"
    "    gl_FragColor = vec4(texture2D(t, uv).rgb * pc[0].rgb * diffuse * 0.74, 1.0);\n}\n";
const char* const kLitOnePassPsh =
    "#version 120\nuniform sampler2D t;\nuniform vec4 pc[1];\nvarying vec2 uv;\nvarying vec3 normal;\nvarying vec3 toLight;\n"
    "void main() {\n    vec3 n = normalize(normal);\n    float diffuse = max(dot(n, normalize(toLight)), 0.0);\n"
    "    vec3 c = texture2D(t, uv).rgb;\n"
    "    gl_FragColor = vec4(c * (0.33 + 0.1 * n.y) + c * pc[0].rgb * diffuse * 0.74, 1.0);\n}\n";
const char* const kLampPsh = "#version 120\nuniform sampler2D t;\nvarying vec2 uv;\nvarying vec3 normal;\nvarying vec3 toLight;\n"
                             "void main() { gl_FragColor = vec4(texture2D(t, uv).rgb, 1.0); }\n";
// Particles carry no normal, so this needs the four matrix rows and nothing from vc[8] up. The
// vertex colour passes through as the tint, which lets particles of different colour and fade
// share one material.
const char* const kParticleVsh = "#version 120\nuniform vec4 vc[4];\nvarying vec2 uv;\nvarying vec4 tint;\n"
                                 "void main() {\n    vec4 p = gl_Vertex;\n"
                                 "    gl_Position = p.x * vc[0] + p.y * vc[1] + p.z * vc[2] + p.w * vc[3];\n"
                                 "    uv = gl_MultiTexCoord0.xy;\n    tint = gl_Color;\n}\n";
// The tint's alpha scales the texture's alpha, and both particle blends use SrcAlpha as the source
// factor. Lowering the vertex alpha therefore fades added sparks as well as blended smoke.
const char* const kParticlePsh = "#version 120\nuniform sampler2D t;\nvarying vec2 uv;\nvarying vec4 tint;\n"
                                 "void main() { gl_FragColor = texture2D(t, uv) * tint; }\n";

// A material with the same texture in every variant and quality. The "noshadow" variants take
// `noShadowEffect` when one is given, with the fixed technique's pass count and `noShadowShaderPasses` for the
// shader technique; the effect otherwise.
std::string MaterialFile(const std::string& name, const std::string& effect, const std::string& texture, int passes,
                         const std::string& noShadowEffect = {}, int noShadowShaderPasses = 0) {
    auto body = [&](const std::string& file, int fixedCount, int shaderCount) {
        auto list = [&](int count) {
            std::string pass;
            for (int p = 0; p < count; ++p)
                pass += "pass\nstexture " + texture + "\nend\n";
            return pass;
        };
        return file + "\ntechnique fixed\n" + list(fixedCount) + "end\ntechnique tech20\n" + list(shaderCount) + "end\n";
    };
    const std::string shadowBody = body(effect, passes, passes);
    const std::string plainBody = noShadowEffect.empty() ? shadowBody : body(noShadowEffect, passes, noShadowShaderPasses);
    std::string all = name + "\n";
    for (const char* variant : {"shadow", "noshadow"})
        for (const char* quality : {"low", "mid", "high"})
            all += std::string(variant) + "\n" + quality + "\n" + (std::string(variant) == "shadow" ? shadowBody : plainBody);
    return all;
}

using Shader = void (*)(float s, float t, Rgba& out);

std::vector<Rgba> Draw(int size, Shader shader) {
    std::vector<Rgba> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            shader((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                   (static_cast<float>(y) + 0.5f) / static_cast<float>(size), pixels[static_cast<size_t>(y * size + x)]);
    return pixels;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// The floor: one terrain tile of 8 x 8 cells, a grid line on every cell edge and a faint tile texture.
void Floor(float s, float t, Rgba& out) {
    // The position within the cell, from 0 to 1. At 256 texels a cell is 32 wide, so the first
    // centre lies at 0.016 and the second at 0.047: the 0.035 limit picks one texel on either side
    // of a cell edge. Neighbouring cells, and neighbouring tiles when the texture wraps, thus
    // share a line two texels wide.
    const float cs = s * 8 - std::floor(s * 8), ct = t * 8 - std::floor(t * 8);
    const bool line = cs < 0.035f || cs > 0.965f || ct < 0.035f || ct > 0.965f;
    // The two waves add at most 0.022 either way, under six steps of 255, which keeps the texture
    // faint beside the grid lines.
    const float grain = 0.012f * std::sin(s * 97.0f + t * 53.0f) + 0.01f * std::sin(t * 211.0f);
    if (line) out = {0x4A, 0x51, 0x5B, 255};
    else out = {Byte(0x3A / 255.0f + grain), Byte(0x3F / 255.0f + grain), Byte(0x47 / 255.0f + grain), 255};
}
// The picture is white throughout and has its shape in the alpha alone, so the vertex tint decides
// whether it serves as smoke, paint or fire.
void Puff(float s, float t, Rgba& out) {
    // Distance from the centre, scaled to reach 1 at the middle of each side. The cap at 1 makes
    // the corners fully transparent; without it (1 - d) squared would rise again there and show
    // the square.
    const float d = std::min(1.0f, std::sqrt((s - 0.5f) * (s - 0.5f) + (t - 0.5f) * (t - 0.5f)) * 2);
    // Squaring gives a soft edge, and the sine varies the density between 0.7 and 1. Halfway out,
    // with the sine at zero, alpha is 0.25 * 0.85 = 0.21.
    out = {255, 255, 255, Byte((1 - d) * (1 - d) * (0.85f + 0.15f * std::sin(s * 17 + t * 11)))};
}
void Spark(float s, float t, Rgba& out) {
    const float d = std::min(1.0f, std::sqrt((s - 0.5f) * (s - 0.5f) + (t - 0.5f) * (t - 0.5f)) * 2);
    // The core falls from 1 at the centre to 0 a third of the way out. It lifts green and blue
    // towards white, leaving the warm colour outside it: at d = 0.3 blue is 0.6 + 0.1 = 0.7.
    const float core = std::max(0.0f, 1 - d * 3);
    // The cubed falloff is tighter than the puff's squared one: halfway out alpha is 0.125.
    out = {255, Byte(0.85f + core), Byte(0.6f + core), Byte(std::pow(1 - d, 3.0f))};
}

// --- Assembly status icons -------------------------------------------------------------------------------------

struct IconCanvas {
    static constexpr int kSize = 64;
    std::vector<Rgba> pixels = std::vector<Rgba>(kSize * kSize, Rgba{0x1E, 0x25, 0x30, 255});
    // Points outside the canvas are dropped, so a caller may draw past the border without harming
    // memory.
    void Put(int x, int y, Rgba c) {
        if (x >= 0 && y >= 0 && x < kSize && y < kSize) pixels[static_cast<size_t>(y * kSize + x)] = c;
    }
};

// Three slots side by side: motor (a gear, orange), body (a car shell, blue), misc (a crate, grey). A part that is
// held is drawn solid; a missing one as a dim outline, so the icon reads without its colours.
std::string AssemblyIcon(bool motor, bool body, bool misc) {
    IconCanvas c;
    const Rgba border{0x3C, 0x46, 0x56, 255}, dim{0x4A, 0x51, 0x5B, 255};
    for (int i = 0; i < IconCanvas::kSize; ++i) {
        c.Put(i, 0, border), c.Put(i, 63, border), c.Put(0, i, border), c.Put(63, i, border);
    }
    const bool held[3] = {motor, body, misc};
    const Rgba colours[3] = {{0xE6, 0x9F, 0x00, 255}, {0x1E, 0x8F, 0xD6, 255}, {0xC9, 0xD1, 0xD9, 255}};
    for (int slot = 0; slot < 3; ++slot) {
        const int x0 = 3 + slot * 20, y0 = 20;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 18; ++x) {
                const float s = (static_cast<float>(x) + 0.5f) / 18 - 0.5f, t = (static_cast<float>(y) + 0.5f) / 24 - 0.5f;
                bool inside = false, edge = false;
                if (slot == 0) { // gear: a ring with teeth
                    const float r = std::sqrt(s * s + t * t * 0.56f), a = std::atan2(t, s);
                    const float outer = 0.36f + (std::cos(a * 8) > 0.3f ? 0.1f : 0);
                    inside = r < outer && r > 0.13f;
                    edge = inside && (r > outer - 0.06f || r < 0.19f);
                } else if (slot == 1) { // car shell: a low body with a cabin
                    const bool lower = t > 0.0f && t < 0.25f && std::fabs(s) < 0.47f;
                    const bool cabin = t > -0.22f && t <= 0.0f && std::fabs(s) < 0.3f - (0.22f + t) * 0.0f;
                    inside = lower || cabin;
                    edge = inside && (t > 0.19f || std::fabs(s) > 0.41f || (cabin && (t < -0.16f || std::fabs(s) > 0.24f)));
                } else { // crate with corner bolts
                    inside = std::fabs(s) < 0.42f && std::fabs(t) < 0.32f;
                    edge = inside && (std::fabs(s) > 0.36f || std::fabs(t) > 0.26f ||
                                      std::fabs(std::fabs(s) - std::fabs(t) * 1.3f) < 0.05f);
                }
                if (!inside) continue;
                if (held[slot]) c.Put(x0 + x, y0 + y, edge ? Rgba{255, 255, 255, 255} : colours[slot]);
                else if (edge) c.Put(x0 + x, y0 + y, dim);
            }
        // a tick bar under each held part
        for (int x = 0; x < 14; ++x)
            for (int y = 0; y < 3; ++y)
                c.Put(x0 + 2 + x, 50 + y, held[slot] ? colours[slot] : dim);
    }
    return EncodeTga(IconCanvas::kSize, IconCanvas::kSize, c.pixels);
}

// --- Item pictures for the help panels -----------------------------------------------------------------------

// A 64 x 64 picture on a transparent ground, drawn from filled shapes with a dark outline round each.
class Sketch {
public:
    static constexpr int kSize = 64;
    // Shapes are painted in call order with no blending, so a later one hides what it covers,
    // outlines included.
    std::vector<Rgba> pixels = std::vector<Rgba>(kSize * kSize, Rgba{0, 0, 0, 0});

    template <class Inside>
    void Fill(Rgba colour, Inside&& inside) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                if (!inside(px, py)) continue;
                const bool edge =
                    !inside(px - 1.5f, py) || !inside(px + 1.5f, py) || !inside(px, py - 1.5f) || !inside(px, py + 1.5f);
                pixels[static_cast<size_t>(y * kSize + x)] = edge ? Rgba{0x12, 0x17, 0x1E, 255} : colour;
            }
    }
    void Box(Rgba c, float x0, float y0, float x1, float y1) {
        Fill(c, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; });
    }
    void Disc(Rgba c, float cx, float cy, float rx, float ry) {
        Fill(c, [=](float x, float y) { return (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) <= 1; });
    }
    // A convex outline, points in order.
    void Shape(Rgba c, std::vector<std::pair<float, float>> points) {
        Fill(c, [points](float x, float y) {
            bool positive = false, negative = false;
            for (size_t i = 0; i < points.size(); ++i) {
                const auto& a = points[i];
                const auto& b = points[(i + 1) % points.size()];
                const float cross = (b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first);
                (cross > 0 ? positive : negative) = true;
            }
            return !(positive && negative);
        });
    }
    void Car(Rgba body) {
        Shape(body, {{16, 22}, {42, 22}, {50, 32}, {10, 32}});
        Box(body, 4, 31, 60, 44);
    }
    void Wheels() {
        Disc({0x1F, 0x22, 0x26, 255}, 16, 45, 6.5f, 6.5f);
        Disc({0x1F, 0x22, 0x26, 255}, 48, 45, 6.5f, 6.5f);
    }
};

// One picture of the help panels or rule cards: PREFIX NAME ".tga".
void AddSketch(FileList& files, const char* prefix, const char* name, const Sketch& s) {
    files.emplace_back(std::string(prefix) + name + ".tga", EncodeTga(Sketch::kSize, Sketch::kSize, s.pixels));
}

FileList ItemPictures(const Palette& palette) {
    // The items' own swatches, so a picture is never another colour than the item on the belt (magenta
    // shows a swatch missing from the palette at a glance).
    auto swatch = [&palette](const char* name) {
        const Swatch* s = palette.Find(name);
        return s ? s->a : Rgba{0xFF, 0x00, 0xFF, 255};
    };
    const Rgba iron = swatch("iron"), hot = swatch("hot"), armor = swatch("armor"), crate = swatch("crate"),
               bolt = swatch("bolt"), block = swatch("block"), head = swatch("head"), shell = swatch("shell"),
               primer = swatch("primer"), red = swatch("redcar"), white{0xF2, 0xF2, 0xF2, 255};
    FileList files;
    auto add = [&](const char* name, const Sketch& s) { AddSketch(files, "UIFiles/Item", name, s); };
    Sketch crucible;
    crucible.Shape(iron, {{12, 20}, {52, 20}, {44, 54}, {20, 54}});
    crucible.Disc(hot, 32, 20, 20, 6);
    add("Crucible", crucible);
    Sketch plates;
    plates.Box(armor, 6, 42, 58, 52);
    plates.Box(armor, 10, 31, 54, 41);
    plates.Box(armor, 14, 20, 50, 30);
    add("Armor", plates);
    Sketch misc;
    misc.Box(crate, 14, 14, 50, 50);
    for (float x : {12.0f, 45.0f})
        for (float y : {12.0f, 45.0f})
            misc.Box(bolt, x, y, x + 7, y + 7);
    add("Misc", misc);
    Sketch motor;
    motor.Box(block, 8, 28, 52, 52);
    for (int i = 0; i < 4; ++i)
        motor.Box(head, 10.0f + static_cast<float>(i) * 10.5f, 14, 18.5f + static_cast<float>(i) * 10.5f, 29);
    motor.Disc({0x1F, 0x22, 0x26, 255}, 54, 40, 7, 9);
    add("Motor", motor);
    Sketch body;
    body.Car(shell);
    add("Carbody", body);
    Sketch car;
    car.Car(primer);
    car.Wheels();
    add("Car", car);
    Sketch redcar;
    redcar.Car(red);
    redcar.Box(white, 5, 35, 59, 39);
    redcar.Box(bolt, 2, 40, 7, 44);
    redcar.Box(bolt, 57, 40, 62, 44);
    redcar.Wheels();
    add("Redcar", redcar);
    return files;
}

// The rule cards' pictures, "UIFiles/RuleClock.tga" ... : the thing each card names, in the models' colours.
FileList RulePictures() {
    const Rgba steel{0x8A, 0x93, 0x9E, 255}, dark{0x3C, 0x46, 0x56, 255}, yellow{0xF0, 0xE4, 0x42, 255},
        orange{0xE6, 0x9F, 0x00, 255}, blue{0x00, 0x72, 0xB2, 255}, green{0x00, 0x9E, 0x73, 255}, white{0xF2, 0xF2, 0xF2, 255},
        vermillion{0xD5, 0x5E, 0x00, 255}, armor{0x7F, 0x97, 0xB0, 255}, belt{0x2B, 0x2F, 0x35, 255}, iron{0x6E, 0x77, 0x81, 255},
        bay{0xD8, 0xDE, 0xE5, 255}; // the start node's white
    // Yellow is kept for what a player clicks (the turn point); flow arrows and hands are white.
    FileList files;
    auto add = [&](const char* name, const Sketch& s) { AddSketch(files, "UIFiles/Rule", name, s); };
    // A right-pointing arrow head at (x, y).
    auto arrow = [](Sketch& s, Rgba c, float x, float y, float size) {
        s.Shape(c, {{x - size, y - size}, {x + size, y}, {x - size, y + size}});
    };
    auto down = [](Sketch& s, Rgba c, float x, float y, float size) {
        s.Shape(c, {{x + size, y - size}, {x, y + size}, {x - size, y - size}});
    };
    auto up = [](Sketch& s, Rgba c, float x, float y, float size) {
        s.Shape(c, {{x - size, y + size}, {x, y - size}, {x + size, y + size}});
    };

    Sketch clock; // a clock face, its hands at ten to two
    clock.Disc(white, 32, 32, 26, 26);
    clock.Disc(dark, 32, 32, 21, 21);
    clock.Shape(white, {{30, 32}, {34, 32}, {34, 14}, {30, 14}});
    clock.Shape(orange, {{31, 30}, {33, 34}, {47, 27}, {45, 23}});
    clock.Disc(white, 32, 32, 3, 3);
    add("Clock", clock);

    Sketch turn; // a turn point: a round table with its arrow, lanes out three ways
    turn.Box(belt, 0, 27, 64, 37);
    turn.Box(belt, 27, 0, 37, 64);
    turn.Disc(dark, 32, 32, 17, 17);
    turn.Box(yellow, 24, 29, 36, 35);
    arrow(turn, yellow, 40, 32, 7);
    add("Turn", turn);

    Sketch start; // a start node with three lanes leaving it
    start.Box(belt, 30, 8, 64, 16);
    start.Box(belt, 30, 28, 64, 36);
    start.Box(belt, 30, 48, 64, 56);
    start.Box(bay, 4, 6, 34, 58);
    start.Box(dark, 10, 14, 28, 30);
    for (float y : {12.0f, 32.0f, 52.0f})
        arrow(start, white, 52, y, 5);
    add("Start", start);

    Sketch assemblies; // two assemblies, each with its lamps
    for (float x0 : {2.0f, 34.0f}) {
        assemblies.Box(green, x0, 12, x0 + 28, 52);
        for (int i = 0; i < 3; ++i) { // its lamps: the first holds two parts, the second one
            const float x = x0 + 2 + static_cast<float>(i) * 8;
            assemblies.Box(i < (x0 < 10 ? 2 : 1) ? yellow : dark, x, 18, x + 8, 30);
        }
    }
    add("Assemblies", assemblies);

    Sketch exits; // a machine with two exits
    exits.Box(belt, 34, 12, 64, 20);
    exits.Box(belt, 34, 44, 64, 52);
    exits.Box(orange, 4, 8, 36, 56);
    exits.Box(steel, 10, 20, 30, 44);
    arrow(exits, white, 54, 16, 5);
    arrow(exits, white, 54, 48, 5);
    add("Exits", exits);

    Sketch ring; // a lane round in a ring, its arrows going round
    ring.Box(belt, 8, 8, 56, 18);
    ring.Box(belt, 8, 46, 56, 56);
    ring.Box(belt, 8, 8, 18, 56);
    ring.Box(belt, 46, 8, 56, 56);
    arrow(ring, white, 34, 13, 5);
    down(ring, white, 51, 33, 5);
    ring.Shape(white, {{35, 46}, {29, 51}, {35, 56}});
    up(ring, white, 13, 31, 5);
    ring.Box(armor, 24, 24, 40, 40);
    add("Ring", ring);

    Sketch destroyed; // a machine with a part it does not take, crossed out
    destroyed.Box(blue, 6, 10, 46, 54);
    destroyed.Box(steel, 12, 22, 40, 42);
    destroyed.Shape(iron, {{34, 30}, {60, 30}, {55, 56}, {39, 56}});
    destroyed.Shape(vermillion, {{26, 18}, {32, 14}, {62, 54}, {56, 58}});
    destroyed.Shape(vermillion, {{56, 14}, {62, 18}, {32, 58}, {26, 54}});
    add("Destroyed", destroyed);
    return files;
}

} // namespace

FileList SharedModelFiles(const Palette& palette) {
    FileList files = {
        {"Effect/lit.decl", "lit\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n"},
        {"Effect/shadow.decl", "shadow\n12\n0 FLOAT3 POSITION 0\n"},
        {"Effect/shadow4.decl", "shadow4\n16\n0 FLOAT4 POSITION 0\n"},
        {"Effect/particle.decl", "particle\n24\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n20 COLOR COLOR 0\n"},
        {"Effect/Icon.decl", "Icon\n20\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n"},
        {"Effect/lit.fx", std::string("Lit\ntechnique fixed\ndecl .\\Effect\\lit.decl\n") + kLitFixedPasses +
                              "end\ntechnique tech20\ndecl .\\Effect\\lit.decl\n" + kLitShaderPasses + "end\n"},
        {"Effect/lamp.fx", kLamp},
        {"Effect/lit1.fx", std::string("Lit1\ntechnique fixed\ndecl .\\Effect\\lit.decl\n") + kLitFixedPasses +
                               "end\ntechnique tech20\ndecl .\\Effect\\lit.decl\n" + kLitOnePassShader + "end\n"},
        {"Effect/shadow.fx", std::string("Shadow\ntechnique fixed\ndecl .\\Effect\\shadow.decl\npass\nShadow\n20\n") +
                                 kShadowStates + "end\nend\ntechnique tech20\ndecl .\\Effect\\shadow4.decl\npass\nShadow\n20\n" +
                                 kShadowStates + "end\nend\n"},
        {"Effect/smoke.fx", ParticleEffect("Smoke", "SrcAlpha InvSrcAlpha")},
        {"Effect/spark.fx", ParticleEffect("Spark", "SrcAlpha One")},
        {"Effect/lit.vsh", kLitVsh},
        {"Effect/ambient.psh", kAmbientPsh},
        {"Effect/light.psh", kLightPsh},
        {"Effect/lit1.psh", kLitOnePassPsh},
        {"Effect/lamp.psh", kLampPsh},
        {"Effect/particle.vsh", kParticleVsh},
        {"Effect/particle.psh", kParticlePsh},
        {"Effect/atlas.tga", EncodeTga(256, 256, DrawAtlas(palette))},
        {"Effect/floor.tga", EncodeTga(256, 256, Draw(256, Floor))},
        {"Effect/puff.tga", EncodeTga(32, 32, Draw(32, Puff))},
        {"Effect/spark.tga", EncodeTga(16, 16, Draw(16, Spark))},
        {"Effect/Atlas.mtrl", MaterialFile("Atlas", ".\\Effect\\lit.fx", ".\\Effect\\atlas.tga", 2, ".\\Effect\\lit1.fx", 1)},
        {"Effect/Lamp.mtrl", MaterialFile("Lamp", ".\\Effect\\lamp.fx", ".\\Effect\\atlas.tga", 1)},
        {"Effect/Terrain.mtrl", MaterialFile("Terrain", ".\\Effect\\lit.fx", ".\\Effect\\floor.tga", 2, ".\\Effect\\lit1.fx", 1)},
        {"Effect/Smoke.mtrl", MaterialFile("Smoke", ".\\Effect\\smoke.fx", ".\\Effect\\puff.tga", 1)},
        {"Effect/Paint.mtrl", MaterialFile("Paint", ".\\Effect\\smoke.fx", ".\\Effect\\puff.tga", 1)},
        {"Effect/Fire.mtrl", MaterialFile("Fire", ".\\Effect\\spark.fx", ".\\Effect\\puff.tga", 1)},
        {"Effect/Spark.mtrl", MaterialFile("Spark", ".\\Effect\\spark.fx", ".\\Effect\\spark.tga", 1)},
    };
    for (const auto& [name, text] : GlowChainFiles())
        files.emplace_back("Effect/" + name, text);
    return files;
}

FileList AssemblyIcons(const Palette& palette) {
    FileList files = ItemPictures(palette);
    for (auto& file : RulePictures())
        files.push_back(std::move(file));
    for (const char* bits : {"000", "100", "010", "001", "110", "101", "011"})
        files.emplace_back(std::string("UIFiles/Icon") + bits + ".tga",
                           AssemblyIcon(bits[0] == '1', bits[1] == '1', bits[2] == '1'));
    return files;
}

} // namespace th::assetgen
