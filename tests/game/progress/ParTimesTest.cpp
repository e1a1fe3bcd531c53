// The par times file: its round trip, and a table of broken files each refused with its line and reason.
#include <gtest/gtest.h>

#include <string>

#include "game/progress/ParTimes.h"

namespace th {
namespace {

// Text is parsed into a table of missions and a table is formatted back into text; the tests judge
// the resulting table, the returned flag and the exact error message. Formatting and then parsing
// must give an equal table, which shows that writer and reader agree. Lines are counted from 1,
// comments included, and the first fault refuses the whole text. Notes, goals and cards attach to
// a mission by name, so its par line has to come before them.
TEST(ParTimesTest, RoundTripSkipsCommentsAndBlankLines) {
    // Between them the entries use every goal kind tested here and no goal at all. The note and
    // the card text both contain a bar, which must survive: only the leading bars separate fields.
    const ParTable table{{"01 First Turn", {59, 12, "Click the turn point | see where it goes.", {GoalKind::Clicks, 20}, {}}},
                         {"02 Long Lanes", {80, 11, "", {GoalKind::NoLoss, 0}, {"Ring", "Parts go round | until wanted."}}},
                         {"03 Two Turns", {90, 10, "", {GoalKind::NoHints, 0}, {}}},
                         {"12 Grand Factory", {216, 16, "", {}, {}}}};
    ParTable back;
    std::string error;
    ASSERT_TRUE(ParseParTimes(FormatParTimes(table), back, error)) << error;
    EXPECT_EQ(back, table);
    // `back` still holds four missions here, so the next check also shows that parsing replaces
    // the table instead of adding to it. The name is the rest of the line with its double space
    // kept, and a car count of 0 is accepted although a time of 0 is not.
    ASSERT_TRUE(ParseParTimes("# made by the build\n\npar 5 0 A  B\n", back, error)) << error;
    EXPECT_EQ(back, (ParTable{{"A  B", {5, 0, "", {}, {}}}}));
}

// Most cases hold valid lines up to a single fault, so the message can only come from the rule
// under test. The oversized text is made of '#' and would otherwise pass as a comment, so size
// alone refuses it, and its message names no line.
TEST(ParTimesTest, BrokenFilesAreRefusedWithTheirLine) {
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"par 59 12\r\n", "line 1: bad mission name"},
        {"# ok\r\npar x 12 A\r\n", "line 2: bad time"},
        {"par 0 12 A\r\n", "line 1: bad time"},
        {"par 59 -1 A\r\n", "line 1: bad car count"},
        {"par 59 99999999999 A\r\n", "line 1: bad car count"},
        {"time 59 12 A\r\n", "line 1: not a par line"},
        {"par 59 12 A\\B\r\n", "line 1: bad mission name"},
        {"par 59 12 A\r\npar 60 12 A\r\n", "line 2: mission named twice"},
        {std::string(kMaxParBytes + 1, '#'), "too large"},
        {"note A|new\r\n", "line 1: a note for a mission with no par line"},
        {"par 59 12 A\r\nnote A new\r\n", "line 2: a note needs NAME|TEXT"},
        {"par 59 12 A\r\nnote A|\r\n", "line 2: bad note"},
        {"par 59 12 A\r\nnote A|" + std::string(kMaxNoteLength + 1, 'x') + "\r\n", "line 2: bad note"},
        {"par 59 12 A\r\nnote A|a\tb\r\n", "line 2: bad note"},
        {"par 59 12 A\r\nnote A|one\r\nnote A|two\r\n", "line 3: mission noted twice"},
        {"par 59 12 A|B\r\n", "line 1: bad mission name"},
        {"goal A|nolost\r\n", "line 1: a goal for a mission with no par line"},
        {"par 59 12 A\r\ngoal A nolost\r\n", "line 2: a goal needs NAME|GOAL"},
        {"par 59 12 A\r\ngoal A|\r\n", "line 2: bad goal"},
        {"par 59 12 A\r\ngoal A|clicks\r\n", "line 2: bad goal"},
        {"par 59 12 A\r\ngoal A|clicks 10001\r\n", "line 2: bad goal"},
        {"par 59 12 A\r\ngoal A|clicks 5 more\r\n", "line 2: bad goal"},
        {"par 59 12 A\r\ngoal A|fast\r\n", "line 2: bad goal"},
        {"par 59 12 A\r\ngoal A|nolost\r\ngoal A|nohints\r\n", "line 3: mission given two goals"},
        {"card A|Ring|Round.\r\n", "line 1: a card for a mission with no par line"},
        {"par 59 12 A\r\ncard A|Ring\r\n", "line 2: a card needs NAME|PICTURE|TEXT"},
        {"par 59 12 A\r\ncard A||Round.\r\n", "line 2: bad card picture"},
        {"par 59 12 A\r\ncard A|..\\Save|Round.\r\n", "line 2: bad card picture"},
        {"par 59 12 A\r\ncard A|" + std::string(kMaxCardPictureLength + 1, 'x') + "|Round.\r\n", "line 2: bad card picture"},
        {"par 59 12 A\r\ncard A|Ring|\r\n", "line 2: bad card text"},
        {"par 59 12 A\r\ncard A|Ring|" + std::string(kMaxCardLength + 1, 'x') + "\r\n", "line 2: bad card text"},
        {"par 59 12 A\r\ncard A|Ring|a\x01\r\n", "line 2: bad card text"},
        {"par 59 12 A\r\ncard A|Ring|One.\r\ncard A|Ring|Two.\r\n", "line 3: mission given two cards"},
    };
    for (const auto& c : cases) {
        // The table starts with an entry so that a refusal has something to clear; an empty one
        // would pass the last check even if the reader never touched it.
        ParTable table{{"kept?", {1, 1, "", {}, {}}}};
        std::string error;
        // The text is cut to 40 characters in failure messages because some cases are very long.
        EXPECT_FALSE(ParseParTimes(c.text, table, error)) << c.text.substr(0, 40);
        EXPECT_EQ(error, c.reason) << c.text.substr(0, 40);
        EXPECT_TRUE(table.empty()) << "a refused file gives no par times";
    }
}

TEST(ParTimesTest, GoalsAreDescribedForPlayers) {
    EXPECT_EQ(DescribeMissionGoal({GoalKind::Clicks, 20}), "At most 20 clicks");
    // A limit of 1 takes the singular, "click".
    EXPECT_EQ(DescribeMissionGoal({GoalKind::Clicks, 1}), "At most 1 click");
    EXPECT_EQ(DescribeMissionGoal({GoalKind::NoLoss, 0}), "No part lost");
    EXPECT_EQ(DescribeMissionGoal({GoalKind::NoHints, 0}), "No hints");
    // A default goal sets no task, and its description is empty text.
    EXPECT_EQ(DescribeMissionGoal({}), "");
}

} // namespace
} // namespace th
