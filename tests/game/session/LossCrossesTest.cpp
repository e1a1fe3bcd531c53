// The crosses over lost parts: each lives for its time and then goes, and the newest replaces the oldest when all
// are in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/session/LossCrosses.h"
#include "game/session/SessionFakes.h"
#include "render/ViewRecord.h"

namespace th {
namespace {

TEST(LossCrossesTest, CrossesFadeAfterTheirTimeAndTheNewestReplacesTheOldest) {
    LossCrosses crosses;
    float x = 0, z = 0;
    EXPECT_FALSE(crosses.Newest(x, z));
    crosses.Add(10, 20, 1000);
    crosses.Add(30, 40, 2000);
    EXPECT_EQ(crosses.Live(2000), 2);
    EXPECT_EQ(crosses.Live(1000 + LossCrosses::kLifeMs), 1); // the first has gone
    EXPECT_EQ(crosses.Live(2000 + LossCrosses::kLifeMs), 0);
    ASSERT_TRUE(crosses.Newest(x, z));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(z, 40);
    for (int i = 0; i < LossCrosses::kMost + 3; ++i)
        crosses.Add(static_cast<float>(i), 0, 5000);
    EXPECT_EQ(crosses.Live(5000), LossCrosses::kMost);
    ASSERT_TRUE(crosses.Newest(x, z));
    EXPECT_EQ(x, LossCrosses::kMost + 2);
    crosses.Clear();
    EXPECT_EQ(crosses.Live(5000), 0);
}

// The cross reads on whatever it stands over: on each machine's accent, the start and end, the floor and the
// belts, some of its strokes (at full strength) differ from the ground by a contrast of at least 3 to 1. A
// vermillion cross alone is lost on the orange engine machine.
TEST(LossCrossesTest, TheCrossReadsOnEveryMachineAndOnTheFloor) {
    auto luminance = [](const Color& c) {
        auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    auto contrast = [&](const Color& a, const Color& b) {
        const float la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
    };
    auto hex = [](unsigned h) {
        return Color{static_cast<float>((h >> 16) & 0xFF) / 255.0f, static_cast<float>((h >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(h & 0xFF) / 255.0f, 1};
    };
    SessionRenderer renderer;
    LossCrosses crosses;
    crosses.Add(0, 0, 1000);
    crosses.Draw(renderer, ViewRecord{}, 1000);
    ASSERT_FALSE(renderer.lines3D.empty());
    for (const auto& line : renderer.lines3D)
        EXPECT_FALSE(line.depthTest) << "over the machine below it";
    struct Ground {
        const char* name;
        unsigned colour;
    };
    for (const Ground g : {Ground{"engine", 0xE69F00}, Ground{"body", 0x0072B2}, Ground{"colour", 0xCC79A7},
                           Ground{"assembly", 0x009E73}, Ground{"start", 0xD8DEE5}, Ground{"end", 0x56B4E9},
                           Ground{"floor", 0x3A3F47}, Ground{"belt", 0x2B2F35}, Ground{"steel", 0x8A939E}}) {
        float best = 0;
        for (const auto& line : renderer.lines3D)
            best = std::max(best, contrast(line.color, hex(g.colour)));
        EXPECT_GE(best, 3.0f) << "on the " << g.name;
    }
}

} // namespace
} // namespace th
