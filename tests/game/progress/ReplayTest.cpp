// Replay files: the text round trip, and a table of damaged files each refused with its reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameTypes.h"
#include "game/progress/Replay.h"

namespace th {
namespace {

// Every field differs from zero, so a field lost on the way through the file shows up in a
// comparison. The seed is above 2147483647, so it needs an unsigned read, and the first two clicks
// share time 10, which is allowed: only a smaller time is refused.
Replay Sample() {
    Replay r;
    r.mission = "06 Two Starts";
    r.mapHash = 0x89abcdefu;
    r.mode = GameModeSurvival;
    r.seed = 4000000000u;
    r.seconds = 81;
    r.cars = 4;
    r.hints = 2;
    r.autoplay = true;
    r.clicks = {{10, -112.5f, -137.5f}, {10, 12.5f, 37.5f}, {15010, -387.5f, 387.5f}};
    return r;
}

// A hand-made body with a correct checksum line (the file's own CRC-32), so only the fault under test is wrong.
std::string Resealed(const std::string& body) {
    // Bit by bit, starting from all ones and inverted when printed. 0u - (crc & 1u) is all ones
    // when the low bit is set and 0 otherwise, so the polynomial is mixed in without a branch.
    uint32_t crc = 0xFFFFFFFFu;
    // Unsigned, since a plain char of 0x80 or more could be negative and would then change the
    // upper 24 bits too.
    for (unsigned char c : body) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char end[32];
    std::snprintf(end, sizeof end, "end %08x\r\n", ~crc);
    return body + end;
}

TEST(ReplayTest, RoundTripAndPath) {
    const Replay r = Sample();
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(FormatReplay(r), back, error)) << error;
    EXPECT_EQ(back, r);
    // Normal adds nothing to the name and survival adds .survival, so one mission's two replays
    // don't overwrite each other.
    EXPECT_EQ(ReplayPath("06 Two Starts", GameModeNormal), ".\\Replay\\06 Two Starts.rpl");
    EXPECT_EQ(ReplayPath("06 Two Starts", GameModeSurvival), ".\\Replay\\06 Two Starts.survival.rpl");
}

// Clicks anywhere on the grid read back exactly as they were written, and the name is the rest of its line.
TEST(ReplayTest, EveryCoordinateAndNameReadsBackExactly) {
    Replay r = Sample();
    r.mission = "A  name with spaces";
    r.clicks.clear();
    // The time is the list's size before the push, so it runs 0, 1, 2 and never goes backwards.
    // Fixed decimals would turn 1e-30f into 0. With -v, both 400 and -400 are covered, the values
    // just inside the 400.5 refused below.
    for (const float v : {123.4567f, 0.00001f, -0.00001f, 399.99998f, -387.5f, 1e-30f, 0.1f, -400.0f})
        r.clicks.push_back({static_cast<int>(r.clicks.size()), v, -v});
    Replay back;
    std::string error;
    ASSERT_TRUE(ParseReplay(FormatReplay(r), back, error)) << error << "\n" << FormatReplay(r);
    EXPECT_EQ(back, r);
    // A line with spaces before its word still names the mission after it.
    const std::string body =
        "tarnholt-replay 2\r\n  mission Far Away\r\nmap 0000abcd\r\nmode normal\r\nseed 1\r\nresult 1 1\r\nhints 0\r\nautoplay 0\r\n";
    ASSERT_TRUE(ParseReplay(Resealed(body), back, error)) << error;
    EXPECT_EQ(back.mission, "Far Away");
}

TEST(ReplayTest, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = FormatReplay(Sample());
    // Cut at the last "end ", which leaves the body without its checksum line.
    const std::string body = good.substr(0, good.rfind("end "));
    const std::string header =
        "tarnholt-replay 2\r\nmission m\r\nmap 0000abcd\r\nmode normal\r\nseed 1\r\nresult 1 1\r\nhints 0\r\nautoplay 0\r\n";
    // The expected reasons also fix the order of the checks: unsealed oversized text reports its
    // size, not a missing end line, and a lone version line reports its version, not missing
    // headers.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "cut short: no end line"},
        {"cut short", good.substr(0, good.size() / 2), "cut short: no end line"},
        {"one byte changed",
         [&] {
             // Flips one bit and keeps the length and the end line, so only the checksum can tell.
             std::string t = good;
             t[30] ^= 1;
             return t;
         }(),
         "damaged: checksum"},
        {"checksum not hex", body + "end zzzzzzzz\r\n", "damaged: checksum"},
        {"not a replay", Resealed("something else 1\r\n"), "not a replay"},
        {"newer version", Resealed("tarnholt-replay 3\r\n"), "made by a newer version"},
        {"older version", Resealed("tarnholt-replay 1\r\n"), "made by an older version of the game, which did not note its map"},
        {"header missing", Resealed("tarnholt-replay 2\r\nmission m\r\n"), "a header line is missing"},
        {"no map checksum", Resealed("tarnholt-replay 2\r\nmission m\r\nmode normal\r\nseed 1\r\nresult 1 1\r\nhints 0\r\n"),
         "a header line is missing"},
        {"bad map checksum", Resealed(header + "map 12\r\n"), "line 9: bad map checksum"},
        {"time backwards", Resealed(header + "click 20 0 0\r\nclick 10 0 0\r\n"), "line 10: time goes backwards"},
        {"off the grid", Resealed(header + "click 20 400.5 0\r\n"), "line 9: bad click"},
        {"not a number", Resealed(header + "click 20 nan 0\r\n"), "line 9: bad click"},
        {"negative time", Resealed(header + "click -5 0 0\r\n"), "line 9: bad click"},
        {"a path in the name", Resealed("tarnholt-replay 2\r\nmission ..\\x\r\n"), "line 2: bad mission name"},
        {"unknown line", Resealed(header + "teleport 1\r\n"), "line 9: unknown line"},
        {"twice", Resealed(header + "seed 2\r\n"), "line 9: bad seed"},
        {"autoplay twice", Resealed(header + "autoplay 1\r\n"), "line 9: bad autoplay mark"},
        {"too large", std::string(kMaxReplayBytes + 1, 'x'), "too large"},
    };
    for (const Case& c : cases) {
        Replay r = Sample();
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, r, error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
        EXPECT_EQ(r, Sample()) << c.what << ": a refused file changes nothing";
    }
}

} // namespace
} // namespace th
