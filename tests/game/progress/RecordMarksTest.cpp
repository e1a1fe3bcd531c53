// The marks of records set with help: the round trip, what a new record and a replaced map do to them, and
// a table of files the reader refuses with their reason.
#include <gtest/gtest.h>

#include <string>

#include "game/GameTypes.h"
#include "game/progress/RecordMarks.h"

namespace th {
namespace {

TEST(RecordMarksTest, NewRecordsSetAndClearTheirMarkAndTheFileReadsBack) {
    RecordMarks marks;
    EXPECT_TRUE(marks.Set(GameModeNormal, "01 First Turn", true));
    EXPECT_FALSE(marks.Set(GameModeNormal, "01 First Turn", true)); // already marked
    EXPECT_TRUE(marks.Set(GameModeSurvival, "01 First Turn", true));
    EXPECT_TRUE(marks.Set(GameModeNormal, "A name  with spaces", true));
    RecordMarks back;
    std::string error;
    ASSERT_TRUE(ParseRecordMarks(FormatRecordMarks(marks), back, error)) << error;
    EXPECT_EQ(back.helped, marks.helped);
    // A record of the player's own clears the mark of that mode only; a replaced map clears both.
    EXPECT_TRUE(marks.Set(GameModeNormal, "01 First Turn", false));
    EXPECT_FALSE(marks.Helped(GameModeNormal, "01 First Turn"));
    EXPECT_TRUE(marks.Helped(GameModeSurvival, "01 First Turn"));
    EXPECT_TRUE(marks.Forget("01 First Turn"));
    EXPECT_FALSE(marks.Forget("01 First Turn"));
    EXPECT_EQ(marks.helped.size(), 1u);
}

TEST(RecordMarksTest, BrokenFilesAreRefusedWithTheirReason) {
    const std::string header = "tarnholt-helped 1\r\n";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not a file of record marks"},
        {"tarnholt-helped 2\r\n", "not a file of record marks"},
        {header + "normal\r\n", "line 2: bad mission name"},
        {header + "fast 01 First Turn\r\n", "line 2: not normal or survival"},
        {header + "normal ..\\Save\r\n", "line 2: bad mission name"},
        {header + "normal a/b\r\n", "line 2: bad mission name"},
        {header + "survival " + std::string(65, 'x') + "\r\n", "line 2: bad mission name"},
        {header + "normal ok\r\nnormal tab\there\r\n", "line 3: bad mission name"},
        {std::string(kMaxRecordMarksBytes + 1, 'x'), "too large"},
    };
    for (const auto& c : cases) {
        RecordMarks marks;
        marks.Set(GameModeNormal, "kept", true);
        std::string error;
        EXPECT_FALSE(ParseRecordMarks(c.text, marks, error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.reason) << c.text.substr(0, 40);
        EXPECT_TRUE(marks.Helped(GameModeNormal, "kept")) << "a refused file changes nothing";
    }
    // Blank lines and LF line ends are fine.
    RecordMarks marks;
    std::string error;
    ASSERT_TRUE(ParseRecordMarks("tarnholt-helped 1\n\nsurvival 06 Two Starts\n", marks, error)) << error;
    EXPECT_TRUE(marks.Helped(GameModeSurvival, "06 Two Starts"));
}

} // namespace
} // namespace th
