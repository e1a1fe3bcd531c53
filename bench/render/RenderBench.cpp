// Screen drawing through the engine against a bare OpenGL loop, side by side in one run on one context:
// per frame 5,000 textured quads in 50 texture switches plus 2,000 glyphs of text. The bare loop draws the
// same vertices from ready client arrays with no engine layer in between. Prints both frame times (median
// of the measured frames, glFinish included) and their ratio. Needs a display (scripts/bench uses xvfb-run).
#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ConfigHandOff.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "fs/FileSystem.h"
#include "render/gl/RendererGL.h"

namespace {

using Clock = std::chrono::steady_clock;

// The totals follow from these: 50 x 100 = 5,000 quads and 2,000 / 100 = 20 lines of text. kGlyphs
// must stay a multiple of kGlyphsPerLine, since the line loops divide in integers.
constexpr int kTextures = 50, kQuadsPerTexture = 100, kGlyphs = 2000, kGlyphsPerLine = 100;
constexpr int kWarmup = 10, kFrames = 60;

struct Quad {
    float x0, y0, x1, y1;
};

// Quads spread over the screen (virtual units), the same every run.
std::vector<Quad> Layout(float width, float height) {
    std::vector<Quad> quads;
    unsigned seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The shift drops the
    // lowest eight bits, which repeat with short periods in such generators, and the mask leaves 0
    // to 65535.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
    for (int i = 0; i < kTextures * kQuadsPerTexture; ++i) {
        // Width and height must both exceed 16, or the modulus would not be a positive number.
        // With a width of 800, x runs from 0 to 783 and the right edge reaches 795 at most, so no
        // quad is cut off.
        const float x = static_cast<float>(next() % static_cast<unsigned>(width - 16));
        const float y = static_cast<float>(next() % static_cast<unsigned>(height - 16));
        quads.push_back({x, y, x + 12, y + 12});
    }
    return quads;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; for 60
// values the result is v[30], the upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    setenv("TARNHOLT_UNATTENDED", "1", 1);
    // mkdtemp writes the chosen name into this array and returns a pointer to it, so the array
    // must be writable and outlive folder.
    char pattern[] = "/tmp/rbench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return 1;
    // Vertical sync is off, since waiting for the display would hide the difference between the
    // two loops.
    std::ofstream(std::string(folder) + "/Config.cfg")
        << "fullscreen 0\r\nverticalsync 0\r\nresolution 2\r\nantialiasing 0\r\nbrightness 1.000000\r\n";

    th::CEngine engine;
    th::CSystem system;
    th::FileSystem fileSystem(folder);
    th::RendererGL renderer;
    th::g_engine = &engine;
    th::g_system = &system;
    th::g_fileSystem = &fileSystem;
    th::g_renderer = &renderer;
    std::string settingsError;
    // The steps run in this order and stop at the first that fails: files, settings, renderer,
    // window system, device, font. The OpenGL calls further down need the context this leaves
    // behind.
    if (!fileSystem.Mount() || !th::HandOnConfig(fileSystem, &renderer, nullptr, nullptr, settingsError) || !renderer.Init() ||
        !system.Init() || !renderer.CreateDevice() || !renderer.CreateFont("Tahoma", true, false)) {
        std::fprintf(stderr, "render bench: no OpenGL window (run it under xvfb-run without a display)\n");
        return 1;
    }
    float width = 0, height = 0;
    renderer.GetVirtualSize(width, height);
    const th::ScreenScale& scale = renderer.GetScreenScale();

    std::vector<th::TextureHandle> textures;
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (int t = 0; t < kTextures; ++t) {
        // The offset t * 31 makes each texture's pattern different: texture 0 starts with byte 0,
        // texture 1 with 31, texture 2 with 62.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(t) * 31);
        textures.push_back(renderer.CreateTexture(64, 64, false, 3, 0, pixels.data()));
    }
    const std::vector<Quad> quads = Layout(width, height);
    const std::string line(kGlyphsPerLine, 'W');
    const th::Color white{1, 1, 1, 1};

    // --- the engine ---------------------------------------------------------------------------------
    auto engineFrame = [&] {
        renderer.BeginFrame();
        renderer.Clear(th::ClearAll);
        renderer.Begin2D();
        for (int t = 0; t < kTextures; ++t)
            for (int q = 0; q < kQuadsPerTexture; ++q) {
                const Quad& r = quads[static_cast<size_t>(t * kQuadsPerTexture + q)];
                renderer.DrawTexturedRect(th::ScreenRect{r.x0, r.y0, r.x1, r.y1}, textures[static_cast<size_t>(t)], white);
            }
        for (int l = 0; l < kGlyphs / kGlyphsPerLine; ++l)
            renderer.DrawText(4, 4 + 12.0f * static_cast<float>(l), line.c_str(), white, 0);
        renderer.End2D();
        glFinish();
        renderer.EndFrame();
    };

    // --- the bare loop: the same vertices, prepared once ---------------------------------------------
    std::vector<float> quadPositions, quadUvs, glyphPositions, glyphUvs;
    std::vector<uint32_t> quadColours, glyphColours;
    auto push = [](std::vector<float>& p, std::vector<float>& uv, float x0, float y0, float x1, float y1, float u0, float v0,
                   float u1, float v1) {
        // Two triangles, six vertices in all: bottom left, bottom right, top left, then top right,
        // top left, bottom right, with y growing downwards. coords lists the corners in the same
        // order and must change with it.
        const float positions[12] = {x0, y1, x1, y1, x0, y0, x1, y0, x0, y0, x1, y1};
        const float coords[12] = {u0, v1, u1, v1, u0, v0, u1, v0, u0, v0, u1, v1};
        p.insert(p.end(), positions, positions + 12);
        uv.insert(uv.end(), coords, coords + 12);
    };
    // The rectangles are in virtual units and the bare projection is in pixels, so the engine's
    // scale is applied here once. The glyph quads below go in as LayoutText hands them over.
    for (const Quad& r : quads)
        push(quadPositions, quadUvs, r.x0 * scale.scaleX, r.y0 * scale.scaleY, r.x1 * scale.scaleX, r.y1 * scale.scaleY, 0, 0, 1,
             1);
    quadColours.assign(quadPositions.size() / 2, 0xFFFFFFFFu);
    for (int l = 0; l < kGlyphs / kGlyphsPerLine; ++l)
        renderer.LayoutText(4, 4 + 12.0f * static_cast<float>(l), line.c_str(), 0, [&](const th::GlyphQuad& g) {
            push(glyphPositions, glyphUvs, g.x0, g.y0, g.x1, g.y1, g.uv.left, g.uv.top, g.uv.right, g.uv.bottom);
        });
    glyphColours.assign(glyphPositions.size() / 2, 0xFFFFFFFFu);
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(system.GetWindowHandle()), &drawableW, &drawableH);
    int backW = 0, backH = 0;
    renderer.GetResolution(backW, backH);
    GLuint glyphTexture = 0;
    glGenTextures(1, &glyphTexture);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    // A uniform atlas will do: the quads keep the engine's texture coordinates, so the sampling
    // work remains and only the letter shapes are lost.
    std::vector<uint16_t> atlas(256 * 256, 0xF0FF);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA4, 256, 256, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::vector<GLuint> bareTextures(kTextures);
    for (int t = 0; t < kTextures; ++t) {
        glGenTextures(1, &bareTextures[static_cast<size_t>(t)]);
        glBindTexture(GL_TEXTURE_2D, bareTextures[static_cast<size_t>(t)]);
        // pixels still holds the last pattern from the loop above, so the bare textures look
        // alike, but they are separate objects and binding each one is still a switch.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    SDL_Window* window = static_cast<SDL_Window*>(system.GetWindowHandle());
    auto bareFrame = [&] {
        // The state the loop depends on is set anew in each frame, because the engine's frames run
        // on the same context and leave their own state behind.
        glViewport(0, 0, drawableW, drawableH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The half-unit shift puts whole coordinates on pixel centres: x = -0.5 is the left edge,
        // x = 0 the middle of the first pixel. Giving the larger value as the bottom makes y grow
        // downwards.
        glOrtho(-0.5, backW - 0.5, backH - 0.5, -0.5, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        const GLsizei perTexture = kQuadsPerTexture * 6;
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, bareTextures[static_cast<size_t>(t)]);
            glVertexPointer(2, GL_FLOAT, 0, quadPositions.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, quadColours.data());
            glTexCoordPointer(2, GL_FLOAT, 0, quadUvs.data());
            // All batches share the same arrays and differ in their first vertex: 600 vertices a
            // texture, so texture 3 starts at 1800.
            glDrawArrays(GL_TRIANGLES, t * perTexture, perTexture);
        }
        glBindTexture(GL_TEXTURE_2D, glyphTexture);
        glVertexPointer(2, GL_FLOAT, 0, glyphPositions.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, glyphColours.data());
        glTexCoordPointer(2, GL_FLOAT, 0, glyphUvs.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(glyphPositions.size() / 2));
        glFinish();
        SDL_GL_SwapWindow(window);
    };

    auto measure = [](auto&& frame) {
        for (int i = 0; i < kWarmup; ++i)
            frame();
        std::vector<double> times;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = Clock::now();
            frame();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return Median(times);
    };
    // Alternated twice so that neither side profits from running second.
    const double engine1 = measure(engineFrame), bare1 = measure(bareFrame);
    const double bare2 = measure(bareFrame), engine2 = measure(engineFrame);
    // The smaller of the two medians counts for each side. The engine's frames ran last, so
    // GetDrawCalls below is read straight after one.
    const double engineMs = std::min(engine1, engine2), bareMs = std::min(bare1, bare2);
    std::printf("screen drawing on %s at %dx%d: %d textured quads in %d texture switches + %d glyphs a frame\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), backW, backH, kTextures * kQuadsPerTexture, kTextures,
                kGlyphs);
    std::printf("  engine %.2f ms a frame (%d draw calls)   bare OpenGL %.2f ms a frame   ratio engine/bare %.2f\n", engineMs,
                renderer.GetDrawCalls(), bareMs, engineMs / bareMs);
    // The textures go before the device, whose context their release needs.
    for (th::TextureHandle t : textures)
        renderer.ReleaseTexture(t);
    renderer.DestroyDevice();
    std::filesystem::remove_all(folder);
    return 0;
}
