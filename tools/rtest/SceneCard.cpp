// The scene test card (see SceneCard.h).
#include "SceneCard.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/math/MathLib.h"
#include "render/Renderer.h"
#include "render/RendererCommon.h"
#include "render/ViewRecord.h"
#include "render/resources/Animation.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/Texture.h"
#include "scene/SceneTypes.h"

namespace th {

namespace {

// --- The asset files ----------------------------------------------------------------------------------

const char* const kLitDecl = "lit\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n";
// The first number is the vertex size in bytes, followed by one line per element with its offset:
// three floats make 12 bytes. The fixed technique of the shadow effect uses this layout.
const char* const kShadowDecl = "shadow\n12\n0 FLOAT3 POSITION 0\n";
// The tech20 layout of the hull has a fourth position component and so 16 bytes per vertex.
// DrawSceneCard takes the stride from the loaded declaration, so it works with either.
const char* const kShadowDecl4 = "shadow4\n16\n0 FLOAT4 POSITION 0\n";

// Ambient, then light where the stencil is clear; the fixed tier with fixed-function lighting, tech20
// with GLSL.
const char* const kLitEffect =
    "Lit\n"
    "technique fixed\n"
    "decl .\\Scene\\lit.decl\n"
    "pass\nAmbient\n10\nstate\n"
    "CullMode Cw\nLightingEnable 1\nLighting 0 0\nGlobalAmbient 0.35 0.35 0.35 1\nDepthWriteEnable 1\n"
    "DepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\n"
    "TextureState 0\nFilter Linear Linear Linear\nAddress Wrap Wrap\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\n"
    "AlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\nend\nend\n"
    "pass\nLight\n30\nstate\n"
    "CullMode Cw\nLightingEnable 1\nLighting 0 1\nGlobalAmbient 0 0 0 1\nDepthWriteEnable 0\nDepthCheckFunc LessEqual\n"
    "BlendEnable 1\nBlendState One One\nStencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\n"
    "TextureState 0\nFilter Linear Linear Linear\nBlend\nColorOp Modulate\nColorSrc Texture Diffuse\n"
    "AlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\nend\nend\n"
    "end\n"
    "technique tech20\n"
    "decl .\\Scene\\lit.decl\n"
    "pass\nAmbient\n10\n"
    "vs\nfilename .\\Scene\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Scene\\ambient.psh\nparam 0 Color\nend\n"
    "state\nCullMode Cw\nDepthWriteEnable 1\nDepthCheckEnable 1\nDepthCheckFunc LessEqual\nBlendEnable 0\nStencilEnable 0\n"
    "TextureState 0\nFilter Linear Linear Linear\nAddress Wrap Wrap\nend\nend\nend\n"
    "pass\nLight\n30\n"
    "vs\nfilename .\\Scene\\lit.vsh\nparam 0 WorldViewProj\nparam 8 InvWorld\nparam 11 Position\nend\n"
    "ps\nfilename .\\Scene\\light.psh\nparam 0 Color\nend\n"
    "state\nCullMode Cw\nDepthWriteEnable 0\nDepthCheckFunc LessEqual\nBlendEnable 1\nBlendState One One\n"
    "StencilEnable 1\nStencilFunc Equal\nStencilOp Keep Keep Keep\nTextureState 0\nFilter Linear Linear Linear\nend\nend\nend\n"
    "end\n";

// Depth-pass stencil volumes: no colour (blend zero, one), front faces count up and back faces down.
const char* const kShadowStates =
    "state\nCullMode None\nLightingEnable 0\nDepthWriteEnable 0\nDepthCheckFunc Less\nBlendEnable 1\nBlendState Zero One\n"
    "StencilEnable 1\nStencilFunc Always\nTwoSidedStencilEnable 1\nStencilFrontFaceOp Keep Keep Incr\n"
    "StencilBackFaceOp Keep Keep Decr\nend\n";

// Both techniques share kShadowStates and differ only in their vertex declaration. The pass number
// 20 lies between the 10 of Ambient and the 30 of Light in kLitEffect, the same order in which
// DrawSceneCard draws.
std::string ShadowEffect() {
    return std::string("Shadow\ntechnique fixed\ndecl .\\Scene\\shadow.decl\npass\nShadow\n20\n") + kShadowStates +
           "end\nend\ntechnique tech20\ndecl .\\Scene\\shadow4.decl\npass\nShadow\n20\n" + kShadowStates + "end\nend\n";
}

// The registers follow the "param" lines of kLitEffect: 0 to 3 hold WorldViewProj, 8 to 10
// InvWorld and 11 Position, hence an array of 12. The matrices are stored by rows for row vectors,
// so the position is a sum of rows scaled by its components. Dotting the normal with the rows of
// the inverse applies the inverse transpose, which keeps normals perpendicular under uneven
// scaling. The max keeps surfaces turned away from the light at zero.
const char* const kLitVertexShader =
    "#version 120\n"
    "uniform vec4 vc[12];\n"
    "varying vec2 uv;\n"
    "varying float diffuse;\n"
    "void main() {\n"
    "    vec4 p = gl_Vertex;\n"
    "    gl_Position = p.x * vc[0] + p.y * vc[1] + p.z * vc[2] + p.w * vc[3];\n"
    "    vec3 n = vec3(dot(gl_Normal, vc[8].xyz), dot(gl_Normal, vc[9].xyz), dot(gl_Normal, vc[10].xyz));\n"
    "    diffuse = max(dot(normalize(n), normalize(vc[11].xyz)), 0.0);\n"
    "    uv = gl_MultiTexCoord0.xy;\n"
    "}\n";
// The factor 0.35 is the GlobalAmbient of the fixed technique; change both together, or the two
// tiers show different ambient light.
const char* const kAmbientPixelShader = "#version 120\n"
                                        "uniform sampler2D picture;\n"
                                        "varying vec2 uv;\n"
                                        "varying float diffuse;\n"
                                        "void main() { gl_FragColor = vec4(texture2D(picture, uv).rgb * 0.35, 1.0); }\n";
// The light pass blends One One, so this result is added to the ambient picture already in the
// frame and must not contain the ambient share again.
const char* const kLightPixelShader =
    "#version 120\n"
    "uniform sampler2D picture;\n"
    "uniform vec4 pc[1];\n"
    "varying vec2 uv;\n"
    "varying float diffuse;\n"
    "void main() { gl_FragColor = vec4(texture2D(picture, uv).rgb * pc[0].rgb * diffuse, 1.0); }\n";

// The file has a "shadow" and a "noshadow" part, each with low, mid and high, and all six repeat
// the same body, so the card looks alike whichever is chosen. Each technique lists two passes with
// one texture, to match Ambient and Light in kLitEffect: DrawMeshPass uses the same index for the
// effect's passes and the material's.
std::string MaterialFile(const char* name, const char* texture) {
    std::string passes = "pass\nstexture " + std::string(texture) + "\nend\npass\nstexture " + texture + "\nend\n";
    std::string body = ".\\Scene\\lit.fx\ntechnique fixed\n" + passes + "end\ntechnique tech20\n" + passes + "end\n";
    return std::string(name) + "\nshadow\nlow\n" + body + "mid\n" + body + "high\n" + body + "noshadow\nlow\n" + body + "mid\n" +
           body + "high\n" + body;
}

// A 64 x 64 24-bit TGA: a crate of warm planks with dark seams, or a floor of grey tiles with lines.
std::string Tga(bool crate) {
    // The TGA header is 18 bytes, and those left at zero mean no id text, no colour map and rows
    // stored from the bottom up. Type 2 is uncompressed true colour. Width and height are 16-bit
    // little-endian, so 64 fits in the low bytes at 12 and 14.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 64;
    file[14] = 64;
    file[16] = 24;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int r, g, b;
            if (crate) {
                // A seam every 16 rows and a frame three pixels wide, columns 0 to 2 and 61 to 63,
                // separate the planks and outline each face of the crate.
                const bool seam = y % 16 == 0 || x < 3 || x > 60 || y < 3 || y > 60;
                // The remainders vary the colour from column to column without random numbers, so
                // each run writes the same bytes: red stays within 192 to 214 and green within 124
                // to 140.
                r = seam ? 90 : 214 - (x * 7 % 23), g = seam ? 55 : 140 - (x * 5 % 17), b = seam ? 25 : 40;
            } else {
                // Lines lie only on the low edge of each 16-pixel tile, so repeated textures join
                // with a single line and not a double one.
                const bool line = x % 16 == 0 || y % 16 == 0;
                r = g = b = line ? 74 : 150;
                b += 10;
            }
            // TGA stores blue first, then green, then red.
            file += static_cast<char>(b);
            file += static_cast<char>(g);
            file += static_cast<char>(r);
        }
    return file;
}

std::ostringstream& Vec(std::ostringstream& out, float x, float y, float z) {
    out << x << ' ' << y << ' ' << z << '\n';
    return out;
}

// A cube of side 2 on the ground (y from 0 to 2): six faces of four corners, counter-clockwise as seen
// from outside, each with its own normal and texture corners.
std::string CubeMesh() {
    struct Face {
        float normal[3];
        float corners[4][3];
    };
    // Corners are repeated for each face, 24 in place of 8, because a shared corner could carry
    // only one normal and one pair of texture coordinates.
    const Face faces[6] = {
        {{0, 0, 1}, {{-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1}}},
        {{0, 0, -1}, {{1, 0, -1}, {-1, 0, -1}, {-1, 2, -1}, {1, 2, -1}}},
        {{1, 0, 0}, {{1, 0, 1}, {1, 0, -1}, {1, 2, -1}, {1, 2, 1}}},
        {{-1, 0, 0}, {{-1, 0, -1}, {-1, 0, 1}, {-1, 2, 1}, {-1, 2, -1}}},
        {{0, 1, 0}, {{-1, 2, 1}, {1, 2, 1}, {1, 2, -1}, {-1, 2, -1}}},
        {{0, -1, 0}, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; // as written in the file, v up
    std::ostringstream out;
    // After the name, the material and "none" come the lowest and highest corner of the box, then
    // 24 vertices and 12 triangles. These counts must match what the loops below write.
    out << "crate\n.\\Scene\\crate.mtrl\nnone\n-1 0 -1\n1 2 1\n24\n12\n";
    for (const Face& f : faces)
        for (int k = 0; k < 4; ++k) {
            Vec(out, f.corners[k][0], f.corners[k][1], f.corners[k][2]);
            Vec(out, f.normal[0], f.normal[1], f.normal[2]);
            out << uv[k][0] << ' ' << uv[k][1] << '\n';
            // The fourth item of a vertex is the direction in which u grows: corner 0 has u 0 and
            // corner 1 has u 1. For the front face it is (1,0,1) minus (-1,0,1), which is (2,0,0).
            Vec(out, f.corners[1][0] - f.corners[0][0], f.corners[1][1] - f.corners[0][1], f.corners[1][2] - f.corners[0][2]);
        }
    // Each face is split along the diagonal from its first to its third corner, which keeps the
    // winding. Face 1 starts at vertex 4 and gives 4 5 6 and 4 6 7.
    for (int face = 0; face < 6; ++face)
        out << face * 4 << ' ' << face * 4 + 1 << ' ' << face * 4 + 2 << '\n'
            << face * 4 << ' ' << face * 4 + 2 << ' ' << face * 4 + 3 << '\n';
    return out.str();
}

std::string GroundMesh() {
    std::ostringstream out;
    out << "ground\n.\\Scene\\ground.mtrl\nnone\n-6 0 -6\n6 0 6\n4\n2\n";
    // In this order the triangles 0 1 2 and 0 2 3 run counter-clockwise seen from above, in
    // agreement with the upward normal.
    const float corners[4][2] = {{-6, 6}, {6, 6}, {6, -6}, {-6, -6}};
    for (const auto& c : corners) {
        Vec(out, c[0], 0, c[1]);
        Vec(out, 0, 1, 0);
        // Texture coordinates run from 0 to 4 over the 12 units, so the picture repeats four times
        // each way. With four tiles in a picture, a tile on the floor is 0.75 units wide.
        out << (c[0] + 6) / 3 << ' ' << (6 - c[1]) / 3 << '\n';
        Vec(out, 1, 0, 0);
    }
    out << "0 1 2\n0 2 3\n";
    return out.str();
}

} // namespace

// Writes the crate as a closed hull for the shadow volume: 8 shared corners, 12 triangles with
// normals, and the edges between them. Unlike in CubeMesh the corners have to be shared, because
// two triangles are recognised as neighbours by equal corner indices. `bottom` is the height of
// the underside, so 0 gives a hull from y 0 to 2, which matches CubeMesh.
std::string CubeHullText(const std::string& effectFile, float bottom) {
    const float lo = bottom, hi = bottom + 2;
    const float c[8][3] = {{-1, lo, -1}, {1, lo, -1}, {1, hi, -1}, {-1, hi, -1},
                           {-1, lo, 1},  {1, lo, 1},  {1, hi, 1},  {-1, hi, 1}};
    // Triangles come in pairs, two for each side, in the order of `normals`; the loop below finds
    // the normal of triangle i at i / 2, so both tables must keep the same order.
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    std::ostringstream out;
    out << "cubehull\n" << effectFile << '\n' << effectFile << "\nnone\n8\n";
    for (const auto& p : c)
        Vec(out, p[0], p[1], p[2]);
    out << "12\n";
    for (int i = 0; i < 12; ++i) {
        Vec(out, normals[i / 2][0], normals[i / 2][1], normals[i / 2][2]);
        out << f[i][0] << ' ' << f[i][1] << ' ' << f[i][2] << '\n';
    }
    // The edges: every pair of faces that shares two corners.
    std::ostringstream edges;
    // The number of edges stands before the edges in the file, so they are collected in a stream
    // of their own first. Twelve triangles with three sides each, every side shared by two, give
    // 18, including the flat diagonal across each side of the cube.
    int count = 0;
    // b starts after a, so a pair is met once. Triangles 0 {0,2,1} and 1 {0,3,2} share corners 0
    // and 2 and give the first line, "0 1 0 2".
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b) {
            int shared[2], n = 0;
            for (int i : f[a])
                for (int j : f[b])
                    if (i == j && n < 2) shared[n++] = i;
            if (n == 2) {
                edges << a << ' ' << b << ' ' << shared[0] << ' ' << shared[1] << '\n';
                ++count;
            }
        }
    out << count << '\n' << edges.str();
    return out.str();
}

namespace {

// The strip: two bones along +x, 11 pairs of vertices from x = 0 to 4, weights blending over the joint.
constexpr int kStripPairs = 11;

// Each bone has three axes and a position, followed by the inverse of that transform. The tip's
// joint is at x 2, so its inverse moves by -2, which brings vertices into the bone's own space
// before the clip turns them. If the joint moves, change both, and the position in StripClip as
// well.
std::string StripSkeleton() {
    return "2\n"
           "root\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
           "tip\n0\n1 0 0\n0 1 0\n0 0 1\n2 0 0\n1 0 0\n0 1 0\n0 0 1\n-2 0 0\n";
}

// Each vertex is a position, normal, texture corner and direction of u, then its number of bones
// and a bone index and weight for each. The indices 0 and 1 follow the order of StripSkeleton.
// Both bones are listed even when one weighs nothing, so the count is 2 throughout.
std::string StripSkin() {
    std::ostringstream out;
    out << "strip\n" << kStripPairs * 2 << '\n';
    for (int i = 0; i < kStripPairs; ++i)
        for (int side = 0; side < 2; ++side) {
            const float x = 4.0f * static_cast<float>(i) / (kStripPairs - 1);
            // The pairs are 0.4 apart, so the tip weighs 0 at x 1.2, 0.1 at 1.6, 0.5 at the joint,
            // 0.9 at 2.4 and 1 from 2.8 on. The root gets the rest, so the weights add up to 1.
            const float tip = std::fmin(std::fmax((x - 1.5f) / 1.0f, 0.0f), 1.0f); // 0 before 1.5, 1 after 2.5
            Vec(out, x, 0.25f, side == 0 ? -0.4f : 0.4f); // raised, so the blend near the joint stays above the floor
            Vec(out, 0, 1, 0);
            out << x / 4 << ' ' << static_cast<float>(side) << '\n';
            Vec(out, 1, 0, 0);
            out << 2 << '\n' << "0 " << 1 - tip << '\n' << "1 " << tip << '\n';
        }
    return out.str();
}

// Holds only the triangles; the vertices come from strip.skin, so the count of 22 has to match the
// one written there. The box reaches up to y 2 to hold the bent strip as well: at 60 degrees its
// end is at 2 sin 60 + 0.25 cos 60, about 1.86.
std::string StripMesh() {
    std::ostringstream out;
    out << "strip\n.\\Scene\\strip.mtrl\n.\\Scene\\strip.skin\n0 0 -0.4\n4 2 0.4\n"
        << kStripPairs * 2 << '\n'
        << (kStripPairs - 1) * 2 << '\n';
    for (int i = 0; i + 1 < kStripPairs; ++i) {
        // Vertices alternate between the two long edges, so the next pair is two further on. The
        // first square gives 0 1 3 and 0 3 2, both facing up.
        const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        out << a << ' ' << b << ' ' << d << '\n' << a << ' ' << d << ' ' << c << '\n';
    }
    out << "none\n";
    return out.str();
}

// The clip: the tip rises 60 degrees about -z over 11 frames (a rotation that lifts +x towards +y).
std::string StripClip() {
    std::ostringstream out;
    // After the skeleton and the 11 frames comes the one animated bone: a single position, the
    // joint's own 2 0 0, and then 11 rotations.
    out << ".\\Scene\\strip.skel\n11\ntip\n1\n2 0 0\n11\n";
    for (int f = 0; f <= 10; ++f) {
        // A quaternion holds half the angle. Frame 10 gives 30 degrees, written as 0.866 0 0 -0.5
        // with the real part first; frame 7, the one shown on the card, gives 21 and so a bend of
        // 42 degrees.
        const float half = 3.14159265f / 3 * static_cast<float>(f) / 10 / 2;
        out << std::cos(half) << " 0 0 " << -std::sin(half) << '\n';
    }
    return out.str();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode matters for the TGA files, whose bytes must not be changed as line ends.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// --- Drawing ----------------------------------------------------------------------------------------------

Matrix4 LookAt(const Vector3& eye, const Vector3& target) {
    auto normalize = [](Vector3 v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vector3{v.x / l, v.y / l, v.z / l};
    };
    auto cross = [](const Vector3& a, const Vector3& b) {
        return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto dot = [](const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    // f points from the target back to the eye, so the camera looks along its own -z axis.
    const Vector3 f = normalize({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    // The eye must not be straight above or below the target: the cross product would be zero and
    // normalize would divide by zero.
    const Vector3 r = normalize(cross({0, 1, 0}, f));
    const Vector3 u = cross(f, r);
    Matrix4 m;
    // The axes fill the columns and the last row moves the eye to the origin, the layout for row
    // vectors that the world matrices below use too. The fourth column stays as Matrix4 is
    // constructed.
    m.At(0, 0) = r.x, m.At(0, 1) = u.x, m.At(0, 2) = f.x;
    m.At(1, 0) = r.y, m.At(1, 1) = u.y, m.At(1, 2) = f.y;
    m.At(2, 0) = r.z, m.At(2, 1) = u.z, m.At(2, 2) = f.z;
    m.At(3, 0) = -dot(r, eye), m.At(3, 1) = -dot(u, eye), m.At(3, 2) = -dot(f, eye);
    return m;
}

// From the upper right and behind: the right face is lit, the front face turned away, and the shadow falls
// on the floor in front of the crate, towards the left.
constexpr Vector4 kLight{-0.5f, -0.75f, 0.4f, 0};

// SceneCardProbes and DrawSceneCard both take their camera from here, so the probe positions
// follow when the view is changed.
ViewRecord CardCamera(float aspect) {
    ViewRecord camera;
    camera.eye = {5.5f, 6.5f, 8.0f};
    camera.view = LookAt(camera.eye, {0.5f, 0.6f, 0});
    BuildInfiniteProjection(camera.projection, 0.8f, aspect, 1.0f);
    return camera;
}

// One pass of one mesh: the effect pass with the camera and light, the material's textures and values,
// the object's transform, the buffers, the draw.
void DrawMeshPass(Material& material, int pass, VertexBuffer& vb, IndexBuffer& ib, int vertices, int triangles,
                  const Matrix4& world, const ViewRecord& camera, const SceneLight& light) {
    Renderer& r = *g_renderer;
    Effect& effect = *material.effect;
    // An effect with fewer passes than the caller asks for draws nothing, and a material with
    // fewer passes leaves the effect's own settings in place.
    if (pass >= effect.passCount) return;
    ApplyEffectPass(effect, *effect.passes[pass], &camera, &light);
    if (pass < material.passCount) {
        const MaterialPass& mp = *material.passes[pass];
        for (int j = 0; j < mp.textureCount; ++j)
            r.SetTexture(j, mp.textures[j]->deviceTexture);
        // These come after ApplyEffectPass, so a register set by both ends up with the material's
        // value.
        for (int k = 0; k < mp.valueCount; ++k) {
            const float v[4] = {mp.values[k].x, mp.values[k].y, mp.values[k].z, mp.values[k].w};
            r.SetVertexConstant(mp.registers[k], v);
        }
    }
    SetEffectTransform(*effect.passes[pass], world, &camera);
    r.SetVertexBuffer(vb.handle, vb.elementSize);
    r.SetIndexBuffer(ib.handle);
    r.DrawIndexedTriangles(0, vertices, triangles);
}

// Owns one reference to each resource and gives it back when DrawSceneCard returns, early or not.
// The skeleton goes last because the clip and the strip are built on it. The Pose in DrawSceneCard
// is declared later and so is destroyed earlier, while its skeleton is still held.
struct SceneAssets {
    Mesh* cube = nullptr;
    Mesh* ground = nullptr;
    ShadowMesh* shadow = nullptr;
    Skeleton* skeleton = nullptr;
    KeyFrame* clip = nullptr;
    SkinMesh* strip = nullptr;
    ~SceneAssets() {
        for (Resource* r : std::initializer_list<Resource*>{strip, clip, shadow, cube, ground, skeleton})
            g_resourceManager->ReleaseResource(r);
    }
};

} // namespace

// Gives the pixel, counted from the top left, where four known points of the scene appear in a
// picture of this size, so that its colours can be checked there. The width and height must have
// the same proportion as the view DrawSceneCard uses, or the points land elsewhere.
std::vector<SceneProbe> SceneCardProbes(int width, int height) {
    const ViewRecord camera = CardCamera(static_cast<float>(width) / static_cast<float>(height));
    const Matrix4 viewProjection = Matrix4Multiply(camera.view, camera.projection);
    struct Named {
        const char* name;
        Vector3 p;
    };
    // The crate stands on x -1.5..0.5, z -1..1; the shadow of its top centre falls at 2/0.75 along the light.
    const float t = 2 / 0.75f;
    const Named points[] = {{"lit face", {0.5f, 1, 0}},
                            {"dark face", {-0.5f, 1, 1}},
                            {"shadow", {-0.5f + t * kLight.x, 0, t * kLight.z}},
                            {"lit floor", {3, 0, -3}}};
    std::vector<SceneProbe> probes;
    for (const Named& n : points) {
        // Multiplies the point as a row vector by the matrix, in the same convention as LookAt.
        float clip[4] = {};
        const float p[4] = {n.p.x, n.p.y, n.p.z, 1};
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                clip[c] += p[k] * viewProjection.At(k, c);
        // After division by w the picture runs from -1 to 1. The middle, 0, becomes half the
        // width; y is turned over because pixel rows count downwards while y points up.
        probes.push_back({n.name, (clip[0] / clip[3] + 1) / 2 * static_cast<float>(width),
                          (1 - clip[1] / clip[3]) / 2 * static_cast<float>(height)});
    }
    return probes;
}

bool WriteSceneCardFolder(const std::string& folder, std::string& error) {
    // The files name each other as ".\Scene\...", so they need this subfolder, and `folder` has to
    // be where the resource manager looks for its files.
    const std::filesystem::path s = std::filesystem::path(folder) / "Scene";
    // The chain stops at the first file that fails; those written before it stay on disk.
    const bool ok = WriteFile(s / "lit.decl", kLitDecl) && WriteFile(s / "shadow.decl", kShadowDecl) &&
                    WriteFile(s / "shadow4.decl", kShadowDecl4) && WriteFile(s / "lit.fx", kLitEffect) &&
                    WriteFile(s / "shadow.fx", ShadowEffect()) && WriteFile(s / "lit.vsh", kLitVertexShader) &&
                    WriteFile(s / "ambient.psh", kAmbientPixelShader) && WriteFile(s / "light.psh", kLightPixelShader) &&
                    WriteFile(s / "crate.tga", Tga(true)) && WriteFile(s / "floor.tga", Tga(false)) &&
                    WriteFile(s / "crate.mtrl", MaterialFile("crate", ".\\Scene\\crate.tga")) &&
                    WriteFile(s / "ground.mtrl", MaterialFile("ground", ".\\Scene\\floor.tga")) &&
                    WriteFile(s / "strip.mtrl", MaterialFile("strip", ".\\Scene\\crate.tga")) &&
                    WriteFile(s / "crate.mesh", CubeMesh()) && WriteFile(s / "ground.mesh", GroundMesh()) &&
                    WriteFile(s / "crate.shadow", CubeHullText(".\\Scene\\shadow.fx", 0)) &&
                    WriteFile(s / "strip.skel", StripSkeleton()) && WriteFile(s / "strip.skin", StripSkin()) &&
                    WriteFile(s / "strip.smesh", StripMesh()) && WriteFile(s / "strip.anim", StripClip());
    if (!ok) error = "cannot write the scene's files under " + folder;
    return ok;
}

// Needs the global renderer and resource manager to be set up, and the files of
// WriteSceneCardFolder within the manager's reach. It loads the assets, poses the strip, draws the
// scene in two passes and then the captions. It begins a frame but does not end it.
bool DrawSceneCard(std::string& error) {
    Renderer& r = *g_renderer;
    ResourceManager& rm = *g_resourceManager;
    SceneAssets a;
    // Comes first because the clip names this skeleton file and the pose is made from it.
    a.skeleton = static_cast<Skeleton*>(rm.CreateResource(".\\Scene\\strip.skel", ResSkeleton, true));
    a.cube = static_cast<Mesh*>(rm.CreateResource(".\\Scene\\crate.mesh", ResMesh, true));
    a.ground = static_cast<Mesh*>(rm.CreateResource(".\\Scene\\ground.mesh", ResMesh, true));
    a.shadow = static_cast<ShadowMesh*>(rm.CreateResource(".\\Scene\\crate.shadow", ResShadowMesh, false));
    a.clip = static_cast<KeyFrame*>(rm.CreateResource(".\\Scene\\strip.anim", ResKeyFrame, true));
    a.strip = static_cast<SkinMesh*>(rm.CreateResource(".\\Scene\\strip.smesh", ResSkinMesh, false));
    // All six are checked before the first is used, since the drawing below follows their pointers
    // without further tests.
    if (!a.skeleton || !a.cube || !a.ground || !a.shadow || !a.clip || !a.strip) {
        error = "a scene asset did not load (see the log above)";
        return false;
    }

    float width = 0, height = 0;
    r.GetVirtualSize(width, height);
    const ViewRecord camera = CardCamera(width / height);
    SceneLight light;
    light.color = {1.0f, 0.92f, 0.78f, 1}; // the warm lamp light of the game
    light.direction = kLight;

    // The strip's pose: the clip sampled at 70 % of its length.
    Pose pose(a.skeleton);
    pose.StartClip(a.clip, false, 0);
    // The clip's frames run from 0 to 10, so seven frame lengths are 70 % of the way.
    pose.AdvanceAnimation(7 * kAnimationFrameMs);
    // Done once, before both passes: the light pass has to meet the same depths as the ambient
    // pass, so the vertices must not change between them.
    a.strip->UpdateSkin(pose.Final());

    Matrix4 cubeWorld, groundWorld, stripWorld;
    // Row 3 holds the translation. The crate then covers x from -1.5 to 0.5, which the points in
    // SceneCardProbes rely on; the ground stays where its file puts it.
    cubeWorld.At(3, 0) = -0.5f;
    stripWorld.At(3, 0) = 1.6f, stripWorld.At(3, 2) = 2.2f;

    r.BeginFrame();
    r.SetClearColor(0x1E / 255.0f, 0x25 / 255.0f, 0x30 / 255.0f, 1);
    // The volumes count up and down from this value, and the light pass draws where the count has
    // come back to the start.
    r.SetClearStencil(0);
    r.Clear(ClearAll);
    // The fixed technique has no shader parameters to carry matrices or light, so the renderer is
    // given them directly here.
    r.SetViewMatrix(camera.view);
    r.SetProjectionMatrix(camera.projection);
    r.SetLight(0, light.direction, light.color, 0);
    // The scene's draw order: ambient, shadow volumes, light, as the render configuration does it.
    for (int pass = 0; pass < 2; ++pass) {
        // The volumes belong between the passes. They are tested against the depths the ambient
        // pass wrote, and the light pass then reads the stencil they leave. Only the crate has a
        // hull, so the ground and the strip cast no shadow.
        if (pass == 1) {
            // Must run before the buffers are bound and the counts are read, because the volume
            // depends on the light and on where the crate stands.
            a.shadow->BuildShadowVolume(light.direction, cubeWorld);
            Effect& shadowEffect = *a.shadow->effect;
            ApplyEffectPass(shadowEffect, *shadowEffect.passes[0], &camera, &light);
            SetEffectTransform(*shadowEffect.passes[0], cubeWorld, &camera);
            // Removes the texture left bound by the ambient pass, as the volumes have none.
            r.SetTexture(0, nullptr);
            r.SetVertexBuffer(a.shadow->vertexBuffer->handle, shadowEffect.declaration->stride);
            r.SetIndexBuffer(a.shadow->indexBuffer->handle);
            r.DrawIndexedTriangles(0, a.shadow->GetVertexCount(), a.shadow->GetTriangleCount());
        }
        DrawMeshPass(*a.ground->material, pass, *a.ground->vertexBuffer, *a.ground->indexBuffer, a.ground->GetVertexCount(),
                     a.ground->GetTriangleCount(), groundWorld, camera, light);
        DrawMeshPass(*a.cube->material, pass, *a.cube->vertexBuffer, *a.cube->indexBuffer, a.cube->GetVertexCount(),
                     a.cube->GetTriangleCount(), cubeWorld, camera, light);
        DrawMeshPass(*a.strip->material, pass, *a.strip->vertexBuffer, *a.strip->indexBuffer, a.strip->GetVertexCount(),
                     a.strip->GetTriangleCount(), stripWorld, camera, light);
    }
    // The light pass leaves its stencil test on and, on tech20, its shaders bound; the captions
    // would otherwise be drawn with them and be cut out where the shadow lies.
    r.SetStencilTest(false);
    r.SetVertexShader(nullptr);
    r.SetPixelShader(nullptr);
    r.Begin2D();
    // Without capabilities to ask, the caption shows "?" for the tier.
    const char* tier = r.GetCaps() ? r.GetCaps()->technique.c_str() : "?";
    r.DrawText(16, 16, "Lit, textured, shadowed; a skinned strip bent by its clip", Color{1, 1, 1, 1}, 1);
    r.DrawText(16, height - 32, (std::string("tier ") + tier).c_str(), Color{1, 1, 1, 1}, 0);
    r.End2D();
    return true;
}

} // namespace th
