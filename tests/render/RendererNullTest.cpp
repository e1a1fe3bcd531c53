// The renderer's shared rules on the recording back end: the video settings handed on, the
// resolution table, brightness, the device-lost protocol's order, the projection, and text metrics.
#include <cmath>
#include <limits>

#include "RenderFixture.h"
#include "render/FontAtlas.h"
#include "render/RendererCommon.h"

namespace th {
namespace {

using testing::_;

// Exercises the renderer's device-independent behaviour by changing settings or status, running
// one renderer step and reading back the result through getters, recorded calls or mocked
// subsystems. Fixture tests that need a running renderer call Start() first, and the resolution
// and font checks then build on its 800 x 600 screen. Colour packing and glyph coverage are free
// functions, so their tests are table-driven and need no fixture.
class RendererNullTest : public RenderFixture {};

TEST_F(RendererNullTest, ConfigKeysAndScreen) {
    Start();
    const VideoSettings& s = *renderer.GetVideoSettings();
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.verticalSync);
    EXPECT_EQ(s.antialiasing, 4);
    EXPECT_FLOAT_EQ(s.brightness, 1.5f);
    int w = 0, h = 0;
    renderer.GetResolution(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    float vw = 0, vh = 0;
    renderer.GetVirtualSize(vw, vh);
    EXPECT_FLOAT_EQ(vw, 640);
    EXPECT_FLOAT_EQ(vh, 480);
    renderer.SetResolution(16);
    renderer.GetResolution(w, h);
    EXPECT_EQ(w, 1920);
    renderer.SetResolution(17); // past the table: the size stays
    renderer.GetResolution(w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(renderer.QueryDefaultReal(), 0.0f);
}

TEST_F(RendererNullTest, BrightnessIsClampedAndTheRampNeverFalls) {
    Start();
    // The limits are 0.6 and 3: 0 is raised, 5 is lowered, and 1 and 2.2 pass through unchanged.
    const struct { float in, out; } cases[] = {{0, 0.6f}, {1, 1}, {5, 3}, {2.2f, 2.2f}};
    for (const auto& c : cases) {
        renderer.GetVideoSettings()->brightness = c.in;
        // The clamped value is written back into the settings, so the field set above is the one
        // checked below.
        renderer.ApplyBrightness();
        EXPECT_FLOAT_EQ(renderer.GetVideoSettings()->brightness, c.out);
        const uint16_t* ramp = renderer.GammaRamp();
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(ramp[i], ramp[i - 1]) << c.in;
        if (c.out == 1) {
            EXPECT_EQ(ramp[200], 200 * 257); // the identity ramp in the display's 16-bit steps
        }
        if (c.out == 3) {
            // 255 * 257 is 65535, the largest 16-bit value. At triple brightness the curve has to
            // saturate there; wrapping round would also break the rising order checked above.
            EXPECT_EQ(ramp[255], 255 * 257);
        }
    }
}

TEST(PackColorTest, ChannelsOutsideZeroToOneAreClamped) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 * 255 is 127.5 and is cut to 127, not rounded to 128. Infinities and NaN are listed
    // because converting a float that doesn't fit the integer type is undefined in C++, so
    // limiting has to come before the conversion.
    const struct {
        float value;
        uint32_t channel;
    } cases[] = {{0.5f, 127}, {1, 255}, {0, 0}, {1e10f, 255}, {-1e10f, 0}, {inf, 255}, {-inf, 0}, {nan, 0}, {1.2f, 255}};
    // All four channels get the same value, so the result doesn't depend on their order: 127 *
    // 0x01010101 is 0x7F7F7F7F.
    for (const auto& c : cases)
        EXPECT_EQ(PackColor(Color{c.value, c.value, c.value, c.value}), c.channel * 0x01010101u) << c.value;
}

TEST_F(RendererNullTest, DeviceLossRunsTheProtocolInOrder) {
    Start();
    // While this object lives, the expectations below must be met in the order written, so they
    // are all set before the restart triggers them.
    testing::InSequence order;
    EXPECT_CALL(fakes.game, ReleaseItemModels());
    EXPECT_CALL(fakes.sceneManager, OnDeviceLost());
    EXPECT_CALL(fakes.uiManager, OnDeviceLost());
    EXPECT_CALL(fakes.uiManager, OnDeviceRestore());
    EXPECT_CALL(fakes.uiManager, UpdateLayout());
    EXPECT_CALL(fakes.sceneManager, OnDeviceRestore());
    EXPECT_CALL(fakes.game, LoadItemModels());
    renderer.SetDeviceStatus(DeviceResettable);
    EXPECT_EQ(renderer.CheckDevice(), DeviceResettable);
    renderer.RestartDevice();
    EXPECT_EQ(renderer.CheckDevice(), DeviceUsable);
}

TEST_F(RendererNullTest, ProjectionPutsTheFarPlaneAtInfinity) {
    Matrix4 m;
    // With a 90 degree angle the vertical scale is 1 / tan(45°) = 1, and the aspect of 2 halves
    // the horizontal one to 0.5.
    renderer.BuildProjectionMatrix(m, 3.14159265f / 2, 2.0f, 10.0f);
    EXPECT_NEAR(m.At(0, 0), 0.5f, 1e-6);
    EXPECT_NEAR(m.At(1, 1), 1.0f, 1e-6);
    // For a point at distance d in front of the camera these terms give z = d - 10 and w = d, so
    // depth is 1 - 10 / d: 0 at the near plane, nearing 1 without a far limit.
    EXPECT_EQ(m.At(2, 2), -1);
    EXPECT_EQ(m.At(2, 3), -1);
    EXPECT_EQ(m.At(3, 2), -10);
    EXPECT_EQ(m.At(3, 3), 0);
    EXPECT_EQ(m.At(0, 1), 0);
}

// In the mono rows the leftmost pixel is the highest bit: column 9 is the second bit of a row's
// second byte, hence 0x40 in byte 3.
TEST(GlyphCoverageTest, EveryPixelModeIsReadInsideItsRows) {
    // Two rows of ten pixels in each mode; only the pixel at row 1 (the bottom), column 9 is covered.
    const uint8_t mono[] = {0x00, 0x00, 0x00, 0x40}; // pitch 2: ten bits a row
    uint8_t grayBottomUp[20] = {};                   // negative pitch: the bottom row is stored first
    // Read top-down, this byte would belong to row 0, and the check at row 0, column 9 would see
    // 200.
    grayBottomUp[9] = 200;
    uint8_t bgra[2 * 10 * 4] = {};
    // Alpha is the fourth byte of each pixel, so this is byte 79, the last of the 80.
    bgra[(10 + 9) * 4 + 3] = 180;
    bgra[(10 + 8) * 4 + 0] = 255; // colour without alpha covers nothing
    const struct {
        GlyphBitmap bitmap;
        uint8_t covered;
    } cases[] = {{{mono, 2, 10, 2, GlyphPixelMode::Mono}, 255},
                 {{grayBottomUp, 2, 10, -10, GlyphPixelMode::Gray}, 200},
                 {{bgra, 2, 10, 40, GlyphPixelMode::Bgra}, 180},
                 {{mono, 2, 10, 2, GlyphPixelMode::Other}, 0}};
    for (const auto& c : cases) {
        const int mode = static_cast<int>(c.bitmap.mode);
        EXPECT_EQ(GlyphCoverage(c.bitmap, 1, 9), c.covered) << mode;
        EXPECT_EQ(GlyphCoverage(c.bitmap, 0, 9), 0) << mode;
        EXPECT_EQ(GlyphCoverage(c.bitmap, 1, 8), 0) << mode;
        EXPECT_EQ(GlyphCoverage(c.bitmap, 2, 0), 0) << mode; // outside the bitmap nothing is read
        EXPECT_EQ(GlyphCoverage(c.bitmap, 0, 10), 0) << mode;
    }
}

TEST_F(RendererNullTest, FontAtlasSizesFollowTheScreenHeight) {
    const struct {
        // At 1080 lines the text is 1080 / 40 = 27 and the large font 1080 / 30 = 36; 15 and 20
        // keep the same ratios for 600 lines.
        int resolution, small, smallAtlas, large, largeAtlas;
    } cases[] = {{1, 15, 256, 20, 256}, {16, 27, 512, 36, 512}};
    Start();
    for (const auto& c : cases) {
        renderer.SetResolution(c.resolution);
        // Atlas pointers are fetched again after each restart and font creation, not kept across
        // them.
        renderer.RestartDevice();
        ASSERT_TRUE(renderer.CreateFont("Tahoma", true, false));
        ASSERT_NE(renderer.GetFontAtlas(0), nullptr);
        EXPECT_EQ(renderer.GetFontAtlas(0)->size, c.smallAtlas);
        EXPECT_EQ(renderer.GetFontAtlas(1)->size, c.largeAtlas);
        EXPECT_FLOAT_EQ(renderer.GetFontAtlas(0)->LineHeight(), static_cast<float>(c.small));
        EXPECT_FLOAT_EQ(renderer.GetFontAtlas(1)->LineHeight(), static_cast<float>(c.large));
        ASSERT_NE(renderer.GetFontAtlas(2), nullptr); // the title's, over twice the text's
        EXPECT_GT(renderer.GetFontAtlas(2)->LineHeight(), 2.0f * static_cast<float>(c.small));
    }
}

TEST_F(RendererNullTest, TextMeasuresLinesAndSkipsWhatItCannotDraw) {
    Start();
    ASSERT_TRUE(renderer.CreateFont("Tahoma", true, false));
    // Atlas heights are in screen pixels while measuring answers in the 480-high virtual space: 15
    // * 480 / 600 = 12.
    const float line = renderer.GetFontAtlas(0)->LineHeight() * 480.0f / 600.0f;
    float w = 0, h = 0;
    renderer.MeasureText("", -1, w, h, 0);
    EXPECT_EQ(w, 0);
    EXPECT_FLOAT_EQ(h, line);
    // Each newline opens another line even with nothing after it, so two make three lines.
    renderer.MeasureText("\n\n", -1, w, h, 0);
    EXPECT_FLOAT_EQ(h, 3 * line);
    float abc = 0, ab = 0, a = 0;
    renderer.MeasureText("abc", -1, abc, h, 0);
    renderer.MeasureText("abcdef", 3, ab, h, 0);
    EXPECT_FLOAT_EQ(ab, abc);
    renderer.MeasureText("a\x01\x7F\xC3", -1, a, h, 0); // control and non-ASCII characters are skipped
    float aw = 0;
    renderer.GetCharWidth('a', aw, 0);
    EXPECT_FLOAT_EQ(a, aw);
    EXPECT_GT(aw, 0);
    // The width is that of the widest line, not the sum or the last one measured.
    renderer.MeasureText("ab\nabc", -1, w, h, 0);
    EXPECT_FLOAT_EQ(w, abc);
    // Blanks advance without drawing.
    renderer.ClearCalls();
    renderer.DrawText(0, 0, "   ", colors::kWhite, 0);
    // The text after the last space of the latest recorded call is its closing count. The draw
    // must still be recorded, since back() needs a non-empty list.
    EXPECT_EQ(renderer.Calls().back().substr(renderer.Calls().back().rfind(' ')), " 0");
}

} // namespace
} // namespace th
