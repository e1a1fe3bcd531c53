// The OpenGL back end for real, under a (virtual) display: the test card of both tiers against reference
// pictures, one state block recorded and replayed, text metrics and batching, screenshots.
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "RenderFixture.h"
#include "SceneCard.h"
#include "render/PngImage.h"
#include "render/Screenshot.h"
#include "render/gl/RendererGL.h"
#include "support/RunTool.h"

namespace th {
namespace {

using testing::Return;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The share of pixels whose channels differ by more than `tolerance`; 1 when the sizes differ.
double DifferentShare(const RgbaImage& a, const RgbaImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return 1;
    size_t different = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > tolerance) {
                ++different;
                break;
            }
    return static_cast<double>(different) / static_cast<double>(a.pixels.size() / 4);
}

struct CardCase {
    const char* card;
    const char* tier;
};

// Draws a card with rtest and returns the picture (and its file, for a failure message).
RgbaImage DrawCard(const TempDir& dir, const CardCase& c, std::string& file) {
    file = dir.Path() + "/" + c.card + "_" + c.tier + ".png";
    const ToolResult run = RunTool(RTEST_PATH, std::string("--card ") + c.card + " --tier " + c.tier + " --out " + file);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("tier ") + c.tier), std::string::npos) << "not the tier asked for: " << run.output;
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(DecodePng(ReadBytes(file), image, error)) << error;
    // A picture of the screen is opaque, whatever blending left in the back buffer's alpha.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) {
            ADD_FAILURE() << file << ": pixel " << i / 4 << " has alpha " << int(image.pixels[i]);
            break;
        }
    return image;
}

class TestCardTest : public testing::TestWithParam<CardCase> {};

TEST_P(TestCardTest, MatchesItsReferencePicture) {
    TempDir dir;
    const CardCase& c = GetParam();
    std::string file;
    const RgbaImage drawn = DrawCard(dir, c, file);
    RgbaImage reference;
    std::string error;
    const std::string name = std::string(c.card == std::string("basic") ? "card_" : "scene_") + c.tier + ".png";
    ASSERT_TRUE(DecodePng(ReadBytes(std::string(REFERENCE_DIR) + "/" + name), reference, error))
        << error << " (scripts/render-references makes the reference pictures)";
    // Small differences in rasterising are allowed; a missing glyph row, a wrong colour, a flipped picture
    // or a lost shadow changes far more than this.
    EXPECT_LT(DifferentShare(drawn, reference, 32), 0.004) << "see " << file;
    if (HasFailure()) std::filesystem::copy_file(file, "/tmp/failed_" + name, std::filesystem::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Cards, TestCardTest,
                         testing::Values(CardCase{"basic", "fixed"}, CardCase{"basic", "tech20"}, CardCase{"scene", "fixed"},
                                         CardCase{"scene", "tech20"}),
                         [](const testing::TestParamInfo<CardCase>& info) {
                             return std::string(info.param.card) + "_" + info.param.tier;
                         });

class SceneCardTest : public testing::TestWithParam<const char*> {};

// The scene in each tier: the face towards the light is brighter than the face turned away, and the floor
// in the crate's shadow darker than the lit floor.
TEST_P(SceneCardTest, LightFacesAndShadowsShow) {
    TempDir dir;
    std::string file;
    const RgbaImage image = DrawCard(dir, CardCase{"scene", GetParam()}, file);
    ASSERT_EQ(image.width, 640);
    std::map<std::string, float> brightness;
    for (const SceneProbe& p : SceneCardProbes(image.width, image.height)) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        ASSERT_TRUE(x >= 2 && y >= 2 && x < image.width - 2 && y < image.height - 2) << p.name;
        float sum = 0; // the mean luminance of a 5 x 5 patch, so texture detail does not decide
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint8_t* px = &image.pixels[(static_cast<size_t>(y + dy) * image.width + x + dx) * 4];
                sum += 0.299f * px[0] + 0.587f * px[1] + 0.114f * px[2];
            }
        brightness[p.name] = sum / 25;
    }
    EXPECT_GT(brightness["lit face"], brightness["dark face"] * 1.3f) << "see " << file;
    EXPECT_GT(brightness["lit floor"], brightness["shadow"] * 1.5f) << "see " << file;
}

INSTANTIATE_TEST_SUITE_P(Tiers, SceneCardTest, testing::Values("fixed", "tech20"));

class RendererGLTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(fs.Mount());
        ASSERT_TRUE(gl.Init());
        window = SDL_CreateWindow("test", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ON_CALL(fakes.system, GetWindowHandle()).WillByDefault(Return(window));
        ASSERT_TRUE(gl.CreateDevice());
    }
    void TearDown() override {
        gl.DestroyDevice();
        if (window) SDL_DestroyWindow(window);
    }

    RendererGL gl;
    SDL_Window* window = nullptr;
    ScopedGlobal<Renderer> glSlot{g_renderer, &gl};
};

TEST(SoftwareRasterizerTest, MesaCpuRasterisersAreKnownByName) {
    for (const char* device : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "swrast"})
        EXPECT_TRUE(IsSoftwareRasterizer(device)) << device;
    for (const char* device : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "AMD Radeon RX 6600 (radeonsi, navi23)", ""})
        EXPECT_FALSE(IsSoftwareRasterizer(device)) << device;
}

TEST_F(RendererGLTest, AStateBlockRecordsWithoutApplyingAndReplaysOnApply) {
    gl.SetBlending(false);
    gl.SetCullMode(2);
    gl.BeginStateBlock();
    gl.SetBlending(true);
    gl.SetCullMode(1);
    gl.SetDepthTest(false);
    StateBlockHandle block = gl.EndStateBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    gl.ApplyStateBlock(block);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    gl.ReleaseStateBlock(block);
}

TEST_F(RendererGLTest, TextIsMeasuredByItsGlyphsAndDrawnInOneBatch) {
    ASSERT_TRUE(gl.CreateFont("Tahoma", true, false));
    float sum = 0, w = 0, h = 0;
    for (const char* c = "Tarnholt"; *c; ++c) {
        gl.GetCharWidth(*c, w, 1);
        sum += w;
    }
    gl.MeasureText("Tarnholt", -1, w, h, 1);
    EXPECT_FLOAT_EQ(w, sum);
    EXPECT_FLOAT_EQ(h, 20.0f * 480 / 600); // the large font at 600 pixels: 20-pixel lines
    gl.BeginFrame();
    gl.Begin2D();
    gl.DrawText(10, 10, std::string(120, 'x').c_str(), Color{1, 1, 1, 1}, 0);
    gl.DrawText(10, 40, "more", Color{1, 1, 1, 1}, 0); // the same atlas: the same batch
    gl.End2D();
    EXPECT_EQ(gl.GetDrawCalls(), 1);
    // The glyphs are on the picture: white pixels where the text stands.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(gl.ReadBackBuffer(rgba, width, height));
    int lit = 0;
    for (int y = 12; y < 24; ++y)
        for (int x = 12; x < 200; ++x)
            lit += rgba[(static_cast<size_t>(y) * width + x) * 4] > 200;
    EXPECT_GT(lit, 100);
}

TEST_F(RendererGLTest, ScreenshotsGoToTheNextFreeNumber) {
    dir.Write("Screenshots/0007.png", "old");
    ASSERT_TRUE(fs.Rescan());
    gl.BeginFrame();
    gl.SetClearColor(0, 0.5f, 1, 0.25f); // what blending leaves in alpha never reaches the picture
    gl.Clear(ClearAll);
    std::string path;
    ASSERT_TRUE(SaveScreenshot(path));
    EXPECT_EQ(path, ".\\Screenshots\\0008.png");
    RgbaImage shot;
    std::string error;
    ASSERT_TRUE(DecodePng(ReadBytes(dir.Path() + "/Screenshots/0008.png"), shot, error)) << error;
    EXPECT_EQ(shot.width, 800);
    EXPECT_NEAR(shot.pixels[2], 255, 1); // blue
    EXPECT_NEAR(shot.pixels[1], 127, 2);
    for (size_t i = 3; i < shot.pixels.size(); i += 4)
        ASSERT_EQ(shot.pixels[i], 255) << "pixel " << i / 4;
}

// The grey level a pass of `brightness` gives a pixel of `level` (the gamma ramp's curve).
int Brightened(int level, float brightness) { return static_cast<int>(std::pow(level / 255.0, 1.0 / brightness) * 255.0 + 0.5); }

TEST_F(RendererGLTest, BrightnessWorksWhereTheDisplayHasNoGammaRamp) {
    gl.GetVideoSettings()->brightness = 2;
    gl.ApplyBrightness();
    // Whether this display takes the ramp or not, the pass brightens the frame by the ramp's curve (the
    // display's ramp never shows in a read-back).
    gl.BeginFrame();
    gl.SetClearColor(64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1);
    gl.Clear(ClearAll);
    gl.DrawBrightnessPass();
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(gl.ReadBackBuffer(rgba, width, height));
    EXPECT_NEAR(rgba[(300 * static_cast<size_t>(width) + 400) * 4], Brightened(64, 2), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Brightness 1 needs no pass.
    gl.GetVideoSettings()->brightness = 1;
    gl.ApplyBrightness();
    EXPECT_FALSE(gl.UsesBrightnessPass());
    gl.EndFrame();
}

TEST_F(RendererGLTest, AnOlderErrorDoesNotFailTheNextCreation) {
    glEnable(0x7FFF); // GL_INVALID_ENUM, left for whoever asks next
    TextureHandle texture = gl.CreateTexture(4, 4, false, 2, 0, nullptr);
    EXPECT_NE(texture, nullptr);
    gl.ReleaseTexture(texture);
    glEnable(0x7FFF);
    EXPECT_TRUE(gl.CreateFont("Tahoma", false, false));
}

// The scene's anisotropic filter stays with the scene: a picture the interface draws after it is sampled
// without anisotropy (on a software rasteriser that path cost the interface most of its frame).
TEST_F(RendererGLTest, TheInterfaceDrawsWithoutTheScenesAnisotropy) {
    if (gl.GetCaps()->maxAnisotropy < 2) GTEST_SKIP() << "no anisotropic filtering on this device";
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    TextureHandle texture = gl.CreateTexture(2, 2, true, 2, 0, white);
    ASSERT_NE(texture, nullptr);
    auto anisotropy = [&] {
        GLfloat value = 0;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        return value;
    };
    gl.BeginFrame();
    gl.SetTexture(0, texture);
    gl.SetTextureFilter(0, 3, 3, 3);
    gl.SetMaxAnisotropy(0, 8);
    EXPECT_EQ(anisotropy(), 8.0f);
    gl.Begin2D();
    gl.DrawTexturedRect(ScreenRect{0, 0, 64, 64}, texture, Color{1, 1, 1, 1});
    gl.End2D();
    EXPECT_EQ(anisotropy(), 1.0f);
    gl.EndFrame();
    gl.ReleaseTexture(texture);
}

TEST_F(RendererGLTest, AResetAppliesTheAntialiasingSettingAndWritesBackWhatItCannot) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    VideoSettings& video = *gl.GetVideoSettings();
    const struct {
        bool fullscreen;
        int asked, samples, kept;
    } cases[] = {{true, 4, most >= 4 ? 4 : 0, most >= 4 ? 4 : 0},
                 {true, 2, most >= 2 ? 2 : 0, most >= 2 ? 2 : 0},
                 {true, 8, most >= 8 ? 8 : 0, most >= 8 ? 8 : 0},
                 {true, 6, 0, 0},  // not a count the options offer
                 {false, 4, 0, 4}, // windows are drawn without samples; the choice is kept for full screen
                 {true, 0, 0, 0}};
    for (const auto& c : cases) {
        video.fullscreen = c.fullscreen;
        video.antialiasing = c.asked;
        gl.OnDeviceLost();
        gl.ResetDevice();
        EXPECT_EQ(gl.GetSampleCount(), c.samples) << c.asked;
        EXPECT_EQ(video.antialiasing, c.kept) << c.asked;
    }
    video.fullscreen = false;
}

TEST_F(RendererGLTest, CopiesOutOfAMultisampledBackBufferAreStretchedAndFlipped) {
    VideoSettings& video = *gl.GetVideoSettings();
    video.fullscreen = true; // only the renderer's own flag: the window stays as it is
    video.antialiasing = 4;
    gl.OnDeviceLost();
    gl.ResetDevice();
    if (gl.GetSampleCount() == 0) GTEST_SKIP() << "this device has no 4-sample framebuffers";
    TextureHandle target = gl.CreateTexture(128, 64, false, 2, 1, nullptr);
    ASSERT_NE(target, nullptr);
    gl.BeginFrame();
    // The top half red, the bottom half blue: a copy that is not flipped shows blue on top.
    gl.SetClearColor(0, 0, 1, 1);
    gl.Clear(ClearAll);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 300, 800, 300);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ClearGlErrors();
    gl.CopyRenderTarget(target, nullptr, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<uint8_t> texels(128 * 64 * 4);
    glBindTexture(GL_TEXTURE_2D, target->id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Texture rows are top-down: row 0 is the top of the screen.
    EXPECT_GT(texels[(5 * 128 + 64) * 4 + 0], 200) << "the top should be red";
    EXPECT_GT(texels[(58 * 128 + 64) * 4 + 2], 200) << "the bottom should be blue";
    // The back buffer reads back resolved, the same way up.
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(gl.ReadBackBuffer(rgba, width, height));
    EXPECT_GT(rgba[(10 * static_cast<size_t>(width) + 400) * 4 + 0], 200);
    EXPECT_GT(rgba[(590 * static_cast<size_t>(width) + 400) * 4 + 2], 200);
    gl.ReleaseTexture(target);
    gl.EndFrame();
}

// The grey a stage gives: diffuse 0.5 (alpha 0.5) and the factor 0.5 through one texture stage drawn over
// the screen.
int StageGrey(RendererGL& gl, int colorOp) {
    const uint8_t white[4] = {255, 255, 255, 255};
    TextureHandle texture = gl.CreateTexture(1, 1, false, 2, 0, white);
    gl.SetTexture(0, texture);
    TextureStageBlend blend;
    blend.colorOp = colorOp;
    blend.colorArg1 = 0; // diffuse
    blend.colorArg2 = 3; // factor
    blend.alphaOp = 2;
    blend.alphaArg1 = 0;
    blend.alphaArg2 = -1;
    blend.factor = static_cast<float>(0xFF808080u);
    gl.SetTextureStage(0, blend);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glEnd();
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    gl.ReadBackBuffer(rgba, width, height);
    gl.SetTexture(0, nullptr);
    gl.ReleaseTexture(texture);
    return rgba.empty() ? -1 : rgba[(static_cast<size_t>(height / 2) * width + width / 2) * 4];
}

TEST_F(RendererGLTest, TextureStagesAddSmoothlyAndModulateByAlpha) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "GL_ATI_texture_env_combine3"))
        GTEST_SKIP() << "the combiners cannot multiply and add in one stage here";
    gl.BeginFrame();
    const struct {
        int op;
        int grey;
    } cases[] = {{7, 255},  // Add: 0.5 + 0.5
                 {11, 191}, // AddSmooth: 0.5 + 0.5 - 0.25
                 {18, 191}, // ModulateAlpha_AddColor: 0.5 + 0.5 (diffuse alpha) x 0.5
                 {4, 64}};  // Modulate
    for (const auto& c : cases)
        EXPECT_NEAR(StageGrey(gl, c.op), c.grey, 3) << c.op;
    gl.EndFrame();
}

} // namespace
} // namespace th
