// The player's file of cards read: what it keeps, what it skips, what it refuses.
#include <gtest/gtest.h>

#include "game/progress/SeenCards.h"

namespace th {
namespace {

TEST(SeenCardsTest, KeepsTheCardsReadSkipsLinesThatAreNoCardAndRefusesAnotherFile) {
    const struct {
        const char* text;
        bool ok;
        int skipped;
        const char* error;
        std::set<std::string> cards; // what is read (for a refused file: what was there before)
    } cases[] = {
        {"tarnholt-cards 1\r\nassembly\r\nmission 01 First Turn\r\n", true, 0, "", {"assembly", "mission 01 First Turn"}},
        {"tarnholt-cards 1\n\nunused\n", true, 0, "", {"unused"}},
        {"tarnholt-cards 1\r\ndestroyed\r\nmission \x01\r\nnonsense\r\nunused\r\n",
         false,
         2,
         "line 3: not a card",
         {"destroyed", "unused"}},
        {"tarnholt-cards 2\r\nunused\r\n", false, 0, "not a file of cards read", {"before"}},
        {"", false, 0, "not a file of cards read", {"before"}},
    };
    for (const auto& c : cases) {
        SeenCards seen{{"before"}};
        int skipped = -1;
        std::string error;
        EXPECT_EQ(ParseSeenCards(c.text, seen, skipped, error), c.ok) << c.text;
        EXPECT_EQ(skipped, c.skipped) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(seen.cards, c.cards) << c.text;
    }
    // Written back, only cards: a key that is no card never reaches the file.
    const SeenCards written{{"unused", "mission 02 Long Lanes", "mission \n", "whatever"}};
    EXPECT_EQ(FormatSeenCards(written), "tarnholt-cards 1\r\nmission 02 Long Lanes\r\nunused\r\n");
    SeenCards read;
    int skipped = 0;
    std::string error;
    ASSERT_TRUE(ParseSeenCards(FormatSeenCards(written), read, skipped, error)) << error;
    EXPECT_EQ(read.cards, (std::set<std::string>{"mission 02 Long Lanes", "unused"}));
    EXPECT_FALSE(ParseSeenCards(std::string(kMaxSeenCardsBytes + 1, 'a'), read, skipped, error));
    EXPECT_EQ(error, "too large");
}

} // namespace
} // namespace th
