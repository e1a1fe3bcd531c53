// The first minute of mission 1 as a new player meets it: the shipped map with help cards on and a fresh
// player folder. Cards that arrive together wait their turn, none comes within a few seconds of game time of
// another, the rule cards keep farther off, the first part's decision comes well after the first card, and
// nothing comes back at the program's next start.
#include <filesystem>
#include <fstream>

#include "SessionFixture.h"
#include "game/session/CardQueue.h"

namespace th {
namespace {

constexpr const char* kCards[] = {"Crucible", "Armor",  "Misc", "Motor",   "Carbody",
                                  "Car",      "Redcar", "Help", "SurHelp", "RuleCard"};

class FirstMinuteTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        std::ifstream in(std::string(GAME_DIR) + "/Map/01 First Turn.fct", std::ios::binary);
        dir.Write("Map/01 First Turn.fct", {std::istreambuf_iterator<char>(in), {}});
        dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n");
        ASSERT_TRUE(fs.Rescan());
        for (const char* name : {"RuleCard", "RuleCardDestroyed", "RuleCardAssembly"})
            ui.widgets[name] = &windows[name];
        for (const char* name : {"RuleCardTitle", "RuleCardText"})
            ui.widgets[name] = &texts[name];
    }

    struct Hold {
        float at;
        std::string card;  // the window
        std::string title; // which card it was (the rule cards share a window)
    };
    // Plays `ms` of game time of mission 1 (row 0) as a newcomer: clicks nothing for the first `idleMs` (parts
    // go straight on and some are lost), then lets the strategy steer. Each card is read and closed with its
    // OK on the next frame; two cards on screen at once fail the test.
    std::vector<Hold> Play(CGame& session, float ms, float idleMs) {
        std::vector<Hold> holds;
        firstDecision = -1;
        CItem* first = nullptr;
        float t = 0;
        auto frame = [&](float at) {
            engine.time = at;
            session.Update(at);
        };
        frame(t);
        while (session.GetState() == GameLoading)
            frame(t);
        for (int frames = 0; session.GetGameTime() < ms && !windows["Win"].visible && !windows["Lose"].visible; ++frames) {
            if (frames > 8000) { // 60 s of game time is 3,000 frames
                ADD_FAILURE() << "the factory stands at " << session.GetGameTime() << " ms";
                break;
            }
            int up = 0;
            for (const char* card : kCards)
                if (windows[card].visible) {
                    ++up;
                    if (holds.empty() || holds.back().card != card || holds.back().at != session.GetGameTime())
                        holds.push_back(
                            {session.GetGameTime(), card, card == std::string("RuleCard") ? texts["RuleCardTitle"].text : card});
                }
            EXPECT_LE(up, 1) << "two cards on screen at " << session.GetGameTime();
            if (up > 0) {
                for (const char* card : kCards)
                    windows[card].visible = false; // OK
                session.SetState(GameWorking);
            }
            if (session.GetGameTime() >= idleMs && !session.IsAutoplay()) session.SetAutoplay(true);
            // The first part's decision point: it reaches the first turn point's centre.
            for (CNode* n : session.PlayRun().Line().nodes)
                if (n->kind == KindTurn && static_cast<CTurnNode*>(n)->ExitCount() > 1 && firstDecision < 0) {
                    CItem* head = static_cast<CTurnNode*>(n)->QueueHead();
                    if (!first && head) first = head;
                    else if (first && head != first) firstDecision = session.GetGameTime();
                    break;
                }
            frame(t += 20);
        }
        return holds;
    }
    float firstDecision = -1;
};

TEST_F(FirstMinuteTest, CardsComeOneAtATimeSpacedOutAndOncePerPlayer) {
    game.Init();
    game.SetMode(GameModeNormal);
    ASSERT_TRUE(game.OpenMission(0));
    const std::vector<Hold> holds = Play(game, 60000, 15000);
    ASSERT_FALSE(holds.empty());
    EXPECT_EQ(holds.front().card, "Help");
    std::string said;
    for (const Hold& h : holds)
        said += " " + h.card + "@" + std::to_string(static_cast<int>(h.at));
    bool rule = false;
    for (size_t i = 1; i < holds.size(); ++i) {
        const float gap = holds[i].at - holds[i - 1].at;
        const bool ours = holds[i].card == "RuleCard" || holds[i - 1].card == "RuleCard";
        rule = rule || holds[i].card == "RuleCard";
        EXPECT_GE(gap, ours ? CardQueue::kRuleCardGapMs : CardQueue::kPanelGapMs) << said;
    }
    EXPECT_TRUE(rule) << "a part lost at the assembly brings its card:" << said;
    EXPECT_TRUE(engine.Printed("Card: No use at the assembly\n")) << said;
    // The first part's own card comes as it leaves the start node; its decision is still well ahead then.
    float lastHoldBefore = 0;
    for (const Hold& h : holds)
        if (h.at < firstDecision) lastHoldBefore = h.at;
    EXPECT_GE(firstDecision - lastHoldBefore, 4000) << said << "; decision at " << firstDecision;
    std::cout << "holds in the first minute:" << said << "; first decision at " << firstDecision << " ms, "
              << firstDecision - lastHoldBefore << " ms after the card before it\n";

    // Each card seen is kept the moment it is shown: the next start of the program brings none of them.
    const std::string config = dir.Read("GameConfig.cfg");
    for (const Hold& h : holds) {
        if (h.card == "RuleCard") continue;
        const int panel = static_cast<int>(std::find(std::begin(kCards), std::end(kCards), h.card) - std::begin(kCards));
        EXPECT_NE(config.find("h" + std::to_string(panel) + " 1\r\n"), std::string::npos) << h.card << "\n" << config;
    }
    EXPECT_NE(dir.Read("Cards.txt").find("\r\nunused\r\n"), std::string::npos) << dir.Read("Cards.txt");
    game.StopMission();
    ASSERT_TRUE(fs.Rescan()); // the next start of the program finds the files this one wrote
    CGame second;
    ScopedGlobal<IGame> slot{g_game, &second};
    ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &second};
    second.Init();
    second.SetMode(GameModeNormal);
    ASSERT_TRUE(second.OpenMission(0));
    const std::vector<Hold> again = Play(second, 60000, 15000);
    std::string saidAgain;
    for (const Hold& h : again)
        saidAgain += " " + h.card + "@" + std::to_string(static_cast<int>(h.at));
    for (const Hold& h : again)
        for (const Hold& before : holds)
            EXPECT_NE(h.title, before.title) << "came again:" << saidAgain;
    for (const Hold& h : again)
        saidAgain += " (" + h.title + ")";
    std::cout << "holds at the second start:" << (saidAgain.empty() ? " none" : saidAgain) << "\n";
    second.Quit();
}

} // namespace
} // namespace th
