// How a run ends and what its window says: the last seconds before a time over, the win's celebration
// before the Win window, the par line, and a run won by following every hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/session/MissionLists.h"
#include "game/session/SessionFixture.h"
#include "game/session/outcome/RunOutcome.h"

namespace th {
namespace {

// The last ten seconds: the clock turns red and each second ticks; time over without the order plays the lose
// sound with the Lose window. A won order first bursts over the end node with its chime, and the Win window
// comes a moment later, while the factory stands still.
TEST_F(SessionTest, TheLastSecondsTickInRedAndAWinCelebratesBeforeItsWindow) {
    texts["GameTimeText"].color = {0.94f, 0.89f, 0.26f, 1};
    scene.record = true;
    game.Init();
    const auto red = [&] { return texts["GameTimeText"].color.r == kClockRed.r && texts["GameTimeText"].color.g == kClockRed.g; };
    Load(0, GameModeNormal); // five minutes; no player, so the order is not built
    float t = 0;
    while (game.GetState() == GameWorking && game.PlayRun().Clock() < 289)
        Frame(t += 20);
    EXPECT_FALSE(red());
    const auto ticks = [&] {
        const std::vector<std::string> played = sound.PlayedPaths();
        return std::count(played.begin(), played.end(), ".\\Sound\\Tick.wav");
    };
    EXPECT_EQ(ticks(), 0);
    while (game.GetState() == GameWorking && game.PlayRun().Clock() < 290)
        Frame(t += 20);
    EXPECT_TRUE(red());
    while (game.GetState() == GameWorking && t < 400000)
        Frame(t += 20);
    EXPECT_EQ(ticks(), 10); // with 10, 9, ... 1 seconds left
    EXPECT_TRUE(windows["Lose"].visible);
    EXPECT_EQ(sound.PlayedPaths().back(), ".\\Sound\\Lose.wav");

    game.StopMission();
    Load(0, GameModeNormal);
    EXPECT_FALSE(red());                       // a new game starts with the clock as it was
    EXPECT_FALSE(windows["LostSign"].visible); // and with nothing lost
    EXPECT_EQ(game.Parts().losses.Total(), 0);
    game.SetAutoplay(true);
    while (game.PlayRun().CarsBuilt() < game.PlayRun().CarTarget() && t < 800000)
        Frame(t += 20);
    const int clock = game.PlayRun().Clock();
    EXPECT_FALSE(windows["Win"].visible);
    EXPECT_EQ(sound.PlayedPaths().back(), ".\\Sound\\Win.wav");
    for (const CNode* node : game.PlayRun().Line().nodes)
        if (node->kind == KindEnd) {
            const auto& calls = static_cast<RecordingModel*>(node->model)->calls;
            EXPECT_NE(std::find(calls.begin(), calls.end(), "emit:burst"), calls.end()) << "the end node bursts";
        }
    const float won = t;
    while (!windows["Win"].visible && t < won + 5000)
        Frame(t += 20);
    EXPECT_NEAR(t - won, kCelebrationMs, 40);
    EXPECT_EQ(game.PlayRun().Clock(), clock) << "the clock stands still while the order is celebrated";
    EXPECT_EQ(game.GetState(), GamePaused);
}

// Par is beaten only by a better result; the same result equals it, in both modes.
TEST_F(SessionTest, TheWinWindowSaysWhetherParWasBeatenEqualledOrMissed) {
    dir.Write("Map/Par.txt", "par 100 5 A Line\r\n");
    ASSERT_TRUE(fs.Rescan());
    MissionLists lists;
    lists.Bind(nullptr);
    lists.LoadParTimes();
    const struct {
        int mode, clock, cars, hints;
        const char* line;
    } cases[] = {
        {GameModeNormal, 99, 2, 0, "Par 01:40: beaten by 1 s!"},        {GameModeNormal, 100, 2, 0, "Par 01:40: equalled!"},
        {GameModeNormal, 101, 2, 1, "Par 01:40: 1 s over   1 hint"},    {GameModeSurvival, 0, 6, 0, "Par 5 cars: beaten!"},
        {GameModeSurvival, 0, 5, 2, "Par 5 cars: equalled!   2 hints"}, {GameModeSurvival, 0, 4, 0, "Par 5 cars: 1 to go"},
    };
    const ParTime& par = lists.Pars().at("A Line");
    for (const auto& c : cases) {
        lists.ShowWinLines(RunOutcome::ParLine(&par, c.mode, c.clock, c.cars, c.hints), "");
        EXPECT_EQ(texts["ParText"].text, c.line);
    }
    lists.ShowWinLines(RunOutcome::ParLine(nullptr, GameModeNormal, 99, 2, 0), ""); // the editor's test run has no par
    EXPECT_EQ(texts["ParText"].text, "");
}

// A player who asks for a hint whenever none is on show and clicks the marked turn point until it points
// the marked way wins, and the run counts its hints; a replay is watched without them.
TEST_F(SessionTest, FollowingEveryHintWins) {
    game.Init();
    Load(0, GameModeNormal);
    float t = 0;
    int clicks = 0;
    while (game.GetState() == GameWorking && t < 400000) {
        if (game.ShowHint() && game.Parts().hint.Current().turn->CurrentExit() != game.Parts().hint.Current().exit) {
            // The console says where the marked turn point is on the screen; the pointer there hovers it.
            int x = -1, y = -1;
            ASSERT_EQ(std::sscanf(engine.prints.back().c_str(), "Hint: click the marked turn point (at %d,%d", &x, &y), 2)
                << engine.prints.back();
            system.mouseX = x, system.mouseY = y;
            Frame(t);
            ASSERT_EQ(game.GetHoveredNode(), game.Parts().hint.Current().turn) << x << "," << y;
            SendGameEvent(game.Parts().hint.Current().turn, g_evNodeClick);
            ++clicks;
        }
        Frame(t += 20);
    }
    EXPECT_TRUE(windows["Win"].visible);
    EXPECT_GT(clicks, 0);
    EXPECT_GT(game.PlayRun().Timing().Recording().hints, 0);
    EXPECT_LE(game.PlayRun().Timing().Recording().hints, clicks); // one hint a part, however often it was asked for
    EXPECT_NE(texts["ParText"].text.find(std::to_string(game.PlayRun().Timing().Recording().hints) + " hint"), std::string::npos);
    EXPECT_FALSE(game.ShowHint()); // the mission is over
}

} // namespace
} // namespace th
