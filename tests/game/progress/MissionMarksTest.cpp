// The three marks of a mission: what a won run earns, the lines a player reads, the file's round trip and a
// table of files with lines the reader leaves out, or refuses whole, with their reason.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/progress/MissionMarks.h"

namespace th {
namespace {

TEST(MissionMarksTest, AWonRunEarnsWhatItReached) {
    const ParTime clicks{90, 10, "", {GoalKind::Clicks, 20}, {}};
    const ParTime noLoss{90, 10, "", {GoalKind::NoLoss, 0}, {}};
    const ParTime noHints{90, 10, "", {GoalKind::NoHints, 0}, {}};
    const struct {
        const ParTime* par;
        WonRun run;
        unsigned marks;
    } cases[] = {
        {&clicks, {90, 20, 5, 2, false}, kMarkWon | kMarkPar | kMarkGoal}, // par and the click limit are both "at most"
        {&clicks, {91, 21, 0, 0, false}, kMarkWon},
        {&noLoss, {60, 50, 0, 3, false}, kMarkWon | kMarkPar | kMarkGoal},
        {&noLoss, {60, 5, 1, 0, false}, kMarkWon | kMarkPar},
        {&noHints, {120, 5, 0, 1, false}, kMarkWon},
        {&noHints, {120, 5, 9, 0, false}, kMarkWon | kMarkGoal},
        {&clicks, {10, 0, 0, 0, true}, 0u},  // the strategy played: nothing earned
        {nullptr, {10, 0, 0, 0, false}, 0u}, // a mission without a par (a custom one)
    };
    for (const auto& c : cases)
        EXPECT_EQ(EarnMarks(c.par, c.run), c.marks)
            << c.run.seconds << " s, " << c.run.clicks << " clicks, " << c.run.lost << " lost";
}

TEST(MissionMarksTest, MarksAddUpOverRunsAndTheLinesSayWhatIsLeft) {
    MissionMarks marks;
    EXPECT_FALSE(marks.Add("01 First Turn", 0));
    EXPECT_TRUE(marks.Add("01 First Turn", kMarkWon | kMarkGoal));
    EXPECT_FALSE(marks.Add("01 First Turn", kMarkWon)); // a worse run takes nothing away
    EXPECT_TRUE(marks.Add("01 First Turn", kMarkPar));
    EXPECT_EQ(marks.Of("01 First Turn"), static_cast<unsigned>(kAllMarks));
    EXPECT_EQ(marks.Of("02 Long Lanes"), 0u);
    EXPECT_EQ(MarksCell(marks.Of("01 First Turn")), "3/3");
    EXPECT_EQ(MarksCell(kMarkWon), "1/3");

    const ParTime par{90, 10, "", {GoalKind::Clicks, 20}, {}};
    const WonRun run{95, 24, 0, 0, false};
    EXPECT_EQ(MarksLine(par, kMarkWon, 0, run),
              "Marks 1 of 3: won. Not yet: within par 01:30 (01:35 this run), at most 20 clicks (24 this run).");
    EXPECT_EQ(MarksLine(par, kMarkWon, kMarkGoal, run),
              "Marks 2 of 3: won, at most 20 clicks. Not yet: within par 01:30 (01:35 this run).");
    EXPECT_EQ(MarksLine(par, kAllMarks, 0, run), "Marks 3 of 3: won, within par 01:30, at most 20 clicks.");
    const ParTime noLoss{90, 10, "", {GoalKind::NoLoss, 0}, {}};
    EXPECT_EQ(MarksLine(noLoss, kMarkWon | kMarkPar, 0, {80, 5, 2, 0, false}),
              "Marks 2 of 3: won, within par 01:30. Not yet: no part lost (2 lost this run).");
    EXPECT_EQ(MarksGoalsLine(par, kMarkWon), "Marks: win, par 01:30, at most 20 clicks (1 of 3 earned)");
    // A run the strategy played is not measured against the marks it cannot earn.
    EXPECT_EQ(MarksLine(noLoss, 0, kMarkWon | kMarkPar, {80, 5, 0, 0, true}),
              "Marks 2 of 3: won, within par 01:30. Not yet: no part lost. The strategy played this run, so it earns no marks.");
}

TEST(MissionMarksTest, TheFileReadsBackAndLinesThatDoNotReadAreLeftOutWithTheirReason) {
    MissionMarks marks;
    marks.Add("01 First Turn", kAllMarks);
    marks.Add("A name  with spaces", kMarkWon);
    marks.Add("03 Two Turns", kMarkPar | kMarkGoal);
    MissionMarks back;
    std::string error;
    ASSERT_TRUE(ParseMissionMarks(FormatMissionMarks(marks), back, error)) << error;
    EXPECT_EQ(back.earned, marks.earned);
    ASSERT_TRUE(ParseMissionMarks("tarnholt-marks 1\n\n000 Nothing yet\n110 06 Long Haul\n", back, error)) << error;
    EXPECT_EQ(back.earned, (std::map<std::string, unsigned>{{"06 Long Haul", kMarkWon | kMarkPar}}));

    // A line that does not read is left out and named; the others count. Only a file that is not one of
    // marks at all is refused, and then nothing changes.
    const std::string header = "tarnholt-marks 1\r\n";
    using Earned = std::map<std::string, unsigned>;
    const struct {
        std::string text;
        bool read;
        const char* error;
        Earned earned; // when read
    } cases[] = {
        {"", false, "not a file of mission marks", {}},
        {"tarnholt-marks 2\r\n111 A\r\n", false, "not a file of mission marks", {}},
        {std::string(kMaxMissionMarksBytes + 1, 'x'), false, "too large", {}},
        {header + "111\r\n", true, "line 2: bad marks", {}},
        {header + "11 01 First Turn\r\n100 B\r\n", true, "line 2: bad marks", {{"B", kMarkWon}}},
        {header + "110 A\r\n121 01 First Turn\r\n011 C\r\n",
         true,
         "line 3: bad marks",
         {{"A", kMarkWon | kMarkPar}, {"C", kMarkPar | kMarkGoal}}},
        {header + "1111 01 First Turn\r\n", true, "line 2: bad marks", {}},
        {header + "111 ..\\Save\r\n100 A\r\n", true, "line 2: bad mission name", {{"A", kMarkWon}}},
        {header + "111 " + std::string(65, 'x') + "\r\n", true, "line 2: bad mission name", {}},
        {header + "111 A\r\n100 A\r\n", true, "line 3: mission named twice", {{"A", kAllMarks}}},
        {header + "x\r\ny\r\n111 A\r\nz\r\nw\r\nv\r\n",
         true,
         "line 2: bad marks; line 3: bad marks; line 5: bad marks and 2 more lines",
         {{"A", kAllMarks}}},
    };
    for (const auto& c : cases) {
        MissionMarks marks;
        marks.Add("kept", kMarkWon);
        EXPECT_EQ(ParseMissionMarks(c.text, marks, error), c.read) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
        const Earned expected = c.read ? c.earned : Earned{{"kept", kMarkWon}};
        EXPECT_EQ(marks.earned, expected) << c.text.substr(0, 40);
    }
}

} // namespace
} // namespace th
