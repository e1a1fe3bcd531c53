// The render test card (see TestCard.h).
#include "TestCard.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/math/MathLib.h"
#include "render/Renderer.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/Texture.h"

namespace th {

namespace {

// Writes a small program folder and then draws one frame from it. WriteTestCardFolder puts the
// settings, the picture and the shaders on disk under the names the drawing code asks for later,
// so it has to run first. DrawTestCard fills a render texture, switches back to the screen, lets
// DrawPyramid draw the 3D part and lays the 2D items over it. The steps share the renderer's
// state, so their order matters. A failed pyramid or picture is reported only at the end, once the
// rest is drawn.
constexpr const char* kPicturePath = ".\\Card\\picture.tga";

// The shared palette of the game's look.
constexpr Color kSlate{0x1E / 255.0f, 0x25 / 255.0f, 0x30 / 255.0f, 1};
constexpr Color kBorder{0x3C / 255.0f, 0x46 / 255.0f, 0x56 / 255.0f, 1};
// Order and count matter: the first two entries also colour the render texture and its square, and
// DrawTestCard loops over exactly 7.
constexpr Color kSwatches[] = {
    {0xE6 / 255.0f, 0x9F / 255.0f, 0x00 / 255.0f, 1}, // engine orange
    {0x00 / 255.0f, 0x72 / 255.0f, 0xB2 / 255.0f, 1}, // body blue
    {0xCC / 255.0f, 0x79 / 255.0f, 0xA7 / 255.0f, 1}, // colour purple
    {0x00 / 255.0f, 0x9E / 255.0f, 0x73 / 255.0f, 1}, // assembly green
    {0xF0 / 255.0f, 0xE4 / 255.0f, 0x42 / 255.0f, 1}, // start yellow
    {0x56 / 255.0f, 0xB4 / 255.0f, 0xE9 / 255.0f, 1}, // end sky blue
    {0xD5 / 255.0f, 0x5E / 255.0f, 0x00 / 255.0f, 1}, // red car vermillion
};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kLamp{1, 0xD2 / 255.0f, 0x7A / 255.0f, 1};

// Each output coordinate is a dot product with one constant, so vc[0] to vc[3] must hold the
// columns of the combined matrix, as DrawPyramid uploads them.
const char* const kVertexShader = "#version 120\n"
                                  "uniform vec4 vc[8];\n"
                                  "varying vec4 colour;\n"
                                  "void main() {\n"
                                  "    vec4 p = gl_Vertex;\n"
                                  "    gl_Position = vec4(dot(p, vc[0]), dot(p, vc[1]), dot(p, vc[2]), dot(p, vc[3]));\n"
                                  "    colour = gl_Color;\n"
                                  "}\n";
const char* const kPixelShader = "#version 120\n"
                                 "uniform vec4 pc[4];\n"
                                 "varying vec4 colour;\n"
                                 "void main() {\n"
                                 "    gl_FragColor = vec4(colour.rgb * pc[0].rgb, 1.0);\n"
                                 "}\n";

// A 64 x 64 32-bit TGA: a warm gradient with a checker and a transparent corner, rows bottom-up.
std::string Picture() {
    // The header sets only what differs from zero: type 2 for uncompressed true colour, the low
    // bytes of width and height, and 32 bits a pixel. The zero descriptor at offset 17 puts the
    // origin at the bottom left, so the rows must follow bottom-up.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 64;
    file[14] = 64;
    file[16] = 32;
    for (int row = 63; row >= 0; --row) // the file's first row is the picture's bottom row
        for (int x = 0; x < 64; ++x) {
            // Blue alternates in squares of 8 pixels: x 8, row 0 gives 1 + 0, which is odd, so
            // 160. Green runs from 80 to 206 and stays within a byte.
            const bool check = ((x / 8) + (row / 8)) % 2 == 0;
            const int r = 255, g = 80 + row * 2, b = check ? 40 : 160;
            // Cuts a triangle from the top left corner: x 10, row 5 gives 15 and is transparent,
            // while x 10, row 6 gives 16 and is opaque.
            const int a = x + row < 16 ? 0 : 255;
            // TGA stores a pixel as blue, green, red, alpha, so this order is fixed.
            file += static_cast<char>(b);
            file += static_cast<char>(g);
            file += static_cast<char>(r);
            file += static_cast<char>(a);
        }
    return file;
}

// Binary mode keeps the picture's bytes and the settings' line ends unchanged. A folder that
// cannot be created raises a filesystem exception instead of giving false.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

void Outline(Renderer& r, const ScreenRect& rect, const Color& color) {
    r.DrawLine2D({rect.x0, rect.y0}, {rect.x1, rect.y0}, color);
    r.DrawLine2D({rect.x1, rect.y0}, {rect.x1, rect.y1}, color);
    r.DrawLine2D({rect.x1, rect.y1}, {rect.x0, rect.y1}, color);
    r.DrawLine2D({rect.x0, rect.y1}, {rect.x0, rect.y0}, color);
}

// A lit, vertex-coloured pyramid from a vertex and an index buffer, turned so three faces show.
bool DrawPyramid(Renderer& r, float aspect) {
    // The offsets in `elements` below follow this layout: position at byte 0, normal at 12, colour
    // at 24. A change here must be carried over to them; the stride comes from sizeof.
    struct Vertex {
        float x, y, z, nx, ny, nz;
        uint32_t argb;
    };
    // Four sides and a base, each face with its own normal, so the light shows the facets.
    const float corners[5][3] = {{0, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}};
    const uint32_t colours[5] = {0xFFC9D1D9, 0xFF8A939E, 0xFFE69F00, 0xFF0072B2, 0xFF009E73};
    // Corner 0 is the apex and the last two faces form the base. Swapping two corners of a face
    // would turn its normal inward.
    const int faces[6][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 4, 3}, {1, 3, 2}};
    Vertex vertices[18];
    uint16_t indices[18];
    for (int f = 0; f < 6; ++f) {
        const float* a = corners[faces[f][0]];
        const float* b = corners[faces[f][1]];
        const float* c = corners[faces[f][2]];
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product of two edges gives the outward normal. For the first face u is (-1,
        // -2, 1) and v is (1, -2, 1), which gives (0, 2, 4) and, divided by its length of about
        // 4.47, (0, 0.45, 0.89).
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& x : n)
            x /= length;
        for (int k = 0; k < 3; ++k) {
            const int corner = faces[f][k];
            vertices[f * 3 + k] =
                Vertex{corners[corner][0], corners[corner][1], corners[corner][2], n[0], n[1], n[2], colours[corner]};
            // No vertex is shared, since a corner needs another normal on each face, so the
            // indices just count from 0 to 17.
            indices[f * 3 + k] = static_cast<uint16_t>(f * 3 + k);
        }
    }
    const VertexElement elements[] = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}};
    VertexDeclHandle decl = r.CreateVertexDeclaration(elements, 3);
    VertexBufferHandle vb = r.CreateVertexBuffer(sizeof vertices, vertices, 0);
    IndexBufferHandle ib = r.CreateIndexBuffer(sizeof indices, nullptr, 0);
    if (!decl || !vb || !ib) return false;
    r.UpdateIndexBuffer(ib, 0, sizeof indices, indices);

    // Below, only cells that differ from the identity are set, which relies on a new Matrix4 being
    // the identity. Vectors are rows, so translations sit in row 3.
    Matrix4 projection, view, world;
    r.BuildProjectionMatrix(projection, 0.9f, aspect, 1.0f);
    view.At(3, 2) = -7.0f; // the camera 7 units back along +z, looking down -z
    const float turn = 0.6f, tilt = 0.35f;
    Matrix4 yaw, pitch;
    yaw.At(0, 0) = std::cos(turn), yaw.At(0, 2) = -std::sin(turn), yaw.At(2, 0) = std::sin(turn), yaw.At(2, 2) = std::cos(turn);
    pitch.At(1, 1) = std::cos(tilt), pitch.At(1, 2) = std::sin(tilt), pitch.At(2, 1) = -std::sin(tilt),
                pitch.At(2, 2) = std::cos(tilt);
    // The left factor acts first: the pyramid turns about y, then tips its apex towards the
    // camera, from (0, 1, 0) to about (0, 0.94, 0.34). The position is written in afterwards so
    // that it is not rotated.
    world = Matrix4Multiply(yaw, pitch);
    world.At(3, 0) = 3.2f; // the right-hand side of the card, above the shader's copy
    world.At(3, 1) = 1.0f;
    r.SetProjectionMatrix(projection);
    r.SetViewMatrix(view);
    r.SetWorldMatrix(world);
    r.SetLighting(true);
    r.SetAmbient(Color{0.35f, 0.35f, 0.35f, 1});
    r.SetLight(0, Vector4{0.5f, -0.6f, -0.6f, 0}, Color{1, 0.95f, 0.85f, 1}, 0);
    r.EnableLight(0, true);
    r.SetTexture(0, nullptr); // untextured: the stage would otherwise still hold the last 2D texture
    r.SetVertexDeclaration(decl);
    r.SetVertexBuffer(vb, sizeof(Vertex));
    r.SetIndexBuffer(ib);
    r.DrawIndexedTriangles(0, 18, 6);
    r.SetLighting(false);

    // On the shader tier, the same pyramid again beside it, drawn by the GLSL pair with constants.
    VertexShaderHandle vs = r.CreateVertexShader(".\\Card\\card.vsh");
    PixelShaderHandle ps = r.CreatePixelShader(".\\Card\\card.psh");
    // Where either shader is missing, the copy is left out and the function still succeeds.
    if (vs && ps) {
        Matrix4 moved = world;
        // Only the height changes, from 1.0 to -1.8, so the copy stands 2.8 units below the lit
        // one.
        moved.At(3, 1) = -1.8f;
        const Matrix4 all = Matrix4Multiply(Matrix4Multiply(moved, view), projection);
        for (int c = 0; c < 4; ++c) { // the rows of vc are the columns of the row-vector matrix
            const float column[4] = {all.At(0, c), all.At(1, c), all.At(2, c), all.At(3, c)};
            r.SetVertexConstant(c, column);
        }
        const float tint[4] = {0.6f, 1.0f, 0.8f, 1};
        r.SetPixelConstant(0, tint);
        r.SetVertexShader(vs);
        r.SetPixelShader(ps);
        r.DrawIndexedTriangles(0, 18, 6);
        // Unbound before the release below and before the caller goes on to its 2D drawing.
        r.SetVertexShader(nullptr);
        r.SetPixelShader(nullptr);
    }
    r.ReleaseVertexShader(vs);
    r.ReleasePixelShader(ps);
    r.ReleaseVertexDeclaration(decl);
    r.ReleaseVertexBuffer(vb);
    r.ReleaseIndexBuffer(ib);
    return true;
}

} // namespace

bool WriteTestCardFolder(const std::string& folder, int resolution, std::string& error) {
    const std::filesystem::path root(folder);
    const std::string config = "fullscreen 0\r\nverticalsync 0\r\nresolution " + std::to_string(resolution) +
                               "\r\nantialiasing 0\r\nbrightness 1.000000\r\n";
    // These names must match the paths the drawing code loads. Writing stops at the first failure,
    // and files already written stay.
    if (!WriteFile(root / "Config.cfg", config) || !WriteFile(root / "Card" / "picture.tga", Picture()) ||
        !WriteFile(root / "Card" / "card.vsh", kVertexShader) || !WriteFile(root / "Card" / "card.psh", kPixelShader)) {
        error = "cannot write the card's files under " + folder;
        return false;
    }
    return true;
}

bool DrawTestCard(std::string& error) {
    Renderer& r = *g_renderer;
    float width = 0, height = 0;
    r.GetVirtualSize(width, height);

    // A render texture first: orange with a blue square and a label, drawn back later.
    Resource* targetResource = g_resourceManager->CreateNamedResource("CardTarget", ResRenderTexture, false);
    auto* target = static_cast<RenderTexture*>(targetResource);
    if (!target) {
        error = "no render texture";
        return false;
    }
    // Size and format must be in place first, as CreateRenderTarget takes no arguments.
    target->width = target->height = 128;
    target->formatKind = 3;
    if (!target->CreateRenderTarget()) {
        error = "the device refused a 128 x 128 render target";
        g_resourceManager->ReleaseResource(targetResource);
        return false;
    }
    r.BeginFrame();
    // Kept so that the frame's own target can be put back; otherwise the rest of the card would
    // land in the 128 x 128 texture.
    const RenderTargetRef screen = r.GetRenderTarget();
    r.SetRenderTarget(RenderTargetRef{RenderTargetTexture, target->deviceTexture});
    r.SetClearColor(kSwatches[0].r, kSwatches[0].g, kSwatches[0].b, 1);
    r.Clear(ClearAll);
    r.Begin2D();
    r.DrawRect(ScreenRect{8, 8, 56, 56}, kSwatches[1]);
    r.DrawText(64, 8, "RT", kWhite, 1);
    r.End2D();
    r.SetRenderTarget(screen);

    // The screen: slate, then the 3D pyramid.
    r.SetClearColor(kSlate.r, kSlate.g, kSlate.b, 1);
    r.Clear(ClearAll);
    // The result is kept and not acted on yet, so that the releases at the end still run.
    const bool pyramid = DrawPyramid(r, width / height);

    // A state block recorded now and replayed below: it must blend, or the glass panel covers the swatches.
    r.BeginStateBlock();
    r.SetBlending(true);
    r.SetBlendFactors(5, 6);
    StateBlockHandle glass = r.EndStateBlock();

    r.Begin2D();
    r.DrawRect(ScreenRect{16, 16, width - 16, 72}, Color{kSlate.r, kSlate.g, kSlate.b, 0.9f});
    Outline(r, ScreenRect{16, 16, width - 16, 72}, kBorder);
    r.DrawText(28, 24, "Tarnholt render card", kLamp, 1);
    r.DrawText(28, 48, "The quick brown fox jumps over the lazy dog 0123456789 (){}[]", kWhite, 0);

    for (int i = 0; i < 7; ++i) {
        const float x = 24 + 48.0f * static_cast<float>(i);
        r.DrawRect(ScreenRect{x, 96, x + 40, 136}, kSwatches[i]);
    }
    // The frame stands 4 units off the row of swatches, which spans 24 to 352 across and 96 to 136
    // down.
    Outline(r, ScreenRect{20, 92, 24 + 48 * 7 - 4, 140}, kWhite);
    // Blending goes off first, so the panel is see-through only if the replayed block switches it
    // on again.
    r.SetBlending(false);
    r.ApplyStateBlock(glass);
    // Covers the lower half of the swatches, leaving the upper half in plain colours to compare
    // with.
    r.DrawRect(ScreenRect{24, 116, 24 + 48 * 7 - 8, 136}, Color{1, 1, 1, 0.5f});

    for (int i = 0; i < 8; ++i)
        r.DrawLine2D({24.0f + 12 * i, 160}, {120.0f + 12 * i, 240}, kSwatches[i % 7]);

    Resource* picture = g_resourceManager->CreateResource(kPicturePath, ResTexture, true);
    if (picture) r.DrawTexturedRect(ScreenRect{160, 160, 240, 240}, static_cast<Texture*>(picture)->deviceTexture, kWhite);
    r.DrawTexturedRect(ScreenRect{256, 160, 336, 240}, target->deviceTexture, kWhite);
    r.DrawText(24, 256, "lines", kWhite, 0);
    r.DrawText(160, 256, "TGA", kWhite, 0);
    r.DrawText(256, 256, "render texture", kWhite, 0);
    const char* tier = r.GetCaps() ? r.GetCaps()->technique.c_str() : "?";
    r.DrawText(24, height - 32, (std::string("tier ") + tier).c_str(), kWhite, 0);
    r.End2D();

    r.ReleaseStateBlock(glass);
    g_resourceManager->ReleaseResource(picture);
    g_resourceManager->ReleaseResource(targetResource);
    // If both failed, the picture's message wins, as there is room for one reason.
    if (!picture) error = "the TGA picture did not load";
    else if (!pyramid) error = "the device refused the pyramid's buffers";
    return picture && pyramid;
}

} // namespace th
