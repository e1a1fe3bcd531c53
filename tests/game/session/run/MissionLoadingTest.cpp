// A mission's run through the whole session: loading a map (a record a frame without a clock, else for a time budget a frame),
// starting (also the editor's test of the map being made, and a map whose line does not link), stopping, restarting and the next
// mission, the speed each run starts at, and the game events a new run drops.
#include <gtest/gtest.h>

#include "MapText.h"
#include "game/session/SessionFixture.h"

namespace th {
namespace {

TEST_F(SessionTest, LoadingNRecordsTakesNPlusTwoFrames) {
    game.Init();
    const int frames = Load(0, GameModeNormal);
    EXPECT_EQ(frames, 48 + 2); // line.txt holds 48 records
    EXPECT_EQ(progress.maximum, 48);
    EXPECT_EQ(progress.steps, 50);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_EQ(game.PlayRun().Entities().size(), 48u);
    EXPECT_EQ(game.PlayRun().Line().nodes.size(), 10u);
    EXPECT_TRUE(windows["Game"].visible);
    EXPECT_FALSE(windows["Load"].visible);
    EXPECT_EQ(texts["MapTimeText"].text, "05:00");
    EXPECT_EQ(texts["MapCarText"].text, "02");
    EXPECT_EQ(texts["MapInfoText"].text, "A Line");
    EXPECT_TRUE(engine.Printed("Start mission: A Line\n"));
    EXPECT_EQ(sound.plays.back(), -(static_cast<int>(sound.states.size()) - 1)); // music plays looping
}

// With a clock to measure by, a frame reads records for its time budget: a clock read a millisecond apart
// gives a few records a frame, and the bar still takes a step for each.
TEST_F(SessionTest, ALoadingFrameReadsRecordsForItsTimeBudget) {
    game.Init();
    system.frequency = 1000; // ticks a second: one tick is a millisecond
    system.counterStep = 1;
    const int frames = Load(0, GameModeNormal);
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 2 + 48 / static_cast<int>(kLoadingFrameMs) + 1);
    EXPECT_EQ(progress.steps, 50);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_EQ(game.PlayRun().Entities().size(), 48u);
}

TEST_F(SessionTest, BrokenLineStillShowsTheGameScreen) {
    game.Init();
    mapList.rows[2].disabled = false;
    Load(2, GameModeNormal); // a custom map whose path has a gap
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_TRUE(windows["Game"].visible);
    EXPECT_FALSE(engine.Printed("Start mission: Broken\n")); // the linking failed, silently
    float t = 0;
    while (t < 20000)
        Frame(t += 100);
    EXPECT_EQ(game.PlayRun().Clock(), 20); // the clock runs and nothing breaks
}

TEST_F(SessionTest, RestartKeepsTheLineAndNextMissionOpensTheFollowingRow) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 30000, [] { return false; });
    ASSERT_FALSE(game.PlayRun().Items().empty());
    game.RestartMission();
    EXPECT_TRUE(game.PlayRun().Items().empty());
    EXPECT_EQ(game.PlayRun().Clock(), 0);
    EXPECT_EQ(game.PlayRun().Line().nodes.size(), 10u);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_TRUE(engine.Printed("Restart mission : A Line\n"));
    game.NextMission();
    EXPECT_EQ(game.GetState(), GameLoading);
    EXPECT_EQ(texts["MapInfoText"].text, "B Short");
    Load(1, GameModeNormal);
    game.NextMission(); // the last official row is followed by the custom one
    EXPECT_EQ(texts["MapInfoText"].text, "Broken");
}

TEST_F(SessionTest, StopRestartAndLoadKeepCameraEventsButDropNodeEvents) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 12000, [] { return false; });
    const auto restartWith = [&](auto&& action) {
        ASSERT_FALSE(game.PlayRun().Line().nodes.empty());
        SendGameEvent(game.GetActiveCamera(), g_evCameraMouseMoveEdge, {1});
        SendGameEvent(game.PlayRun().Line().nodes.front(), g_evNodeClick);
        action();
        EXPECT_EQ(GetQueuedEventCount(), 1); // the camera's event stays, the node's is gone
        DispatchGameEvents();
        EXPECT_TRUE(game.GetActiveCamera()->IsMoving());
        SendGameEvent(game.GetActiveCamera(), g_evCameraStopMove);
        DispatchGameEvents();
    };
    restartWith([&] { game.RestartMission(); });
    restartWith([&] { game.StopMission(); });
    Load(0, GameModeNormal);
    restartWith([&] { game.SetMode(GameModeNormal), game.OpenMission(0), Frame(0); }); // the first loading step
}

// Every mission starts at 1x: a held or fast factory does not carry into the next one, a restart or the
// editor's test run.
TEST_F(SessionTest, EachMissionStartsAtOneTimesSpeed) {
    game.Init();
    Load(0, GameModeNormal);
    game.SetGameSpeed(0);
    game.RestartMission();
    EXPECT_EQ(game.GetGameSpeed(), 1);
    game.SetGameSpeed(4);
    game.StopMission();
    Load(0, GameModeNormal);
    EXPECT_EQ(game.GetGameSpeed(), 1);
}

TEST_F(SessionTest, EditorTestRunStartsFromTheEditedMapAndStopsBackInTheEditor) {
    game.Init();
    MapDocument map;
    std::string error;
    ASSERT_TRUE(MapFromText(ReadFixture("line.txt"), map, error));
    for (const MapEntity& e : map.entities)
        game.PlayRun().Entities().push_back(e);
    timeBox.text = "";
    EXPECT_FALSE(game.StartMission(true)); // no time limit typed
    timeBox.text = "2.5";
    carBox.text = "4";
    game.SetMode(GameModeNormal);
    ASSERT_TRUE(game.StartMission(true));
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_EQ(game.GetTimeLimit(), 150);
    EXPECT_EQ(game.PlayRun().CarTarget(), 4);
    EXPECT_EQ(texts["MapInfoText"].text, "Editor Test");
    EXPECT_TRUE(engine.Printed("Start mission: Editor Test\n"));
    game.StopMission();
    EXPECT_EQ(game.GetState(), GameEditing);
    EXPECT_TRUE(windows["Edit"].visible);
    EXPECT_EQ(game.PlayRun().Entities().size(), map.entities.size()); // the edited map stays
    EXPECT_TRUE(game.PlayRun().Line().nodes.empty());
}

} // namespace
} // namespace th
