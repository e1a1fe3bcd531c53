// The mission clock through the whole session: it counts up to the time limit in normal play and down in
// survival, caps long frames, and stands still while the mission is paused or nobody can see it.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/session/SessionFixture.h"

namespace th {
namespace {

TEST_F(SessionTest, ClockRunsOutAtTheLimitAndLongFramesAreCapped) {
    game.Init();
    Load(1, GameModeNormal); // a one-minute mission
    float t = 0;
    Frame(t += 2500); // a stall passes no more than the cap to the simulation
    EXPECT_EQ(game.GetGameTime(), kMaxFrameMs);
    EXPECT_EQ(game.PlayRun().Clock(), 0);
    for (int i = 0; i < 9; ++i)
        Frame(t += 100);
    EXPECT_EQ(game.PlayRun().Clock(), 1);
    while (game.PlayRun().Clock() < 59)
        Frame(t += 100);
    EXPECT_EQ(texts["GameTimeText"].text, "00:59");
    EXPECT_EQ(game.GetState(), GameWorking);
    while (game.GetState() == GameWorking)
        Frame(t += 100);
    EXPECT_EQ(texts["GameTimeText"].text, "01:00");
    EXPECT_TRUE(engine.Printed("Time over\n"));
    EXPECT_TRUE(windows["Lose"].visible);
    // Nobody steered: every part went straight on into the assembly, which keeps one of a kind. The window
    // says so, and the top bar counted them as they went.
    EXPECT_EQ(texts["LoseText"].text, "50 red cars short (0 of 50). 4 crucibles lost at the assembly (crucibles belong in "
                                      "the engine machine); 3 armor lost at the assembly (armor belongs in the body "
                                      "machine); 1 misc crate lost at the assembly (it held one already).");
    EXPECT_EQ(texts["GameLostText"].text, "8 parts lost");
    EXPECT_TRUE(windows["LostSign"].visible);
    // The last of them left its cross over the assembly.
    float crossX = 0, crossZ = 0;
    ASSERT_TRUE(game.Parts().lossCrosses.Newest(crossX, crossZ));
    const auto assembly = std::find_if(game.PlayRun().Line().nodes.begin(), game.PlayRun().Line().nodes.end(),
                                       [](const CNode* n) { return n->kind == KindAssembly; });
    ASSERT_NE(assembly, game.PlayRun().Line().nodes.end());
    EXPECT_EQ(crossX, (*assembly)->x);
    EXPECT_EQ(crossZ, (*assembly)->z);
    // Paused: the time stamp follows the engine, so resuming does not count the pause.
    Frame(t += 60000);
    game.SetState(GameWorking);
    Frame(t += 100);
    EXPECT_EQ(game.PlayRun().Clock(), 60);
}

// A mission nobody can see does not run on (or crawl at the unseen window's slow frame rate): it pauses with
// the Paused window up, and its clock takes up again where it stood once the player resumes.
TEST_F(SessionTest, AMinimisedMissionPausesUntilThePlayerResumes) {
    game.Init();
    Load(1, GameModeNormal);
    float t = 0;
    for (int i = 0; i < 10; ++i)
        Frame(t += 100);
    EXPECT_EQ(game.PlayRun().Clock(), 1);
    script.strings.clear();
    system.shown = false;
    for (int i = 0; i < 6; ++i)
        Frame(t += 500); // an unseen window's frames
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.PlayRun().Clock(), 1);
    EXPECT_EQ(std::count(script.strings.begin(), script.strings.end(), "GameQuit:Show()"), 1);
    system.shown = true;
    game.SetState(GameWorking); // Resume
    for (int i = 0; i < 10; ++i)
        Frame(t += 100);
    EXPECT_EQ(game.PlayRun().Clock(), 2);
}

TEST_F(SessionTest, SurvivalCountsDownAndEachCarAddsTenSeconds) {
    game.Init();
    Load(0, GameModeSurvival);
    EXPECT_EQ(game.PlayRun().Clock(), 300);
    EXPECT_FALSE(texts["MapTimeText"].visible);
    game.OnCarBuilt();
    EXPECT_EQ(game.PlayRun().Clock(), 310);
    EXPECT_TRUE(engine.Printed("Build a new car. Count: 01\n"));
    float t = 0;
    game.SetGameSpeed(4); // four times as many steps a frame
    while (game.GetState() == GameWorking && t < 400000)
        Frame(t += 100);
    EXPECT_EQ(game.GetGameTime(), 310000);
    EXPECT_TRUE(windows["Win"].visible); // time over with a car built is a win
    EXPECT_EQ(game.Parts().records.records.at("A Line").bestCars, 1);
    EXPECT_EQ(texts["RecordText"].text, "New record: 01");
}

TEST_F(SessionTest, SurvivalWithoutCarsIsLost) {
    game.Init();
    Load(0, GameModeSurvival);
    game.StopMission();
    EXPECT_TRUE(windows["Survival"].visible);
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_TRUE(game.PlayRun().Entities().empty());
    // Reopen and let the clock run out with no car.
    Load(0, GameModeSurvival);
    game.AddTime(-295);
    float t = 0;
    while (game.GetState() == GameWorking && t < 20000)
        Frame(t += 250);
    EXPECT_TRUE(windows["Lose"].visible);
    EXPECT_FALSE(windows["Win"].visible);
}

} // namespace
} // namespace th
