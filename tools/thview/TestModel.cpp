// The test model's files (see TestModel.h).
#include "TestModel.h"

#include "Models.h"
#include "PostEffects.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace th {

namespace {

// Creates the parent folders first, so a caller can name a file in a folder that does not exist
// yet, and replaces any file already there. Binary mode keeps each '\n' as one byte and lets the
// same function carry TGA pixels. A failed open leaves the stream in a failed state, which comes
// back as false, while create_directories reports its own failure by throwing.
bool Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// A 32 x 32 24-bit (or 32-bit with alpha) TGA from a colour function of (x, y) in 0..1, top row first.
template <class Colour>
std::string Tga(bool alpha, Colour&& colour) {
    // The 18-byte TGA header stays zero except for the type (2, uncompressed true colour), the low
    // bytes of width and height, and the bits per pixel. Since 32 fits in one byte, the high bytes
    // can stay zero.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 32;
    file[14] = 32;
    file[16] = static_cast<char>(alpha ? 32 : 24);
    // A zero descriptor byte in the header puts the origin at the bottom left, so row 31 is stored
    // first. To the colour functions, y near 0 is therefore the top of the picture.
    for (int row = 31; row >= 0; --row)
        for (int x = 0; x < 32; ++x) {
            // Nothing fills this array beforehand, so a colour function must set c[0] to c[2], and
            // c[3] too when alpha is on.
            int c[4];
            // Samples are taken at pixel centres: x = 0 gives 0.015625 and x = 31 gives 0.984375,
            // so 0 and 1 themselves never occur.
            colour((x + 0.5f) / 32, (row + 0.5f) / 32, c);
            // TGA stores a pixel as blue, green, red and then alpha, hence the reversed order.
            file += static_cast<char>(c[2]);
            file += static_cast<char>(c[1]);
            file += static_cast<char>(c[0]);
            if (alpha) file += static_cast<char>(c[3]);
        }
    return file;
}

// A box mesh of the given corners, 24 vertices with their own normals, in the mesh format.
std::string Box(const char* name, const char* material, const char* bone, float x0, float y0, float z0, float x1, float y1,
                float z1) {
    // The corners of each face run counter-clockwise seen from outside, provided that x0 < x1, y0
    // < y1 and z0 < z1. The effects cull by winding (CullMode Cw), so swapping a pair of corners
    // would turn a face inside out.
    const float faces[6][4][3] = {
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},
        {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
    };
    // Row f belongs to row f of `faces`, so the two tables must be reordered together.
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // Corner k has the same coordinates on every face, so each face shows the whole texture once.
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::ostringstream out;
    out << name << '\n' << material << '\n' << bone << '\n';
    // Only a mesh tied to a bone names a skeleton. Here that is the piston; the body and the lamp
    // pass "none" and go without the line.
    if (std::string(bone) != "none") out << ".\\Entity\\machine.skel\n";
    // The two corners double as the mesh's bounds. The counts must agree with the loops below: 6
    // faces x 4 corners = 24 vertices, 6 faces x 2 triangles = 12.
    out << x0 << ' ' << y0 << ' ' << z0 << '\n' << x1 << ' ' << y1 << ' ' << z1 << "\n24\n12\n";
    for (int f = 0; f < 6; ++f)
        for (int k = 0; k < 4; ++k) {
            out << faces[f][k][0] << ' ' << faces[f][k][1] << ' ' << faces[f][k][2] << '\n';
            out << normals[f][0] << ' ' << normals[f][1] << ' ' << normals[f][2] << '\n';
            out << uv[k][0] << ' ' << uv[k][1] << "\n1 0 0\n";
        }
    // Each face is cut along the diagonal from its first to its third corner, which keeps the
    // winding: f = 1 gives 4 5 6 and 4 6 7.
    for (int f = 0; f < 6; ++f)
        out << f * 4 << ' ' << f * 4 + 1 << ' ' << f * 4 + 2 << '\n' << f * 4 << ' ' << f * 4 + 2 << ' ' << f * 4 + 3 << '\n';
    return out.str();
}

// Ambient, then the light where the stencil is clear (fixed-function lighting, or GLSL on tech20).
const char* const kLit =
    "Lit\n"
    "technique fixed\ndecl .\\Effect\\lit.decl\n"
    "pass\nAmbient\n10\nstate\nCullMode Cw\nLightingEnable 1\nLighting 0 0\nGlobalAmbient 0.35 0.35 0.35 1\n"
    "DepthWriteEnable 1\nDepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\n"
    "Filter Linear Linear Linear\nAddress Wrap Wrap\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Src1\n"
    "AlphaSrc Diffuse Current\nend\nend\nTextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\n"
    "pass\nLight\n30\nstate\nCullMode Cw\nLightingEnable 1\nLighting 0 1\nGlobalAmbient 0 0 0 1\nDepthWriteEnable 0\n"
    "DepthCheckFunc LessEqual\nBlendEnable 1\nBlendState One One\nStencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\n"
    "TextureState 0\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\n"
    "TextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\n"
    "end\n"
    "technique tech20\ndecl .\\Effect\\lit.decl\n"
    "pass\nAmbient\n10\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Effect\\ambient.psh\nend\nstate\nCullMode Cw\nDepthWriteEnable 1\nDepthCheckEnable 1\n"
    "DepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nend\nend\n"
    "pass\nLight\n30\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Effect\\light.psh\nparam 0 Color\nend\nstate\nCullMode Cw\nDepthWriteEnable 0\nDepthCheckFunc LessEqual\n"
    "BlendEnable 1\nBlendState One One\nStencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\nend\nend\n"
    "end\n";

// The lamp: full bright, no lighting, in one pass (the glow chain finds it).
const char* const kLamp =
    "Lamp\n"
    "technique fixed\ndecl .\\Effect\\lit.decl\npass\nAmbient\n11\nstate\nCullMode Cw\nLightingEnable 0\nDepthWriteEnable 1\n"
    "DepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nTextureState 0\nBlend\nColorOp Src1\n"
    "ColorSrc Texture Current\nAlphaOp Src1\nAlphaSrc Texture Current\nend\nend\nTextureState 1\nBlend\nColorOp Disable\n"
    "AlphaOp Disable\nend\nend\nend\nend\nend\n"
    "technique tech20\ndecl .\\Effect\\lit.decl\npass\nAmbient\n11\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\n"
    "param 8 InvWorld\nparam 11 Position\nend\nps\nfilename .\\Effect\\lamp.psh\nend\nstate\nCullMode Cw\nDepthWriteEnable 1\n"
    "DepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\nend\nend\nend\n";

// Both techniques of shadow.fx share this block. BlendState Zero One keeps the colour already on
// screen, so the pass changes only the stencil. With culling off, front faces that pass the depth
// test add one and back faces take one away, so a surface inside the shadow volume is left with a
// count above zero. The Light pass of kLit then skips it.
const char* const kShadowStates =
    "state\nCullMode None\nLightingEnable 0\nDepthWriteEnable 0\nDepthCheckFunc Less\nBlendEnable 1\nBlendState Zero One\n"
    "StencilEnable 1\nStencilFunc Always\nTwoSidedStencilEnable 1\nStencilFrontFaceOp Keep Keep Incr\n"
    "StencilBackFaceOp Keep Keep Decr\nend\n";

// Smoke: soft puffs drawn after the scene, blended, with no depth writes.
const char* const kSmoke =
    "Smoke\ntechnique fixed\ndecl .\\Effect\\particle.decl\npass\nBlend\n60\nstate\nCullMode None\nLightingEnable 0\n"
    "DepthWriteEnable 0\nDepthCheckEnable 1\nBlendEnable 1\nBlendState SrcAlpha InvSrcAlpha\nStencilEnable 0\nTextureState 0\n"
    "Filter Linear Linear None\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Modulate\nAlphaSrc Texture Diffuse\n"
    "end\nend\nTextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\nend\n"
    "technique tech20\ndecl .\\Effect\\particle.decl\npass\nBlend\n60\nstate\nCullMode None\nLightingEnable 0\nDepthWriteEnable 0\n"
    "DepthCheckEnable 1\nBlendEnable 1\nBlendState SrcAlpha InvSrcAlpha\nStencilEnable 0\nTextureState 0\nFilter Linear Linear None\n"
    "Blend\nColorOp Modulate\nColorSrc Texture Diffuse\nAlphaOp Modulate\nAlphaSrc Texture Diffuse\nend\nend\n"
    "TextureState 1\nBlend\nColorOp Disable\nAlphaOp Disable\nend\nend\nend\nend\nend\n";

// The vc indices must match the "param" lines of kLit and kLamp: WorldViewProj starts at 0,
// InvWorld at 8 and Position at 11, which is why the array has 12 entries. The position is
// multiplied as a row vector, while the normal is dotted with vc[8] to vc[10], which applies the
// transpose of that matrix, as normals need. The clamp at 0 keeps faces turned away from the light
// from getting a negative amount.
const char* const kLitVsh =
    "#version 120\nuniform vec4 vc[12];\nvarying vec2 uv;\nvarying float diffuse;\n"
    "void main() {\n    vec4 p = gl_Vertex;\n    gl_Position = p.x * vc[0] + p.y * vc[1] + p.z * vc[2] + p.w * vc[3];\n"
    "    vec3 n = vec3(dot(gl_Normal, vc[8].xyz), dot(gl_Normal, vc[9].xyz), dot(gl_Normal, vc[10].xyz));\n"
    "    diffuse = max(dot(normalize(n), normalize(vc[11].xyz)), 0.0);\n    uv = gl_MultiTexCoord0.xy;\n}\n";
// The factor 0.35 equals the GlobalAmbient of kLit's fixed technique. Change both together, or the
// two tiers will differ in brightness.
const char* const kAmbientPsh = "#version 120\nuniform sampler2D t;\nvarying vec2 uv;\nvarying float diffuse;\n"
                                "void main() { gl_FragColor = vec4(texture2D(t, uv).rgb * 0.35, 1.0); }\n";
// pc[0] is the "param 0 Color" of the Light pass. The pass is blended One One over the ambient
// one, so a texel facing a white light straight on sums to 0.35 + 1 = 1.35 times its texture
// colour before any clamping.
const char* const kLightPsh =
    "#version 120\nuniform sampler2D t;\nuniform vec4 pc[1];\nvarying vec2 uv;\nvarying float diffuse;\n"
    "void main() { gl_FragColor = vec4(texture2D(t, uv).rgb * pc[0].rgb * diffuse, 1.0); }\n";
// Ignores `diffuse`, as the fixed technique of kLamp does with lighting off, so the lamp looks the
// same from every side.
const char* const kLampPsh = "#version 120\nuniform sampler2D t;\nvarying vec2 uv;\nvarying float diffuse;\n"
                             "void main() { gl_FragColor = vec4(texture2D(t, uv).rgb, 1.0); }\n";
std::string Material(const char* name, const char* effect, const char* texture, int passes) {
    std::string body = std::string(effect) + "\n";
    std::string pass;
    for (int p = 0; p < passes; ++p)
        pass += std::string("pass\nstexture ") + texture + "\nend\n";
    body += "technique fixed\n" + pass + "end\ntechnique tech20\n" + pass + "end\n";
    std::string all = std::string(name) + "\n";
    // The same body is written six times, for shadow and noshadow at low, mid and high, so the
    // material looks up the same effect whichever combination is asked for.
    for (const char* v : {"shadow", "noshadow"})
        for (const char* q : {"low", "mid", "high"})
            all += std::string(v) + "\n" + q + "\n" + body;
    return all;
}

// The clip "start": the chimney sinks 1.2 units (times the size) into the machine and rises again over one
// second.
std::string Stroke(float size) {
    std::ostringstream out;
    out << ".\\Entity\\machine.skel\n31\nchimney\n31\n";
    // Writes 31 keys, as announced in the lines before. The sine is 0 at f = 0, 1 at f = 15 and
    // all but 0 at f = 30, so at size 1 the offset runs from 0 to -1.2 and back, and the clip ends
    // where it began.
    for (int f = 0; f <= 30; ++f)
        out << "0 " << -1.2 * size * std::sin(3.14159265 * f / 30) << " 0\n";
    out << "1\n1 0 0 0\n";
    return out.str();
}

// The game's own glow chain, as assetgen writes it for the game.
bool WriteGlowChain(const std::filesystem::path& folder) {
    // Stops at the first file that cannot be written; those written before it stay on disk.
    for (const auto& [name, text] : assetgen::GlowChainFiles())
        if (!Write(folder / name, text)) return false;
    return true;
}

} // namespace

// Prepares the texture functions and the scaled texts first, then writes everything in one chain.
// `error` is set only on failure and names the folder, not the file that failed. Files already
// written are left in place.
bool WriteTestModel(const std::string& folder, std::string& error, float size) {
    const std::filesystem::path root(folder);
    // These names must match the ".\Effect\" and ".\Entity\" prefixes used inside the written
    // files, which refer to one another by program path.
    const std::filesystem::path e = root / "Effect", m = root / "Entity";
    auto steel = [](float x, float y, int c[4]) {
        // With samples at pixel centres the limits give a seam two pixels wide on each side: 0.047
        // is below 0.06, but the third pixel's 0.078 is not.
        const bool seam = x < 0.06f || x > 0.94f || y < 0.06f || y > 0.94f;
        c[0] = seam ? 0x5B : 0x8A, c[1] = seam ? 0x63 : 0x93, c[2] = seam ? 0x6E : 0x9E, c[3] = 255;
    };
    // Green falls slightly from top to bottom: 159 - 0 in the first row, 159 - 19 = 140 in the
    // last.
    auto orange = [](float, float y, int c[4]) { c[0] = 0xE6, c[1] = 0x9F - static_cast<int>(y * 20), c[2] = 0x00, c[3] = 255; };
    auto lamp = [](float, float, int c[4]) { c[0] = 255, c[1] = 0xD2, c[2] = 0x7A, c[3] = 255; };
    auto floor = [](float x, float y, int c[4]) {
        // Only the left and top edges get a line, one pixel wide, so tiles laid side by side show
        // a single line between them.
        const bool line = x < 0.04f || y < 0.04f;
        c[0] = line ? 0x4A : 0x3A, c[1] = line ? 0x51 : 0x3F, c[2] = line ? 0x5B : 0x47, c[3] = 255;
    };
    auto puff = [](float x, float y, int c[4]) {
        // Doubling the distance makes it 1 at the middle of each edge and about 1.4 in the
        // corners.
        const float d = std::sqrt((x - 0.5f) * (x - 0.5f) + (y - 0.5f) * (y - 0.5f)) * 2;
        c[0] = c[1] = c[2] = 230;
        // The clamp has to come before the squaring: beyond d = 1 the difference is negative, and
        // its square would make the corners visible again. Halfway out, d = 0.5 gives 0.25 * 255,
        // cut to 63.
        c[3] = static_cast<int>(std::fmax(0.0f, 1 - d) * std::fmax(0.0f, 1 - d) * 255); // soft to the edge
    };
    // Every length is in units of `size`: the geometry, the bounds, the clip and the smoke.
    auto l = [size](float v) { return v * size; };
    // The values have no keys, so their order and number matter. The emitter is tied to the
    // chimney bone and starts at height 3.4, the top of the piston box, so it follows the stroke.
    std::ostringstream smoke;
    smoke << "smoke\n0 " << l(3.4f) << " 0\n0 1 0\n.\\Entity\\machine.skel\nchimney\n40\n.\\Entity\\smoke.mtrl\n1.5\n1.5\n1000\n"
          << "0.72 0.73 0.76 0.55\n0.55 0.56 0.6 0\n0.2\n0.5\n0\n0 " << l(0.0004f) << " 0\n1\ncylinder\n"
          << l(0.2f) << "\n"
          << l(0.3f) << "\n15\n"
          << l(1.2f) << "\n"
          << l(1.2f) << "\n"
          << l(0.6f) << "\n"
          << l(1.6f) << "\n"
          << l(0.6f) << "\n"
          << l(1.6f) << "\n0\n";
    // These bounds enclose the body, the lamp and the piston at rest. The clip only lowers the
    // piston from there, so they hold while it plays. The smoke is not counted.
    std::ostringstream bounds;
    bounds << l(-1.5f) << ' ' << 0 << ' ' << l(-1.2f) << '\n' << l(1.5f) << ' ' << l(3.4f) << ' ' << l(1.2f) << '\n';
    // The && chain ends at the first failure, and later texts and textures are then not even
    // built. Strides in the declarations are the sums of their fields: lit 12 + 12 + 8 = 32,
    // particle 12 + 8 + 4 = 24. The shadow hull repeats the corners of the body mesh, so the two
    // must be changed together. Machine.mdl comes last, after the files it names.
    const bool ok =
        Write(e / "lit.decl", "lit\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n") &&
        Write(e / "shadow.decl", "shadow\n12\n0 FLOAT3 POSITION 0\n") &&
        Write(e / "shadow4.decl", "shadow4\n16\n0 FLOAT4 POSITION 0\n") &&
        Write(e / "particle.decl", "particle\n24\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n20 COLOR COLOR 0\n") &&
        Write(e / "lit.fx", kLit) && Write(e / "lamp.fx", kLamp) && Write(e / "smoke.fx", kSmoke) &&
        Write(e / "shadow.fx", std::string("Shadow\ntechnique fixed\ndecl .\\Effect\\shadow.decl\npass\nShadow\n20\n") +
                                   kShadowStates +
                                   "end\nend\ntechnique tech20\ndecl .\\Effect\\shadow4.decl\npass\nShadow\n20\n" +
                                   kShadowStates + "end\nend\n") &&
        Write(e / "lit.vsh", kLitVsh) && Write(e / "ambient.psh", kAmbientPsh) && Write(e / "light.psh", kLightPsh) &&
        Write(e / "lamp.psh", kLampPsh) && WriteGlowChain(e) && Write(e / "steel.tga", Tga(false, steel)) &&
        Write(e / "orange.tga", Tga(false, orange)) && Write(e / "lamp.tga", Tga(false, lamp)) &&
        Write(e / "floor.tga", Tga(false, floor)) && Write(e / "puff.tga", Tga(true, puff)) &&
        Write(e / "Terrain.mtrl", Material("Terrain", ".\\Effect\\lit.fx", ".\\Effect\\floor.tga", 2)) &&
        Write(m / "steel.mtrl", Material("Steel", ".\\Effect\\lit.fx", ".\\Effect\\steel.tga", 2)) &&
        Write(m / "orange.mtrl", Material("Orange", ".\\Effect\\lit.fx", ".\\Effect\\orange.tga", 2)) &&
        Write(m / "lamp.mtrl", Material("Lamp", ".\\Effect\\lamp.fx", ".\\Effect\\lamp.tga", 1)) &&
        Write(m / "smoke.mtrl", Material("Smoke", ".\\Effect\\smoke.fx", ".\\Effect\\puff.tga", 1)) &&
        Write(m / "machine.skel", "2\nbase\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                  "chimney\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n") &&
        Write(m / "start.anim", Stroke(size)) &&
        Write(m / "body.mesh", Box("body", ".\\Entity\\steel.mtrl", "none", l(-1.5f), 0, l(-1.2f), l(1.5f), l(2.2f), l(1.2f))) &&
        Write(m / "piston.mesh",
              Box("piston", ".\\Entity\\orange.mtrl", "chimney", l(0.6f), l(2.2f), l(-0.35f), l(1.3f), l(3.4f), l(0.35f))) &&
        Write(m / "lamp.mesh",
              Box("lamp", ".\\Entity\\lamp.mtrl", "none", l(-1.1f), l(2.2f), l(-0.25f), l(-0.6f), l(2.7f), l(0.25f))) &&
        Write(m / "body.shadow", assetgen::HullFile("hull", {l(-1.5f), 0, l(-1.2f)}, {l(1.5f), l(2.2f), l(1.2f)})) &&
        Write(m / "smoke.prt", smoke.str()) &&
        Write(m / "Machine.mdl", "Machine\n" + bounds.str() +
                                     "skeleton .\\Entity\\machine.skel\nmesh .\\Entity\\body.mesh\n"
                                     "mesh .\\Entity\\piston.mesh\nmesh .\\Entity\\lamp.mesh\nshadowmesh .\\Entity\\body.shadow\n"
                                     "keyframe start .\\Entity\\start.anim\nparticle smoke1 .\\Entity\\smoke.prt\n");
    if (!ok) error = "cannot write the test model under " + folder;
    return ok;
}

} // namespace th
