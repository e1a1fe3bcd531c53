// thview on the hand-made test model under a (virtual) display, in both tiers: the glow chain brightens
// the lamp's surroundings, a clip moves the piston's bone, a started emitter draws smoke and "Stop" ends it;
// and a shipped model lights alike with its one-pass and two-pass materials; each machine wears its accent and
// a shadowed floor keeps most of its light.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "render/PngImage.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

class ThviewTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_EQ(RunTool(THVIEW_PATH, "--make-test-model " + dir.Path() + "/game").status, 0); }
    // A picture of the test model, or of `model` under `root`.
    RgbaImage Shot(const std::string& args, const char* name, const std::string& root = {},
                   const char* model = ".\\\\Entity\\\\Machine.mdl") {
        const std::string out = dir.Path() + "/" + name + ".png";
        const ToolResult run = RunTool(THVIEW_PATH, "--root " + (root.empty() ? dir.Path() + "/game" : root) + " " + model +
                                                        " --tier " + GetParam() + " --out " + out + " " + args);
        EXPECT_EQ(run.status, 0) << run.output;
        std::ifstream in(out, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(DecodePng(bytes, image, error)) << error;
        return image;
    }
    // Mean brightness of a rectangle of the 800 x 600 picture.
    static float Mean(const RgbaImage& image, int x0, int y0, int x1, int y1) {
        if (image.width != 800) return -1;
        float sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * 800 + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0f;
            }
        return sum / static_cast<float>((x1 - x0) * (y1 - y0));
    }
    TempDir dir;
};

TEST_P(ThviewTest, GlowClipAndSmoke) {
    const RgbaImage glow = Shot("--quality 1", "glow");
    const RgbaImage plain = Shot("--quality 0", "plain");
    // Just left of the lamp (which stands at about x 315-372, y 200-258): a halo with the glow chain.
    EXPECT_GT(Mean(glow, 305, 210, 314, 250), Mean(plain, 305, 210, 314, 250) + 4);

    const RgbaImage rest = Shot("--quality 1 --clip start --time 40", "rest");
    const RgbaImage sunk = Shot("--quality 1 --clip start --time 500", "sunk");
    // The piston's top (about y 175-200 over x 430-515) goes down into the machine halfway through the clip.
    EXPECT_GT(Mean(rest, 440, 180, 505, 200), Mean(sunk, 440, 180, 505, 200) + 20);

    const RgbaImage smoke = Shot("--quality 1 --time 1600 --emitter smoke1", "smoke");
    const RgbaImage stopped = Shot("--quality 1 --time 1600 --emitter smoke1 --emitter Stop", "stopped");
    // Above the chimney: puffs while the emitter runs, the bare background once it is stopped.
    EXPECT_GT(Mean(smoke, 380, 60, 440, 120), Mean(stopped, 380, 60, 440, 120) + 3);
    EXPECT_NEAR(Mean(stopped, 380, 60, 440, 120), Mean(plain, 380, 60, 440, 120), 1);
}

// The shipped materials light in one pass without shadows and in two with them (ambient, then the sun where
// no volume lies): away from the model and its shadow the floor and the model's lit top come out alike.
TEST_P(ThviewTest, ShippedMaterialsLightAlikeInOnePassAndInTwo) {
    const char* engine = ".\\\\Entity\\\\Engine\\\\Engine.mdl";
    const RgbaImage onePass = Shot("--quality 1 --shadows 0", "shipped0", GAME_DIR, engine);
    const RgbaImage twoPasses = Shot("--quality 1 --shadows 1", "shipped1", GAME_DIR, engine);
    for (const auto& r : {std::array<int, 4>{20, 540, 120, 590}, std::array<int, 4>{600, 500, 780, 590},
                          std::array<int, 4>{380, 280, 420, 320}}) {
        EXPECT_GT(Mean(onePass, r[0], r[1], r[2], r[3]), 20) << r[0] << "," << r[1]; // lit, not the ambient alone
        EXPECT_NEAR(Mean(onePass, r[0], r[1], r[2], r[3]), Mean(twoPasses, r[0], r[1], r[2], r[3]), 1.5) << r[0] << "," << r[1];
    }
}

// A shadow is shade, not a hole: where the engine machine's shadow falls on the floor (right of the machine),
// the floor keeps at least 40 % of the light it has without shadows.
TEST_P(ThviewTest, ShadowedFloorKeepsMostOfItsLight) {
    const char* engine = ".\\\\Entity\\\\Engine\\\\Engine.mdl";
    const RgbaImage lit = Shot("--quality 1 --shadows 0", "unshadowed", GAME_DIR, engine);
    const RgbaImage shaded = Shot("--quality 1 --shadows 1", "shadowed", GAME_DIR, engine);
    ASSERT_EQ(lit.width, 800);
    ASSERT_EQ(shaded.width, 800);
    std::vector<float> ratios;
    for (int y = 330; y < 450; ++y)
        for (int x = 580; x < 700; ++x) {
            const size_t i = (static_cast<size_t>(y) * 800 + x) * 4;
            const float a = (lit.pixels[i] + lit.pixels[i + 1] + lit.pixels[i + 2]) / 3.0f;
            const float b = (shaded.pixels[i] + shaded.pixels[i + 1] + shaded.pixels[i + 2]) / 3.0f;
            if (a > 20 && b < a * 0.85f) ratios.push_back(b / a);
        }
    ASSERT_GT(ratios.size(), 2000u) << "no shadow on the floor right of the machine";
    std::sort(ratios.begin(), ratios.end());
    EXPECT_GE(ratios[ratios.size() / 20], 0.4f) << "the darkest twentieth of the shadow";
}

// A working machine says so from the opening view's distance: the engine machine's lamp halo, on while it
// works, brightens a patch of the picture (the first, 18-unit halo lit about half as much).
TEST_P(ThviewTest, AWorkingMachinesLampReadsFromAfar) {
    const char* engine = ".\\\\Entity\\\\Engine\\\\Engine.mdl";
    const RgbaImage idle = Shot("--quality 1 --time 300", "idle", GAME_DIR, engine);
    const RgbaImage working = Shot("--quality 1 --time 300 --emitter lamp", "working", GAME_DIR, engine);
    ASSERT_EQ(idle.pixels.size(), working.pixels.size());
    int brighter = 0;
    for (size_t i = 0; i + 3 < idle.pixels.size(); i += 4) {
        const int a = idle.pixels[i] + idle.pixels[i + 1] + idle.pixels[i + 2];
        const int b = working.pixels[i] + working.pixels[i + 1] + working.pixels[i + 2];
        brighter += b - a > 75;
    }
    EXPECT_GT(brighter, 1000) << "pixels the lamp brightens";
}

// Each machine reads by its colour from play distance: a clear share of its picture is its palette accent
// (hue within 14 degrees, saturated), not a band on a grey box.
TEST_P(ThviewTest, EveryMachineWearsItsAccentOnRoofAndWalls) {
    const struct {
        const char* model;
        float hue;                                                    // the palette accent's hue, degrees
    } machines[] = {{".\\\\Entity\\\\Engine\\\\Engine.mdl", 41},      // orange #E69F00
                    {".\\\\Entity\\\\Body\\\\Body.mdl", 202},         // blue #0072B2
                    {".\\\\Entity\\\\Color\\\\Color.mdl", 326},       // purple #CC79A7
                    {".\\\\Entity\\\\Assembly\\\\Assembly.mdl", 164}, // green #009E73
                    {".\\\\Entity\\\\End\\\\End.mdl", 202}};          // sky #56B4E9
    for (const auto& m : machines) {
        const RgbaImage shot = Shot("--quality 0", "accent", GAME_DIR, m.model);
        ASSERT_EQ(shot.width, 800);
        int accent = 0;
        for (size_t i = 0; i + 3 < shot.pixels.size(); i += 4) {
            const float r = shot.pixels[i] / 255.0f, g = shot.pixels[i + 1] / 255.0f, b = shot.pixels[i + 2] / 255.0f;
            const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), chroma = hi - lo;
            if (hi < 0.2f || chroma / hi < 0.35f) continue; // dark or grey
            float hue = hi == r   ? 60 * std::fmod((g - b) / chroma + 6, 6.0f)
                        : hi == g ? 60 * ((b - r) / chroma + 2)
                                  : 60 * ((r - g) / chroma + 4);
            const float off = std::fabs(hue - m.hue);
            accent += std::min(off, 360 - off) <= 14;
        }
        // The model fills about a fifth of the 800 x 600 picture; its accent at least a quarter of that.
        EXPECT_GT(accent, 800 * 600 / 20) << m.model << ": " << accent << " accent pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, ThviewTest, testing::Values("fixed", "tech20"));

} // namespace
} // namespace th
