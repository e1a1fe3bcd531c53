// assetgen's generators: deterministic output, sounds the game's own reader takes (effects short and at
// about -6 dBFS, the music a minute long, quieter, and seamless), interface textures from descriptions, and
// description errors that name their file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PostEffects.h"
#include "Sounds.h"
#include "UiTextures.h"
#include "sound/WavReader.h"

namespace th {
namespace {

using namespace assetgen;

std::vector<int16_t> Samples(const WavData& wav) {
    std::vector<int16_t> s(wav.samples.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(wav.samples[2 * i] | wav.samples[2 * i + 1] << 8);
    return s;
}

double PeakDb(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return 20 * std::log10(peak / 32768.0);
}

TEST(AssetgenTest, SoundsAreDeterministicReadableAndLevelled) {
    const auto files = SoundFiles();
    EXPECT_EQ(files, SoundFiles()); // the same bytes every time
    ASSERT_EQ(files.size(), 7u);
    for (const auto& [name, bytes] : files) {
        WavData wav;
        std::string error;
        ASSERT_TRUE(ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, wav, error)) << name << ": " << error;
        EXPECT_EQ(wav.channels, 1) << name;
        EXPECT_EQ(wav.bitsPerSample, 16) << name;
        EXPECT_EQ(wav.sampleRate, kSoundRate) << name;
        const std::vector<int16_t> s = Samples(wav);
        const double seconds = static_cast<double>(s.size()) / kSoundRate;
        if (name == "BGM.wav") {
            EXPECT_GE(seconds, 60.0);
            EXPECT_LT(PeakDb(s), -8.0); // under the effects
            // The seam: the last sample joins the first no harder than neighbouring samples usually do.
            std::vector<int> jumps;
            for (size_t i = 1; i < s.size(); ++i) jumps.push_back(std::abs(s[i] - s[i - 1]));
            std::nth_element(jumps.begin(), jumps.begin() + static_cast<std::ptrdiff_t>(jumps.size() * 99 / 100), jumps.end());
            EXPECT_LE(std::abs(s.front() - s.back()), jumps[jumps.size() * 99 / 100]);
        } else {
            EXPECT_LT(seconds, 1.0) << name;
            EXPECT_NEAR(PeakDb(s), -6.0, 0.2) << name;
            EXPECT_LT(std::abs(static_cast<int>(s.front())), 400) << name << " starts softly";
            EXPECT_LT(std::abs(static_cast<int>(s.back())), 400) << name << " ends without a click";
        }
    }
}

TEST(AssetgenTest, TexturesComeFromDescriptionsAndBadLinesAreNamed) {
    std::vector<TextureRecipe> recipes;
    std::string error;
    ASSERT_TRUE(ReadTextureDescriptions("# a comment\nPanel.tga 8 4 panel #1E2530E6 #3C4656\n\nTick.tga 16 16 tick #00000000 #F0E442\n",
                                 "textures.txt", recipes, error))
        << error;
    ASSERT_EQ(recipes.size(), 2u);
    const std::vector<Rgba> panel = DrawTexture(recipes[0]);
    ASSERT_EQ(panel.size(), 32u);
    EXPECT_EQ(panel[0].r, 0x3C);   // the border
    EXPECT_EQ(panel[9].r, 0x1E);   // the inside
    EXPECT_EQ(panel[9].a, 0xE6);
    const std::string tga = EncodeTga(8, 4, panel);
    EXPECT_EQ(tga.size(), 18u + 8 * 4 * 4);
    EXPECT_EQ(tga, EncodeTga(8, 4, DrawTexture(recipes[0])));
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {{"A.tga 8 8 panel\n", "textures.txt:1: expected"},
               {"\nA.tga 0 8 flat #FFFFFF\n", "textures.txt:2: each side"},
               {"A.tga 8 8 wobbly #FFFFFF\n", "unknown style"},
               {"A.tga 8 8 flat #FFFFF\n", "not a colour"},
               {"../A.tga 8 8 flat #FFFFFF\n", "not a plain .tga file name"},
               {"A.tga x 8 flat #FFFFFF\n", "two whole numbers"}};
    for (const auto& c : bad) {
        recipes.clear();
        EXPECT_FALSE(ReadTextureDescriptions(c.text, "textures.txt", recipes, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AssetgenTest, TheGlowChainListsABlockForEveryEffectQuality) {
    const auto files = GlowChainFiles();
    auto list = std::find_if(files.begin(), files.end(), [](const auto& f) { return f.first == "PostProcess.txt"; });
    ASSERT_NE(list, files.end());
    for (const char* block : {"quality 0\n", "quality 1\n", "quality 2\n"})
        EXPECT_NE(list->second.find(block), std::string::npos) << block;
}

} // namespace
} // namespace th
