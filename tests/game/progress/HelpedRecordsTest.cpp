// The records set with help: the round trip, what a new record and a replaced map do to them, and
// a table of files with lines the reader leaves out, or refuses whole, with their reason.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "game/GameTypes.h"
#include "game/progress/HelpedRecords.h"

namespace th {
namespace {

TEST(HelpedRecordsTest, NewRecordsSetAndClearTheirHelpAndTheFileReadsBack) {
    HelpedRecords helped;
    EXPECT_TRUE(helped.Set(GameModeNormal, "01 First Turn", true));
    EXPECT_FALSE(helped.Set(GameModeNormal, "01 First Turn", true)); // already helped
    EXPECT_TRUE(helped.Set(GameModeSurvival, "01 First Turn", true));
    EXPECT_TRUE(helped.Set(GameModeNormal, "A name  with spaces", true));
    HelpedRecords back;
    std::string error;
    ASSERT_TRUE(ParseHelpedRecords(FormatHelpedRecords(helped), back, error)) << error;
    EXPECT_EQ(back.helped, helped.helped);
    // A record of the player's own clears the help of that mode only; a replaced map clears both.
    EXPECT_TRUE(helped.Set(GameModeNormal, "01 First Turn", false));
    EXPECT_FALSE(helped.Helped(GameModeNormal, "01 First Turn"));
    EXPECT_TRUE(helped.Helped(GameModeSurvival, "01 First Turn"));
    EXPECT_TRUE(helped.Forget("01 First Turn"));
    EXPECT_FALSE(helped.Forget("01 First Turn"));
    EXPECT_EQ(helped.helped.size(), 1u);
}

// A line that does not read is left out and named; the others count. Only a file that is not one of helped
// records at all is refused, and then nothing changes.
TEST(HelpedRecordsTest, LinesThatDoNotReadAreLeftOutWithTheirReason) {
    const std::string header = "tarnholt-helped 1\r\n";
    using Helped = std::set<std::pair<int, std::string>>;
    const struct {
        std::string text;
        bool read;
        const char* error;
        Helped helped; // when read
    } cases[] = {
        {"", false, "not a file of record marks", {}},
        {"tarnholt-helped 2\r\nnormal A\r\n", false, "not a file of record marks", {}},
        {std::string(kMaxHelpedRecordsBytes + 1, 'x'), false, "too large", {}},
        {header + "normal\r\n", true, "line 2: bad mission name", {}},
        {header + "fast 01 First Turn\r\nsurvival B\r\n", true, "line 2: not normal or survival", {{GameModeSurvival, "B"}}},
        {header + "normal ..\\Save\r\n", true, "line 2: bad mission name", {}},
        {header + "normal a/b\r\n", true, "line 2: bad mission name", {}},
        {header + "survival " + std::string(65, 'x') + "\r\n", true, "line 2: bad mission name", {}},
        {header + "normal ok\r\nnormal tab\there\r\nnormal fine\r\n",
         true,
         "line 3: bad mission name",
         {{GameModeNormal, "ok"}, {GameModeNormal, "fine"}}},
        // Blank lines and LF line ends are fine.
        {"tarnholt-helped 1\n\nsurvival 06 Two Starts\n", true, "", {{GameModeSurvival, "06 Two Starts"}}},
    };
    for (const auto& c : cases) {
        HelpedRecords helped;
        helped.Set(GameModeNormal, "kept", true);
        std::string error;
        EXPECT_EQ(ParseHelpedRecords(c.text, helped, error), c.read) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
        const Helped expected = c.read ? c.helped : Helped{{GameModeNormal, "kept"}};
        EXPECT_EQ(helped.helped, expected) << c.text.substr(0, 40);
    }
}

} // namespace
} // namespace th
