// The help panels and the rule cards through the whole session: when each comes, that it holds the
// factory, and that it comes once.
#include <gtest/gtest.h>

#include <string>

#include "SessionFixture.h"

namespace th {
namespace {

TEST_F(SessionTest, HelpPanelsPauseOnFirstAppearanceOnly) {
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\nh1 1\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    Load(0, GameModeNormal);
    EXPECT_TRUE(windows["Help"].visible); // the normal-mode help, once
    EXPECT_EQ(game.GetState(), GamePaused);
    windows["Help"].visible = false; // its OK
    game.SetState(GameWorking);
    float t = RunUntil(0, 60000, [&] { return game.GetState() != GameWorking; });
    EXPECT_EQ(game.GetState(), GamePaused) << "at " << t;
    const int shown = windows["Crucible"].visible + windows["Misc"].visible;
    EXPECT_EQ(shown, 1); // the first raw part's panel (armor was already seen, h1)
    EXPECT_FALSE(windows["Armor"].visible);
    const char* first = windows["Crucible"].visible ? "Crucible" : "Misc";
    // Kept the moment it is shown, so a program that ends now does not bring it back.
    EXPECT_NE(dir.Read("GameConfig.cfg").find(std::string(first) == "Crucible" ? "h0 1\r\n" : "h2 1\r\n"), std::string::npos);
    windows[first].visible = false; // the player closes it
    game.SetState(GameWorking);
    // More parts of the same kind arrive over the next minute; its panel never comes back.
    bool shownAgain = false;
    RunUntil(t, 60000 + t, [&] {
        shownAgain = shownAgain || windows[first].visible;
        for (const char* panel : {"Crucible", "Armor", "Misc", "Motor", "Carbody", "Car", "Redcar"})
            if (windows[panel].visible) windows[panel].visible = false, game.SetState(GameWorking); // another kind's
        return false;
    });
    EXPECT_FALSE(shownAgain);
    EXPECT_TRUE(game.Parts().help.Shown(std::string(first) == "Crucible" ? 0 : 2));
    game.ResetHelp();
    EXPECT_FALSE(game.Parts().help.Shown(7));
}

// A mission's own card comes once its first part is on the floor, and a factory rule's card the first time a
// run meets it; each pauses the factory, shows its one picture, and comes once a run of the program.
TEST_F(SessionTest, RuleCardsComeWhenTheirRuleFirstMatters) {
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n"
                                "h0 1\r\nh1 1\r\nh2 1\r\nh3 1\r\nh4 1\r\nh5 1\r\nh6 1\r\nh7 1\r\nh8 1\r\n");
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\ncard A Line|Ring|Round it goes.\r\n");
    ASSERT_TRUE(fs.Rescan());
    for (const char* name : {"RuleCard", "RuleCardRing", "RuleCardDestroyed", "RuleCardAssembly"})
        ui.widgets[name] = &windows[name];
    for (const char* name : {"RuleCardTitle", "RuleCardText"})
        ui.widgets[name] = &texts[name];
    game.Init();
    Load(0, GameModeNormal);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_FALSE(windows["RuleCard"].visible) << "no card before a part is on the floor";
    float t = RunUntil(0, 20000, [&] { return game.GetState() != GameWorking; });
    ASSERT_TRUE(windows["RuleCard"].visible) << "at " << t;
    EXPECT_FALSE(game.PlayRun().Items().empty());
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(texts["RuleCardTitle"].text, "New in this mission");
    EXPECT_EQ(texts["RuleCardText"].text, "Round it goes.");
    EXPECT_TRUE(windows["RuleCardRing"].visible);
    EXPECT_FALSE(windows["RuleCardDestroyed"].visible);

    // Each loss's card says why that part was lost; it waits until ten seconds of play after the last hold.
    const struct {
        int itemKind, nodeKind;
        const char* card; // the title of the card that comes, or null for none
        const char* picture;
        const char* says; // in its text
    } losses[] = {
        {ItemArmor, KindEngine, "Wrong machine: destroyed", "RuleCardDestroyed",
         "so it destroyed that armor. Armor belongs in the body machine."},
        {ItemCrucible, KindBody, nullptr, nullptr, nullptr}, // the same rule: met already
        {ItemMotor, KindEnd, nullptr, nullptr, nullptr},     // the exit's throwing away has no card
        {ItemCrucible, KindAssembly, "No use at the assembly", "RuleCardAssembly", "Crucibles belong in the engine machine."},
        {ItemMotor, KindAssembly, "One of each kind", "RuleCardAssembly", "It had a motor already"},
        {ItemMisc, KindAssembly, nullptr, nullptr, nullptr}, // a second of a kind again
    };
    float lastCard = game.GetGameTime();
    for (const auto& loss : losses) {
        windows["RuleCard"].visible = false; // the player closes the card
        game.SetState(GameWorking);
        game.OnItemLost(loss.itemKind, loss.nodeKind, 0, 0);
        t = RunUntil(t, t + 15000, [&] { return windows["RuleCard"].visible; });
        EXPECT_EQ(windows["RuleCard"].visible, loss.card != nullptr) << loss.nodeKind;
        if (!loss.card) continue;
        EXPECT_GE(game.GetGameTime() - lastCard, 10000) << loss.card << ": a rule card keeps ten seconds from the hold before it";
        lastCard = game.GetGameTime();
        EXPECT_EQ(game.GetState(), GamePaused);
        EXPECT_EQ(texts["RuleCardTitle"].text, loss.card);
        EXPECT_NE(texts["RuleCardText"].text.find(loss.says), std::string::npos) << texts["RuleCardText"].text;
        EXPECT_TRUE(engine.Printed(std::string("Card: ") + loss.card + "\n")); // the console says so too
        for (const char* picture : {"RuleCardRing", "RuleCardDestroyed", "RuleCardAssembly"})
            EXPECT_EQ(windows[picture].visible, std::string(picture) == loss.picture) << picture;
    }
    EXPECT_EQ(dir.Read("Cards.txt"), "tarnholt-cards 1\r\nassembly\r\ndestroyed\r\nmission A Line\r\nunused\r\n");
    windows["RuleCard"].visible = false;
    game.SetState(GameWorking);

    // Played again, the mission's card does not come back, until the player asks for the help cards again.
    for (const bool reset : {false, true}) {
        game.StopMission();
        if (reset) {
            game.ResetHelp();
            EXPECT_NE(dir.Read("GameConfig.cfg").find("h0 0\r\n"), std::string::npos) << "kept for the next start";
            EXPECT_EQ(dir.Read("Cards.txt"), "tarnholt-cards 1\r\n");
        }
        Load(0, GameModeNormal);
        RunUntil(t, t + 80000, [&] {
            for (const char* help :
                 {"Help", "Crucible", "Armor", "Misc", "Motor", "Carbody", "Car", "Redcar"}) // the help cards come again too
                if (windows[help].visible) windows[help].visible = false, game.SetState(GameWorking);
            return game.GetState() != GameWorking;
        });
        EXPECT_EQ(windows["RuleCard"].visible, reset)
            << "at " << game.GetGameTime() << " " << testing::PrintToString(engine.prints);
        windows["RuleCard"].visible = false;
    }
}

} // namespace
} // namespace th
