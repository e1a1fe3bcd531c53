// Best runs through the whole session: a record keeps its run, watching it plays the same run again at any
// frame rate and speed, and a watched run (also somebody else's) sets no record and unlocks nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "core/Crc32.h"
#include "game/strategy/Steering.h"

namespace th {
namespace {

// A run that sets a record is kept as the mission's best run; watching it plays the same run again, at any
// speed, with the player's clicks ignored; a damaged file is refused with a message and nothing starts.
TEST_F(SessionTest, ARecordKeepsItsRunAndWatchingItRepeatsTheRun) {
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_EQ(mapList.rows[0].cells[kParColumn], "01:40");
    Load(0, GameModeNormal);
    game.SetAutoplay(true);
    float t = 0;
    while (game.GetState() == GameWorking && t < 400000)
        Frame(t += 20);
    ASSERT_TRUE(windows["Win"].visible);
    EXPECT_FALSE(windows["ReplaySign"].visible);
    game.SetAutoplay(false);
    const std::vector<int> cars = game.PlayRun().Timing().CarTimes();
    ASSERT_EQ(cars.size(), 2u);
    const std::string saved = dir.Read("Replay/A Line.rpl");
    Replay best;
    std::string error;
    ASSERT_TRUE(ParseReplay(saved, best, error)) << error;
    EXPECT_EQ(best.clicks, game.PlayRun().Timing().Recording().clicks);
    EXPECT_FALSE(best.clicks.empty());
    EXPECT_EQ(best.cars, 2);
    EXPECT_EQ(best.seconds, game.PlayRun().Clock());
    // The strategy won it: the record is marked as helped, in the best run and beside the save file.
    EXPECT_TRUE(best.autoplay);
    EXPECT_EQ(dir.Read("Helped.txt"), "tarnholt-helped 1\r\nnormal A Line\r\n");
    EXPECT_EQ(texts["ParText"].text, "Par 01:40: beaten by " + std::to_string(100 - game.PlayRun().Clock()) + " s!");

    game.RefreshMissionLists(); // as the mission list does when it opens
    char record[16];
    std::snprintf(record, sizeof record, "%.2d:%.2d*", best.seconds / 60, best.seconds % 60);
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], record);
    windows["Win"].visible = false;
    ASSERT_TRUE(game.WatchReplay(0));
    for (int frames = 0; game.GetState() == GameLoading && frames < 10000; ++frames)
        Frame(t);
    EXPECT_TRUE(game.PlayRun().Timing().Watching());
    EXPECT_TRUE(windows["ReplaySign"].visible); // the screen says what is playing
    game.SetGameSpeed(4);
    game.OnKey(1, 1); // a click of the player's: ignored while watching
    while (game.GetState() == GameWorking && t < 800000)
        Frame(t += 20);
    EXPECT_TRUE(windows["Win"].visible);
    EXPECT_EQ(game.PlayRun().Timing().CarTimes(), cars);
    EXPECT_EQ(game.PlayRun().Timing().Recording().clicks, best.clicks);
    EXPECT_EQ(dir.Read("Replay/A Line.rpl"), saved); // watching keeps the best run as it is

    dir.Write("Replay/A Line.rpl", saved.substr(0, saved.size() - 5));
    EXPECT_FALSE(game.WatchReplay(0));
    ASSERT_FALSE(engine.warnings.empty());
    EXPECT_EQ(engine.warnings.back(), "Replay refused: .\\Replay\\A Line.rpl: damaged: checksum\n");
    EXPECT_FALSE(game.WatchReplay(1)); // B Short has no best run yet
    EXPECT_TRUE(engine.Printed("No best run of B Short yet\n"));
    // A run made on another map (this one's file changed since, or another mission's run renamed) is
    // refused: it would click where this map has no turn points.
    EXPECT_EQ(best.mapHash, Crc32(dir.Read("Map/A Line.fct")));
    dir.Write("Replay/A Line.rpl", saved);
    dir.Write("Map/A Line.fct", dir.Read("Map/B Short.fct"));
    ASSERT_TRUE(fs.Rescan());
    game.SetMode(GameModeNormal); // as the list does before each watch
    EXPECT_FALSE(game.WatchReplay(0));
    EXPECT_EQ(engine.warnings.back(), "Replay refused: .\\Replay\\A Line.rpl: made on another version of this mission's map\n");
}

// A run played at uneven frame rates (1-500 ms a frame), with speed changes, holds, pauses and the help
// cards, clicked at a person's pace through the player's own click path, plays back with the same clicks
// and car times at another frame pattern and at 4x.
TEST_F(SessionTest, ARunAtUnevenFrameRatesReplaysExactly) {
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    // Plays until the Win window; the help cards and pauses are closed a few frames after they open.
    auto play = [&](float& t, uint32_t seed, bool click) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> frameMs(1, 500);
        PacedSteering paced(400, 500);
        int frames = 0, pausedFrames = 0;
        while (!windows["Win"].visible && t < 2000000) {
            ++frames;
            if (game.GetState() == GamePaused && ++pausedFrames > 3) {
                pausedFrames = 0;
                for (const char* card : {"Help", "Crucible", "Armor", "Misc", "Motor", "Carbody", "Car", "Redcar", "RuleCard"})
                    windows[card].visible = false; // OK
                game.SetState(GameWorking);
            }
            if (click && frames % 97 == 0) game.SetGameSpeed(std::array{0, 1, 2, 4}[random() % 4]);
            if (click && frames % 89 == 0 && game.GetGameSpeed() == 0) game.SetGameSpeed(1);
            if (frames % 151 == 0 && game.GetState() == GameWorking) game.SetState(GamePaused);
            const auto now = static_cast<float>(game.GetGameTime());
            if (click && game.GetState() == GameWorking)
                if (CTurnNode* turn = paced.Next(game.PlayRun().Line().nodes, game.PlayRun().Items(), now)) {
                    game.ClickNode(turn);
                    paced.Clicked(now);
                }
            Frame(t += frameMs(random));
        }
    };
    Load(0, GameModeNormal);
    float t = 0;
    play(t, 20261217, true);
    ASSERT_TRUE(windows["Win"].visible);
    const std::vector<int> cars = game.PlayRun().Timing().CarTimes();
    const std::vector<ReplayClick> clicks = game.PlayRun().Timing().Recording().clicks;
    ASSERT_EQ(cars.size(), 2u);
    ASSERT_FALSE(clicks.empty());
    for (const int speed : {1, 4}) {
        windows["Win"].visible = false;
        game.RefreshMissionLists();
        game.SetMode(GameModeNormal);
        ASSERT_TRUE(game.WatchReplay(0));
        for (int frames = 0; game.GetState() == GameLoading && frames < 10000; ++frames)
            Frame(t += 20);
        game.SetGameSpeed(speed);
        play(t, 7u * static_cast<uint32_t>(speed), false);
        ASSERT_TRUE(windows["Win"].visible) << speed;
        EXPECT_EQ(game.PlayRun().Timing().CarTimes(), cars) << speed;
        EXPECT_EQ(game.PlayRun().Timing().Recording().clicks, clicks) << speed;
    }
}

// A best run from somebody else's folder plays back, but sets no record, unlocks nothing and writes no save;
// the Win window says it was a replay. A best run that cannot be watched leaves the menus without a mode.
TEST_F(SessionTest, WatchingABestRunSetsNoRecordAndUnlocksNothing) {
    std::string friendsRun;
    {
        // A friend wins the first mission with the strategy in a game of their own.
        CGame other;
        ScopedGlobal<IGame> slot{g_game, &other};
        ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &other};
        other.Init();
        other.SetMode(GameModeNormal);
        ASSERT_TRUE(other.OpenMission(0));
        other.SetAutoplay(true);
        float t = 0;
        while ((other.GetState() == GameLoading || other.GetState() == GameWorking) && t < 400000) {
            engine.time = t += 20;
            other.Update(t);
        }
        ASSERT_TRUE(windows["Win"].visible);
        friendsRun = dir.Read("Replay/A Line.rpl");
        other.Quit();
    }
    ASSERT_FALSE(friendsRun.empty());
    std::filesystem::remove_all(dir.Path() + "/Replay");
    std::filesystem::remove(dir.Path() + "/Save.save");
    for (int i = 1; i <= 3; ++i)
        std::filesystem::remove(dir.Path() + "/Save.save." + std::to_string(i));
    dir.Write("Replay/A Line.rpl", friendsRun);
    ASSERT_TRUE(fs.Rescan());
    windows["Win"].visible = false;

    game.Init();
    ASSERT_TRUE(mapList.rows[1].disabled);
    game.SetMode(GameModeNormal);
    ASSERT_TRUE(game.WatchReplay(0));
    float t = 0;
    while ((game.GetState() == GameLoading || game.GetState() == GameWorking) && t < 400000)
        Frame(t += 20);
    ASSERT_TRUE(windows["Win"].visible);
    EXPECT_EQ(texts["RecordText"].text, kReplayNoRecord);
    EXPECT_TRUE(game.Parts().records.records.empty());
    EXPECT_EQ(game.Parts().records.progress, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save") && !dir.Read("Save.save").empty());
    game.RefreshMissionLists();
    EXPECT_TRUE(mapList.rows[1].disabled) << "watching unlocked the next mission";
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], "");

    game.StopMission();
    game.SetMode(GameModeNormal);
    EXPECT_FALSE(game.WatchReplay(1)); // no best run of B Short
    EXPECT_EQ(game.GetMode(), GameModeNone);
}

} // namespace
} // namespace th
