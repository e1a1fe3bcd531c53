// The parts a run lost, as the Lose window and the top bar put them.
#include <gtest/gtest.h>

#include "game/session/run/LossTally.h"

namespace th {
namespace {

// Each row checks the exact sentence, so a change to wording, order, singular and plural forms or
// the cut-off fails here.
TEST(LossTallyTest, NamesTheLargestLossesFirstInAPlayersWords) {
    struct Loss {
        int item, node, count;
    };
    // A description names three losses and sums the rest. In the row with five, 5 armor, 2 misc
    // crates and 1 motor are named, while the misc crate at the body machine and the red car
    // become "2 more elsewhere".
    const struct {
        std::vector<Loss> losses;
        const char* said;
    } cases[] = {
        {{}, ""},
        {{{ItemArmor, KindEngine, 3}, {ItemCrucible, KindAssembly, 2}},
         "3 armor destroyed at the engine machine (armor belongs in the body machine); 2 crucibles lost at the "
         "assembly (crucibles belong in the engine machine)"},
        // An assembly has no use for a raw part, and keeps one of each of the kinds it takes.
        {{{ItemCrucible, KindAssembly, 1}, {ItemCarBody, KindEnd, 4}},
         "4 car bodies lost at the exit (car bodies belong in the assembly); 1 crucible lost at the assembly "
         "(crucibles belong in the engine machine)"},
        {{{ItemMotor, KindAssembly, 2}, {ItemMisc, KindAssembly, 1}, {ItemCar, KindEnd, 1}},
         "2 motors lost at the assembly (it held one already each time); 1 grey car lost at the exit (grey cars belong "
         "in the colour machine); 1 misc crate lost at the assembly (it held one already)"},
        {{{ItemMisc, KindBody, 1},
          {ItemMotor, KindColor, 1},
          {ItemRedCar, KindAssembly, 1},
          {ItemMisc, KindEnd, 2},
          {ItemArmor, KindTurn, 5}},
         "5 armor lost on the line; 2 misc crates lost at the exit (misc crates belong in the assembly); 1 motor "
         "destroyed at the colour machine (motors belong in the assembly); 2 more elsewhere"},
        {{{ItemRedCar, KindAssembly, 1}}, "1 red car lost at the assembly (red cars belong at the exit)"},
        {{{-1, KindEngine, 1}, {kItemKindCount, KindEngine, 1}, {ItemArmor, -1, 1}, {ItemArmor, KindAssembly + 1, 1}}, ""},
    };
    for (const auto& c : cases) {
        LossTally tally;
        int total = 0;
        for (const Loss& l : c.losses)
            for (int i = 0; i < l.count; ++i)
                tally.Add(l.item, l.node);
        // Only pairs the tally kept count towards the expected total. The last row's items and
        // nodes are out of range, so Count gives 0 and the total stays 0; the five-loss row
        // expects 1 + 1 + 1 + 2 + 5 = 10, unnamed losses included.
        for (const Loss& l : c.losses)
            total += tally.Count(l.item, l.node) > 0 ? l.count : 0;
        EXPECT_EQ(tally.Describe(), c.said);
        EXPECT_EQ(tally.Total(), total) << c.said;
        tally.Clear();
        EXPECT_EQ(tally.Total(), 0);
        EXPECT_EQ(tally.Describe(), "");
    }
}

TEST(LossTallyTest, TheLoseLineSaysWhatWasMissingAndWhy) {
    LossTally tally;
    // No losses give an empty text, not "0 parts lost".
    EXPECT_EQ(LostPartsLine(0), "");
    EXPECT_EQ(LostPartsLine(1), "1 part lost");
    EXPECT_EQ(LostPartsLine(12), "12 parts lost");
    // The shortfall is the target less the cars built, 3 - 2 = 1. An empty tally puts the blame on
    // the route's speed.
    EXPECT_EQ(LoseSummary(tally, 2, 3), "1 red car short (2 of 3). Nothing was lost on the way: the route was too slow.");
    // A single loss replaces the slow-route reason, so the empty-tally check has to come first.
    tally.Add(ItemCrucible, KindBody);
    EXPECT_EQ(LoseSummary(tally, 0, 4),
              "4 red cars short (0 of 4). 1 crucible destroyed at the body machine (crucibles belong in the engine machine).");
}

} // namespace
} // namespace th
