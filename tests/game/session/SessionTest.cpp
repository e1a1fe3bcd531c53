// The real game session driven frame by frame on fakes, with the real file system, the real simulation and
// maps written by the map tool's library: start-up, loading, the clock, winning, losing, survival, records,
// raw-part choice and keys.
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <iterator>

#include "MapText.h"
#include "core/InputEvent.h"
#include "core/math/MathLib.h"
#include "core/math/SmallAlloc.h"
#include "fs/FileSystem.h"
#include "game/session/CGame.h"
#include "game/session/MissionLists.h"
#include "game/progress/KeyBindings.h"
#include "game/progress/SaveBackups.h"
#include "core/Crc32.h"
#include "game/progress/SaveBytes.h"
#include "game/strategy/Steering.h"
#include "render/post/RenderConfig.h"
#include "script/CScript.h"
#include "game/session/SessionFakes.h"
#include "SessionFixture.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedGlobal.h"
#include "support/TempDir.h"

namespace th {
namespace {

TEST_F(SessionTest, StartUpShowsTheMenuWithBothMissionLists) {
    game.Init();
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.GetMode(), GameModeNone);
    EXPECT_TRUE(windows["Menu"].visible);
    EXPECT_EQ(texts["GameVersion"].text, "Ver 1.0");
    EXPECT_EQ(ui.layouts, (std::vector<std::string>{".\\UIFiles\\Game.xml", ".\\UIFiles\\Menu.xml"}));
    EXPECT_EQ(console.commands,
              (std::vector<std::string>{"quit", "exit", "showfps", "shader", "frame", "drawdetail", "screenshot", "autoplay", "framecap", "condump", "where"}));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save")); // nothing written until there is progress
    ASSERT_EQ(mapList.rows.size(), 3u);
    EXPECT_EQ(mapList.rows[0].cells[1], "A Line");
    EXPECT_TRUE(mapList.rows[1].disabled);
    EXPECT_EQ(mapList.rows[2].cells[2], "Custom");
    EXPECT_EQ(game.GetGameOptions().keyboardSpeed, 5);
    EXPECT_EQ(scene.modelsCreated, kItemModelCount);
    EXPECT_TRUE(engine.Printed("Game initialized\n"));
}

TEST_F(SessionTest, ConsoleCommandsOfTheGame) {
    game.Init();
    engine.fps = 50;
    console.handlers["frame"](ConsoleArg{});
    EXPECT_EQ(engine.prints.back(), "All: 20, Game: 0, Front End: 0, Back End: 0\n");
    ConsoleArg on{};
    on.integer = 1;
    console.handlers["showfps"](on);
    EXPECT_TRUE(engine.fpsShown);
    console.handlers["showfps"](ConsoleArg{});
    EXPECT_FALSE(engine.fpsShown);
    console.handlers["drawdetail"](ConsoleArg{});
    EXPECT_EQ(engine.prints.back(), "Draw Calls: 0, Triangles: 0, Shadow Faces: 0\n");
    console.contents = "Hint: click the marked turn point (at 210,225 on the screen)\n";
    console.handlers["condump"](ConsoleArg{});
    EXPECT_EQ(dir.Read("Console.txt"), console.contents);
    EXPECT_EQ(engine.prints.back(), "Console written to .\\Console.txt\n");
    ConsoleArg where{};
    for (const char* bad : {"", "x 1", "1", "1 nan"}) {
        where.text = bad;
        console.handlers["where"](where);
        EXPECT_EQ(engine.prints.back(), "Usage: where X Z\n") << bad;
    }
    where.text = "0 0"; // the ground's centre: in the middle of the view of a fresh camera
    console.handlers["where"](where);
    int sx = -1, sy = -1;
    ASSERT_EQ(std::sscanf(engine.prints.back().c_str(), "Ground 0,0 is at %d,%d on the screen", &sx, &sy), 2) << engine.prints.back();
    EXPECT_TRUE(sx > 0 && sx < 800 && sy > 0 && sy < 600) << sx << "," << sy;
}

TEST_F(SessionTest, ADamagedSaveAtStartLoadsTheNewestGoodBackupAndWinsRotateTheBackups) {
    const std::string backup = SaveBytes(1, {{"A Line", 70, 0}});
    dir.Write("Save.save", SaveBytes(1, {{"A Line", 70, 0}}).substr(0, 11));
    dir.Write("Save.save.1", backup);
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_TRUE(engine.Printed(".\\Save.save could not be read: your progress comes from its backup .\\Save.save.1; "
                               "the damaged file is kept as .\\Save.save.damaged\n"));
    EXPECT_EQ(dir.Read("Save.save"), backup);
    EXPECT_EQ(dir.Read("Save.save.damaged").size(), 11u);
    EXPECT_FALSE(mapList.rows[1].disabled); // the progress of the backup: B Short is open
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], "01:10");

    Load(0, GameModeNormal); // a new record: the save is rewritten and the file before it kept
    game.SetAutoplay(true);
    float t = 0;
    while (game.GetState() == GameWorking && t < 400000)
        Frame(t += 20);
    ASSERT_TRUE(windows["Win"].visible);
    EXPECT_EQ(dir.Read("Save.save.1"), backup);
    EXPECT_NE(dir.Read("Save.save"), backup);
    EXPECT_TRUE(SaveFileReads(dir.Read("Save.save")));
}

// Records and best runs are kept by mission name. A custom map that shares an official mission's name (saved
// before such names were refused) is deleted without taking the official mission's record and best run; a map
// file named other than "NAME.fct" is not listed, since nothing could open it.
// Results are kept by name: a custom map named like an official mission (copied into the folder) is not
// listed, so nothing it could win lands on the official one's record, marks or best run, and the console says
// why it is missing. Maps whose file names the game would not open are not listed either.
TEST_F(SessionTest, ACustomMapNamedLikeAnOfficialMissionIsNotListed) {
    dir.Write("Save.save", SaveBytes(1, {{"A Line", 70, 0}}));
    dir.Write("CustomMap/A Line.fct", dir.Read("Map/A Line.fct"));
    dir.Write("CustomMap/Shout.FCT", dir.Read("Map/A Line.fct"));
    dir.Write("CustomMap/two.dots.fct", dir.Read("Map/A Line.fct"));
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    int rows = 0;
    for (const auto& row : mapList.rows) {
        EXPECT_NE(row.cells[1], "Shout");
        EXPECT_NE(row.cells[1], "two");
        rows += row.cells[1] == "A Line";
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(mapList.rows[0].cells[2], "Official");
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], "01:10");
    EXPECT_TRUE(engine.Warned("Not listed: .\\CustomMap\\A Line.fct: an official mission has its name; rename the file\n"));
    // Said once, not at every rebuild of the lists.
    const size_t warnings = engine.warnings.size();
    game.RefreshMissionLists();
    EXPECT_EQ(engine.warnings.size(), warnings);
}

// The first win of an official mission unlocks the next one even when a faster record of its name is kept
// already (from an older version of its map, or a custom namesake of an older version of the game).
TEST_F(SessionTest, TheFirstOfficialWinUnlocksTheNextMissionWhateverTheRecordsSay) {
    dir.Write("Save.save", SaveBytes(0, {{"A Line", 1, 0}}));
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    ASSERT_TRUE(mapList.rows[1].disabled);
    Load(0, GameModeNormal);
    RunUntil(0, 400000, [&] { return windows["Win"].visible; });
    ASSERT_TRUE(windows["Win"].visible);
    EXPECT_EQ(texts["RecordText"].text, ""); // not faster than the record
    EXPECT_EQ(game.Records().progress, 1);
    EXPECT_FALSE(mapList.rows[1].disabled);
    EXPECT_EQ(dir.Read("Save.save"), SaveBytes(1, {{"A Line", 1, 0}}));
}

// A record whose best run was made on another version of the map (an update changed it) goes with that run:
// the next win sets the record and the best run of the map as it is now, and the Win window says why. A best
// run of this map keeps its record.
TEST_F(SessionTest, ARecordOfAnOlderMapGivesWayToTheNextWin) {
    dir.Write("Save.save", SaveBytes(1, {{"A Line", 1, 0}}));
    Replay old;
    old.mission = "A Line";
    old.mapHash = Crc32(dir.Read("Map/A Line.fct")) + 1;
    old.seconds = 1;
    old.cars = 2;
    dir.Write("Replay/A Line.rpl", FormatReplay(old));
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    float t = 0;
    for (const bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "a run of another map" : "a run of this map");
        windows["Win"].visible = false;
        const std::string before = dir.Read("Replay/A Line.rpl");
        Load(0, GameModeNormal);
        t = RunUntil(t, t + 400000, [&] { return windows["Win"].visible; });
        ASSERT_TRUE(windows["Win"].visible);
        const int clock = game.Clock();
        if (changed) {
            EXPECT_EQ(texts["RecordText"].text, "New record: " + ClockText(clock) + " (map changed)");
            EXPECT_EQ(game.Records().records.at("A Line").bestTime, clock);
            Replay best;
            std::string error;
            ASSERT_TRUE(ParseReplay(dir.Read("Replay/A Line.rpl"), best, error)) << error;
            EXPECT_EQ(best.mapHash, Crc32(dir.Read("Map/A Line.fct")));
            EXPECT_EQ(best.seconds, clock);
        } else {
            // The same run again is no record: the one of this map stands, and so does its best run.
            EXPECT_EQ(texts["RecordText"].text, "");
            EXPECT_EQ(dir.Read("Replay/A Line.rpl"), before);
        }
    }
}

// "autoplay" lets the turn-point strategy play the running mission: the line is won without a player.
TEST_F(SessionTest, AutoplayFromTheConsoleWinsTheLine) {
    game.Init();
    Load(0, GameModeNormal);
    console.handlers["autoplay"](ConsoleArg{});
    EXPECT_TRUE(game.IsAutoplay());
    EXPECT_EQ(engine.prints.back(), "Autoplay on\n");
    float t = 0;
    while (t < 200000 && game.GetState() == GameWorking) Frame(t += 20);
    EXPECT_TRUE(windows["Win"].visible) << "cars " << game.CarsBuilt();
    ConsoleArg off{};
    off.text = "0";
    console.handlers["autoplay"](off);
    EXPECT_FALSE(game.IsAutoplay());

    // It plays one run: trying again or leaving the mission hands the line back to the player, and says so,
    // so that a later win of the player's own is never taken for the strategy's.
    for (const bool restart : {true, false}) {
        console.handlers["autoplay"](ConsoleArg{});
        ASSERT_TRUE(game.IsAutoplay());
        engine.prints.clear();
        if (restart) game.RestartMission();
        else game.StopMission();
        EXPECT_FALSE(game.IsAutoplay()) << restart;
        EXPECT_TRUE(engine.Printed("Autoplay off: it plays one run\n")) << restart;
        Load(0, GameModeNormal);
        EXPECT_FALSE(game.IsAutoplay());
    }
}

TEST_F(SessionTest, F12AndTheConsoleSaveNumberedScreenshots) {
    dir.Write("Screenshots/readme.txt", "");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    game.OnKey(123, 1);
    console.handlers["screenshot"](ConsoleArg{});
    EXPECT_TRUE(engine.Printed("Screenshot saved: .\\Screenshots\\0001.png\n"));
    EXPECT_TRUE(engine.Printed("Screenshot saved: .\\Screenshots\\0002.png\n"));
    EXPECT_EQ(dir.Read("Screenshots/0002.png").substr(1, 3), "PNG");
}

TEST_F(SessionTest, MissingGameConfigEndsTheProgram) {
    dir.Remove("GameConfig.cfg");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_EQ(engine.errors, std::vector<std::string>{"Can't find file: .\\GameConfig.cfg\n"});
    EXPECT_EQ(system.boxes, std::vector<std::string>{"Can't find file: .\\GameConfig.cfg\n"});
    EXPECT_EQ(engine.shutdowns, 1);
}

TEST_F(SessionTest, LoadingNRecordsTakesNPlusTwoFrames) {
    game.Init();
    const int frames = Load(0, GameModeNormal);
    EXPECT_EQ(frames, 48 + 2); // line.txt holds 48 records
    EXPECT_EQ(progress.maximum, 48);
    EXPECT_EQ(progress.steps, 50);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_EQ(game.MapEntities().size(), 48u);
    EXPECT_EQ(game.Line().nodes.size(), 10u);
    EXPECT_TRUE(windows["Game"].visible);
    EXPECT_FALSE(windows["Load"].visible);
    EXPECT_EQ(texts["MapTimeText"].text, "05:00");
    EXPECT_EQ(texts["MapCarText"].text, "02");
    EXPECT_EQ(texts["MapInfoText"].text, "A Line");
    EXPECT_TRUE(engine.Printed("Start mission: A Line\n"));
    EXPECT_EQ(sound.plays.back(), -(static_cast<int>(sound.states.size()) - 1)); // music plays looping
}

TEST_F(SessionTest, TheLineBuildsRedCarsAndTheWinIsRecorded) {
    game.Init();
    Load(0, GameModeNormal);
    const float t = RunUntil(0, 400000, [&] { return game.GetState() != GameWorking; });
    EXPECT_TRUE(windows["Win"].visible) << "clock " << game.Clock() << ", cars " << game.CarsBuilt();
    EXPECT_EQ(game.CarsBuilt(), 2);
    EXPECT_LT(t, 120000);
    EXPECT_TRUE(engine.Printed("Build a new car. Count: 02/02\n"));
    char record[32];
    std::snprintf(record, sizeof record, "New record: %.2d:%.2d", game.Clock() / 60, game.Clock() % 60);
    EXPECT_EQ(texts["RecordText"].text, record);
    // The record is on disk and in the rebuilt lists; the next official mission is unlocked.
    MissionRecords saved;
    ASSERT_TRUE(fs.Rescan());
    IFile* f = fs.Open(kSavePath, FileRead);
    ASSERT_NE(f, nullptr);
    saved.Read(*f);
    fs.Close(f);
    EXPECT_EQ(saved.progress, 1);
    EXPECT_EQ(saved.records["A Line"].bestTime, game.Clock());
    EXPECT_EQ(mapList.rows[0].cells[3], std::string(record).substr(12));
    EXPECT_FALSE(mapList.rows[1].disabled);
    EXPECT_EQ(std::count(sound.states.begin(), sound.states.end(), SourceStopped), 1); // the music
}

TEST_F(SessionTest, ClockRunsOutAtTheLimitAndLongFramesAreCapped) {
    game.Init();
    Load(1, GameModeNormal); // a one-minute mission
    float t = 0;
    Frame(t += 2500); // a stall passes no more than the cap to the simulation
    EXPECT_EQ(game.GetGameTime(), kMaxFrameMs);
    EXPECT_EQ(game.Clock(), 0);
    for (int i = 0; i < 9; ++i) Frame(t += 100);
    EXPECT_EQ(game.Clock(), 1);
    while (game.Clock() < 59)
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
    ASSERT_TRUE(game.LossCrossesOnShow().Newest(crossX, crossZ));
    const auto assembly = std::find_if(game.Line().nodes.begin(), game.Line().nodes.end(), [](const CNode* n) { return n->kind == KindAssembly; });
    ASSERT_NE(assembly, game.Line().nodes.end());
    EXPECT_EQ(crossX, (*assembly)->x);
    EXPECT_EQ(crossZ, (*assembly)->z);
    // Paused: the time stamp follows the engine, so resuming does not count the pause.
    Frame(t += 60000);
    game.SetState(GameWorking);
    Frame(t += 100);
    EXPECT_EQ(game.Clock(), 60);
}

// A mission nobody can see does not run on (or crawl at the unseen window's slow frame rate): it pauses with
// the Paused window up, and its clock takes up again where it stood once the player resumes.
TEST_F(SessionTest, AMinimisedMissionPausesUntilThePlayerResumes) {
    game.Init();
    Load(1, GameModeNormal);
    float t = 0;
    for (int i = 0; i < 10; ++i) Frame(t += 100);
    EXPECT_EQ(game.Clock(), 1);
    script.strings.clear();
    system.shown = false;
    for (int i = 0; i < 6; ++i) Frame(t += 500); // an unseen window's frames
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.Clock(), 1);
    EXPECT_EQ(std::count(script.strings.begin(), script.strings.end(), "GameQuit:Show()"), 1);
    system.shown = true;
    game.SetState(GameWorking); // Resume
    for (int i = 0; i < 10; ++i) Frame(t += 100);
    EXPECT_EQ(game.Clock(), 2);
}

TEST_F(SessionTest, SurvivalCountsDownAndEachCarAddsTenSeconds) {
    game.Init();
    Load(0, GameModeSurvival);
    EXPECT_EQ(game.Clock(), 300);
    EXPECT_FALSE(texts["MapTimeText"].visible);
    game.OnCarBuilt();
    EXPECT_EQ(game.Clock(), 310);
    EXPECT_TRUE(engine.Printed("Build a new car. Count: 01\n"));
    float t = 0;
    game.SetGameSpeed(4); // four times as many steps a frame
    while (game.GetState() == GameWorking && t < 400000)
        Frame(t += 100);
    EXPECT_EQ(game.GetGameTime(), 310000);
    EXPECT_TRUE(windows["Win"].visible); // time over with a car built is a win
    EXPECT_EQ(game.Records().records.at("A Line").bestCars, 1);
    EXPECT_EQ(texts["RecordText"].text, "New record: 01");
}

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
    while (game.GetState() == GameWorking && game.Clock() < 289) Frame(t += 20);
    EXPECT_FALSE(red());
    const auto ticks = [&] {
        const std::vector<std::string> played = sound.PlayedPaths();
        return std::count(played.begin(), played.end(), ".\\Sound\\Tick.wav");
    };
    EXPECT_EQ(ticks(), 0);
    while (game.GetState() == GameWorking && game.Clock() < 290) Frame(t += 20);
    EXPECT_TRUE(red());
    while (game.GetState() == GameWorking && t < 400000) Frame(t += 20);
    EXPECT_EQ(ticks(), 10); // with 10, 9, ... 1 seconds left
    EXPECT_TRUE(windows["Lose"].visible);
    EXPECT_EQ(sound.PlayedPaths().back(), ".\\Sound\\Lose.wav");

    game.StopMission();
    Load(0, GameModeNormal);
    EXPECT_FALSE(red()); // a new game starts with the clock as it was
    EXPECT_FALSE(windows["LostSign"].visible); // and with nothing lost
    EXPECT_EQ(game.Losses().Total(), 0);
    game.SetAutoplay(true);
    while (game.CarsBuilt() < game.CarTarget() && t < 800000) Frame(t += 20);
    const int clock = game.Clock();
    EXPECT_FALSE(windows["Win"].visible);
    EXPECT_EQ(sound.PlayedPaths().back(), ".\\Sound\\Win.wav");
    for (const CNode* node : game.Line().nodes)
        if (node->kind == KindEnd) {
            const auto& calls = static_cast<RecordingModel*>(node->model)->calls;
            EXPECT_NE(std::find(calls.begin(), calls.end(), "emit:burst"), calls.end()) << "the end node bursts";
        }
    const float won = t;
    while (!windows["Win"].visible && t < won + 5000) Frame(t += 20);
    EXPECT_NEAR(t - won, kCelebrationMs, 40);
    EXPECT_EQ(game.Clock(), clock) << "the clock stands still while the order is celebrated";
    EXPECT_EQ(game.GetState(), GamePaused);
}

// Survival's bonus seconds flash under the clock; the menus' music plays until a mission's fades in over it.
TEST_F(SessionTest, TheSurvivalBonusFlashesAndTheMenuMusicFadesIntoTheMissions) {
    game.Init();
    Frame(20);
    const int menu = sound.SourceOf(".\\Sound\\Menu.wav");
    ASSERT_GE(menu, 0);
    EXPECT_EQ(sound.states[static_cast<size_t>(menu)], SourcePlaying);
    Load(0, GameModeSurvival);
    const int mission = sound.SourceOf(".\\Sound\\BGM.wav");
    ASSERT_GE(mission, 0);
    EXPECT_EQ(sound.fades[mission], 0.0f);
    float t = 20;
    Frame(t += kCrossfadeMs / 2);
    EXPECT_NEAR(sound.fades[mission], 0.5f, 0.05f);
    EXPECT_NEAR(sound.fades[menu], 0.5f, 0.05f);
    Frame(t += kCrossfadeMs / 2 + 20);
    EXPECT_EQ(sound.fades[mission], 1.0f);
    EXPECT_EQ(sound.states[static_cast<size_t>(menu)], SourceStopped);

    game.SetAutoplay(true);
    while (game.CarsBuilt() == 0 && t < 400000) Frame(t += 20);
    ASSERT_EQ(game.CarsBuilt(), 1);
    EXPECT_EQ(texts["GameBonusText"].text, "+10 s");
    int shown = 0;
    const float built = t;
    while (t < built + kBonusFlashMs + 200) {
        Frame(t += 20);
        shown += texts["GameBonusText"].visible;
    }
    EXPECT_GT(shown, 10);                 // it blinks while it lasts
    EXPECT_LT(shown, kBonusFlashMs / 20); // not all the time
    EXPECT_FALSE(texts["GameBonusText"].visible);
}

// The render settings the backdrop reads: at the lowest effect level it stands still.
class BackdropEffects final : public StubRenderConfig {
public:
    RenderSettings& GetSettings() override { return settings; }
    RenderSettings settings{0, 0, 0, 0, 1};
};

// A new backdrop catches up on the first seconds of its run a slice a frame, so that the menus never stall
// while it starts.
TEST_F(SessionTest, ANewBackdropCatchesUpOverSeveralFramesWithoutStallingTheMenus) {
    BackdropEffects effects;
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    system.frequency = 1000, system.counterStep = 1; // each look at the clock finds a millisecond gone
    game.EnableBackdrop(true);
    game.Init();
    float t = 0;
    Frame(t);
    ASSERT_FALSE(game.BackdropMission().empty());
    EXPECT_GT(game.GetGameTime(), 0);
    EXPECT_LT(game.GetGameTime(), kBackdropWarmUpMs / 10); // one slice, not the whole warm-up
    int frames = 1;
    while (game.GetGameTime() < kBackdropWarmUpMs && frames < 2000) {
        Frame(t += 33);
        ++frames;
    }
    EXPECT_GT(frames, 20);
    EXPECT_GE(game.GetGameTime(), kBackdropWarmUpMs);
}

// Behind the menus an official mission plays itself, silent and without cards, under a turning camera; it
// stands still when nobody looks, and gives way to a mission or the editor. Its run over, another follows.
TEST_F(SessionTest, TheMenusShowALiveMissionThatStandsStillWhenNobodyLooks) {
    BackdropEffects effects;
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.EnableBackdrop(true);
    game.Init();
    float t = 0;
    Frame(t);
    const std::string first = game.BackdropMission();
    EXPECT_TRUE(first == "A Line" || first == "B Short") << first;
    EXPECT_EQ(game.BackdropRun().Entities().size(), 48u);
    EXPECT_FALSE(game.BackdropRun().Items().empty()) << "parts are on their way when it comes into view";
    EXPECT_TRUE(windows["Menu"].visible);
    EXPECT_FALSE(windows["Game"].visible);
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.GetMode(), GameModeNone);
    for (const char* card : {"Crucible", "Armor", "Misc", "Help"})
        EXPECT_FALSE(windows[card].visible) << card;

    // Live: the simulation and the camera move with the engine's time.
    const auto pose = [&] {
        Vector3 eye, target;
        game.GetCameraPose(eye, target);
        return eye;
    };
    EXPECT_TRUE(game.IsBackdropLive());
    const float simulated = game.GetGameTime();
    const Vector3 eye = pose();
    Frame(t += 100);
    EXPECT_FLOAT_EQ(game.GetGameTime(), simulated + 100);
    EXPECT_NE(pose().x, eye.x);

    // Nobody looks: it holds its frame.
    const struct {
        bool shown, focused;
        double idleMs;
        int effect;
    } still[] = {{false, true, 0, 1}, {true, false, 0, 1}, {true, true, kBackdropIdleMs, 1}, {true, true, 0, 0}};
    for (const auto& c : still) {
        system.shown = c.shown, system.focused = c.focused, system.idleMs = c.idleMs, effects.settings.effect = c.effect;
        const float before = game.GetGameTime();
        const Vector3 held = pose();
        EXPECT_FALSE(game.IsBackdropLive());
        Frame(t += 100);
        EXPECT_EQ(game.GetGameTime(), before);
        EXPECT_EQ(pose().x, held.x);
    }
    system.shown = system.focused = true, system.idleMs = 0, effects.settings.effect = 1;

    // Its run over (its cars built, or four minutes), another mission follows.
    while (game.BackdropMission() == first && t < 600000) Frame(t += 20);
    EXPECT_NE(game.BackdropMission(), first);
    EXPECT_EQ(game.BackdropRun().Entities().size(), 48u);
    for (const std::string& path : sound.PlayedPaths())
        EXPECT_EQ(path, ".\\Sound\\Menu.wav") << "the backdrop is silent";

    // A mission takes its place, and it comes back with the menus.
    Load(0, GameModeNormal);
    EXPECT_FALSE(game.IsBackdropLive());
    EXPECT_EQ(scene.liveEntries, 48 + static_cast<int>(game.Items().size())) << "nothing of the backdrop is left";
    EXPECT_EQ(game.Clock(), 0);
    game.StopMission();
    Frame(t += 20);
    EXPECT_TRUE(game.IsBackdropLive());
    // So does the editor.
    game.ShowEditor();
    EXPECT_TRUE(game.Line().nodes.empty());
    EXPECT_TRUE(game.MapEntities().empty());
    EXPECT_TRUE(game.Items().empty());
}

// The line under the mission list's title says what is new in the selected mission, from the par file; a
// mission without a note or no selection shows the list's own hint, and a locked row says what opens it
// (in either list). Delete is there for a custom mission only, also after the page is shown again.
TEST_F(SessionTest, TheMissionListSaysWhatIsNewInTheSelectedMission) {
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\npar 50 1 B Short\r\nnote A Line|New: a line.\r\nnote B Short|New: short.\r\n");
    ASSERT_TRUE(fs.Rescan());
    for (const char* name : {"StartPanelHint", "SurvivalPanelHint"}) {
        texts[name].text = "Pick a mission";
        ui.widgets[name] = &texts[name];
    }
    ui.widgets["StartPanelDelete"] = &windows["StartPanelDelete"];
    windows["StartPanelDelete"].parent = &windows["Start"];
    game.Init();
    windows["Start"].visible = true;
    const std::string lockedNormal = "Locked: the missions open one by one; win mission 1 next.";
    const std::string lockedSurvival = "Locked: win this mission in normal play first.";
    const struct {
        int row;
        const char* line;
        bool deletable;
    } cases[] = {{0, "New: a line.", false}, {1, lockedNormal.c_str(), false}, {-1, "Pick a mission", false},
                 {2, "Pick a mission", true},  {0, "New: a line.", false}};
    float t = 0;
    for (const auto& c : cases) {
        mapList.SetCurSel(c.row);
        windows["StartPanelDelete"].visible = true; // the page shown again shows all its buttons
        Frame(t += 20);
        EXPECT_EQ(texts["StartPanelHint"].text, c.line) << "row " << c.row; // row 1 is locked, row 2 custom
        EXPECT_EQ(windows["StartPanelDelete"].visible, c.deletable) << "row " << c.row;
    }
    survivalList.SetCurSel(0);
    Frame(t += 20);
    EXPECT_EQ(texts["SurvivalPanelHint"].text, lockedSurvival);
}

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
    const std::vector<int> cars = game.CarTimes();
    ASSERT_EQ(cars.size(), 2u);
    const std::string saved = dir.Read("Replay/A Line.rpl");
    Replay best;
    std::string error;
    ASSERT_TRUE(ParseReplay(saved, best, error)) << error;
    EXPECT_EQ(best.clicks, game.Recording().clicks);
    EXPECT_FALSE(best.clicks.empty());
    EXPECT_EQ(best.cars, 2);
    EXPECT_EQ(best.seconds, game.Clock());
    // The strategy won it: the record is marked as helped, in the best run and beside the save file.
    EXPECT_TRUE(best.autoplay);
    EXPECT_EQ(dir.Read("Helped.txt"), "tarnholt-helped 1\r\nnormal A Line\r\n");
    EXPECT_EQ(texts["ParText"].text, "Par 01:40: beaten by " + std::to_string(100 - game.Clock()) + " s!");

    game.RefreshMissionLists(); // as the mission list does when it opens
    char record[16];
    std::snprintf(record, sizeof record, "%.2d:%.2d*", best.seconds / 60, best.seconds % 60);
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], record);
    windows["Win"].visible = false;
    ASSERT_TRUE(game.WatchReplay(0));
    for (int frames = 0; game.GetState() == GameLoading && frames < 10000; ++frames)
        Frame(t);
    EXPECT_TRUE(game.IsWatchingReplay());
    EXPECT_TRUE(windows["ReplaySign"].visible); // the screen says what is playing
    game.SetGameSpeed(4);
    game.OnKey(1, 1); // a click of the player's: ignored while watching
    while (game.GetState() == GameWorking && t < 800000)
        Frame(t += 20);
    EXPECT_TRUE(windows["Win"].visible);
    EXPECT_EQ(game.CarTimes(), cars);
    EXPECT_EQ(game.Recording().clicks, best.clicks);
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
                if (CTurnNode* turn = paced.Next(game.Line().nodes, game.Items(), now)) {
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
    const std::vector<int> cars = game.CarTimes();
    const std::vector<ReplayClick> clicks = game.Recording().clicks;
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
        EXPECT_EQ(game.CarTimes(), cars) << speed;
        EXPECT_EQ(game.Recording().clicks, clicks) << speed;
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
    for (int i = 1; i <= 3; ++i) std::filesystem::remove(dir.Path() + "/Save.save." + std::to_string(i));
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
    EXPECT_TRUE(game.Records().records.empty());
    EXPECT_EQ(game.Records().progress, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save") && !dir.Read("Save.save").empty());
    game.RefreshMissionLists();
    EXPECT_TRUE(mapList.rows[1].disabled) << "watching unlocked the next mission";
    EXPECT_EQ(mapList.rows[0].cells[kRecordColumn], "");

    game.StopMission();
    game.SetMode(GameModeNormal);
    EXPECT_FALSE(game.WatchReplay(1)); // no best run of B Short
    EXPECT_EQ(game.GetMode(), GameModeNone);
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
        {GameModeNormal, 99, 2, 0, "Par 01:40: beaten by 1 s!"},
        {GameModeNormal, 100, 2, 0, "Par 01:40: equalled!"},
        {GameModeNormal, 101, 2, 1, "Par 01:40: 1 s over   1 hint"},
        {GameModeSurvival, 0, 6, 0, "Par 5 cars: beaten!"},
        {GameModeSurvival, 0, 5, 2, "Par 5 cars: equalled!   2 hints"},
        {GameModeSurvival, 0, 4, 0, "Par 5 cars: 1 to go"},
    };
    const ParTime& par = lists.Pars().at("A Line");
    for (const auto& c : cases) {
        lists.ShowWinLines(RunOutcome::ParLine(&par, c.mode, c.clock, c.cars, c.hints), "");
        EXPECT_EQ(texts["ParText"].text, c.line);
    }
    lists.ShowWinLines(RunOutcome::ParLine(nullptr, GameModeNormal, 99, 2, 0), ""); // the editor's test run has no par
    EXPECT_EQ(texts["ParText"].text, "");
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

// A player who asks for a hint whenever none is on show and clicks the marked turn point until it points
// the marked way wins, and the run counts its hints; a replay is watched without them.
TEST_F(SessionTest, FollowingEveryHintWins) {
    game.Init();
    Load(0, GameModeNormal);
    float t = 0;
    int clicks = 0;
    while (game.GetState() == GameWorking && t < 400000) {
        if (game.ShowHint() && game.Hint().turn->CurrentExit() != game.Hint().exit) {
            // The console says where the marked turn point is on the screen; the pointer there hovers it.
            int x = -1, y = -1;
            ASSERT_EQ(std::sscanf(engine.prints.back().c_str(), "Hint: click the marked turn point (at %d,%d", &x, &y), 2)
                << engine.prints.back();
            system.mouseX = x, system.mouseY = y;
            Frame(t);
            ASSERT_EQ(game.GetHoveredNode(), game.Hint().turn) << x << "," << y;
            SendGameEvent(game.Hint().turn, g_evNodeClick);
            ++clicks;
        }
        Frame(t += 20);
    }
    EXPECT_TRUE(windows["Win"].visible);
    EXPECT_GT(clicks, 0);
    EXPECT_GT(game.Recording().hints, 0);
    EXPECT_LE(game.Recording().hints, clicks); // one hint a part, however often it was asked for
    EXPECT_NE(texts["ParText"].text.find(std::to_string(game.Recording().hints) + " hint"), std::string::npos);
    EXPECT_FALSE(game.ShowHint()); // the mission is over
}

// A record that cannot be saved (a full disk) is said on the Win window and in the notices over it; the save
// file and its backups stay as they were.
TEST_F(SessionTest, ARecordThatCannotBeSavedIsSaidOnScreen) {
    const std::string save = SaveBytes(0, {{"Other", 90, 0}}), backup = SaveBytes(0, {});
    dir.Write("Save.save", save);
    dir.Write("Save.save.1", backup);
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    Load(0, GameModeNormal);
    {
        const FileSizeLimit full(0);
        RunUntil(0, 400000, [&] { return game.GetState() != GameWorking; });
    }
    ASSERT_EQ(game.CarsBuilt(), 2);
    char record[48];
    std::snprintf(record, sizeof record, "New record: %.2d:%.2d (not saved)", game.Clock() / 60, game.Clock() % 60);
    EXPECT_EQ(texts["RecordText"].text, record);
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_NE(texts["NoticeText"].text.find("Cannot write Save.save: the file is larger than the system allows."), std::string::npos)
        << texts["NoticeText"].text;
    EXPECT_NE(texts["NoticeText"].text.find("Cannot write Replay/A Line.rpl: "), std::string::npos) << texts["NoticeText"].text;
    EXPECT_EQ(dir.Read("Save.save"), save);
    EXPECT_EQ(dir.Read("Save.save.1"), backup);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save.2"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Replay/A Line.rpl"));
}

// A player's own win earns the marks it reached, kept in a file of their own and shown in the Win window and
// the mission list; marks add up over runs, and a run the strategy played earns none.
TEST_F(SessionTest, MarksAreEarnedByThePlayersOwnWinAndKeptInAFileOfTheirOwn) {
    dir.Write("Map/Par.txt", "par 1000 3 A Line\r\npar 50 1 B Short\r\ngoal A Line|nohints\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_EQ(mapList.rows[0].cells[kMarksColumn], "0/3");
    EXPECT_EQ(mapList.rows[2].cells[kMarksColumn], "") << "a custom mission has no marks";
    Load(0, GameModeNormal);
    float t = 0;
    while (game.GetState() == GameWorking && t < 400000) {
        if (game.ShowHint() && game.Hint().turn->CurrentExit() != game.Hint().exit) SendGameEvent(game.Hint().turn, g_evNodeClick);
        Frame(t += 20);
    }
    ASSERT_TRUE(windows["Win"].visible);
    ASSERT_GT(game.Recording().hints, 0);
    EXPECT_EQ(dir.Read("Marks.txt"), "tarnholt-marks 1\r\n110 A Line\r\n");
    EXPECT_EQ(texts["MarksText"].text, "Marks 2 of 3: won, within par 16:40. Not yet: no hints.");
    EXPECT_EQ(mapList.rows[0].cells[kMarksColumn], "2/3");
    mapList.SetCurSel(0);
    Frame(t += 20);
    EXPECT_EQ(texts["MarksGoalText"].text, "Marks: win, par 16:40, no hints (2 of 3 earned)");

    // The strategy wins it again: nothing is earned, nothing is taken away.
    windows["Win"].visible = false;
    game.StopMission();
    Load(0, GameModeNormal);
    game.SetAutoplay(true);
    while (game.GetState() == GameWorking && t < 800000)
        Frame(t += 20);
    game.SetAutoplay(false);
    ASSERT_TRUE(windows["Win"].visible);
    EXPECT_EQ(dir.Read("Marks.txt"), "tarnholt-marks 1\r\n110 A Line\r\n");
    EXPECT_NE(texts["MarksText"].text.find("The strategy played this run, so it earns no marks."), std::string::npos) << texts["MarksText"].text;

    // A bad line is left out, the other lines still count, the file as it was is kept aside and the
    // player is told on screen (once, however often the lists are built).
    const std::string damaged = "tarnholt-marks 1\r\n9 A Line\r\n100 B Short\r\n";
    dir.Write("Marks.txt", damaged);
    game.RefreshMissionLists();
    const std::string said = "Marks.txt: line 2: bad marks (left out); the file as it was is kept as Marks.txt.damaged";
    ASSERT_FALSE(engine.warnings.empty());
    EXPECT_EQ(engine.warnings.back(), said + "\n");
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_EQ(texts["NoticeText"].text, said + ".");
    EXPECT_EQ(dir.Read("Marks.txt.damaged"), damaged);
    EXPECT_EQ(mapList.rows[0].cells[kMarksColumn], "0/3");
    EXPECT_EQ(mapList.rows[1].cells[kMarksColumn], "1/3");
    const size_t warnings = engine.warnings.size();
    game.RefreshMissionLists();
    EXPECT_EQ(engine.warnings.size(), warnings);
}

TEST_F(SessionTest, ABrokenParFileGivesNoParsAndAMessage) {
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\npar soon 3 B Short\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_TRUE(game.ParTimes().empty());
    ASSERT_FALSE(engine.warnings.empty());
    EXPECT_EQ(engine.warnings.back(), "Par times refused: .\\Map\\Par.txt: line 2: bad time\n");
    EXPECT_EQ(mapList.rows[0].cells[kParColumn], "");
}

// A key rebound on the Controls page drives its action at once and the old key no longer does, and the
// tooltips and help card name it; the keys file it writes is what the next start reads; Escape keeps the old key.
TEST_F(SessionTest, AReboundKeyDrivesItsActionAndIsKeptForTheNextStart) {
    game.Init();
    Load(0, GameModeNormal);
    ASSERT_TRUE(game.CaptureKey(KeyActionSpeed4));
    EXPECT_TRUE(game.IsCapturingKey());
    game.OnKey(KEY_MOUSE_LEFT, 1); // a click goes on to the interface
    EXPECT_TRUE(game.IsCapturingKey());
    game.OnKey('K', 1);
    game.OnKey('K', 0);
    EXPECT_FALSE(game.IsCapturingKey());
    game.OnKey('3', 1);
    EXPECT_EQ(game.GetGameSpeed(), 1) << "the old key still drives it";
    game.OnKey('K', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
    EXPECT_NE(dir.Read("Keys.cfg").find("speed-4 K\r\n"), std::string::npos);
    ASSERT_TRUE(game.CaptureKey(KeyActionSpeed4));
    game.OnKey(KEY_ESCAPE, 1);
    EXPECT_FALSE(game.IsCapturingKey());
    EXPECT_EQ(game.Keys()[KeyActionSpeed4], 'K');
    EXPECT_FALSE(game.CaptureKey(-1)); // nothing was awaited
    // The tooltip and the help card name the key the player chose, not the default.
    EXPECT_EQ(texts["GameSpeed4TipText"].text, "Four times as fast (K)");
    EXPECT_GE(toolTips["GameSpeed4Tip"].width, 0) << "placed again for its new text";
    EXPECT_EQ(texts["HelpLine3"].text, "Space holds, 1 2 K set the speed, H hints.");
    EXPECT_EQ(texts["GameHintTipText"].text, "Show the turn point to click next (H)");
    game.ResetKeys();
    EXPECT_EQ(game.Keys(), DefaultKeys());
    EXPECT_EQ(dir.Read("Keys.cfg"), FormatKeys(DefaultKeys()));
    EXPECT_EQ(texts["GameSpeed4TipText"].text, "Four times as fast (3)");
}

TEST_F(SessionTest, TheKeysFileIsReadAtStart) {
    dir.Write("Keys.cfg", "speed-4 K\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    Load(0, GameModeNormal);
    game.OnKey('K', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
    EXPECT_TRUE(engine.warnings.empty());
}

TEST_F(SessionTest, ABrokenKeysFileLeavesTheDefaultsWithAMessage) {
    dir.Write("Keys.cfg", "speed-4 K\r\nspeed-4 L\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    const std::string said = "Keys refused: Keys.cfg: line 2: action named twice; the default keys are used";
    EXPECT_TRUE(engine.warnings.size() == 1 && engine.warnings[0] == said + "\n");
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_EQ(texts["NoticeText"].text, said + ".");
    Load(0, GameModeNormal);
    game.OnKey('3', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
}

// A keys file that gives every action one key is read, but said on screen, and the console's key still
// opens and closes the console (Escape has no name a keys file could give it).
TEST_F(SessionTest, AKeysFileSharingOneKeyIsSaidAndTheConsoleKeepsItsKey) {
    std::string keys;
    for (int i = 0; i < KeyActionCount; ++i) keys += std::string(KeyActionOf(i).id) + " H\r\n";
    dir.Write("Keys.cfg", keys);
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    const std::string said = "Keys.cfg: H is used by " + std::to_string(KeyActionCount) + " actions; the console keeps its key";
    EXPECT_EQ(engine.warnings, std::vector<std::string>{said + "\n"});
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_EQ(texts["NoticeText"].text, said + ".");
    EXPECT_EQ(game.ListKeys(nullptr), said.substr(10));
    Load(0, GameModeNormal);
    game.OnKey('H', 1);
    EXPECT_TRUE(windows["Console"].visible);
    EXPECT_TRUE(console.isOpen);
    game.OnKey('H', 0);
    game.OnKey('H', 1);
    EXPECT_FALSE(windows["Console"].visible);
    EXPECT_FALSE(console.isOpen);
}

TEST_F(SessionTest, SurvivalWithoutCarsIsLost) {
    game.Init();
    Load(0, GameModeSurvival);
    game.StopMission();
    EXPECT_TRUE(windows["Survival"].visible);
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_TRUE(game.MapEntities().empty());
    // Reopen and let the clock run out with no car.
    Load(0, GameModeSurvival);
    game.AddTime(-295);
    float t = 0;
    while (game.GetState() == GameWorking && t < 20000)
        Frame(t += 250);
    EXPECT_TRUE(windows["Lose"].visible);
    EXPECT_FALSE(windows["Win"].visible);
}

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
    EXPECT_TRUE(game.HelpShown(std::string(first) == "Crucible" ? 0 : 2));
    game.ResetHelp();
    EXPECT_FALSE(game.HelpShown(7));
}

// A mission's own card comes once its first part is on the floor, and a factory rule's card the first time a
// run meets it; each pauses the factory, shows its one picture, and comes once a run of the program.
TEST_F(SessionTest, RuleCardsComeWhenTheirRuleFirstMatters) {
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n"
                                "h0 1\r\nh1 1\r\nh2 1\r\nh3 1\r\nh4 1\r\nh5 1\r\nh6 1\r\nh7 1\r\nh8 1\r\n");
    dir.Write("Map/Par.txt", "par 100 3 A Line\r\ncard A Line|Ring|Round it goes.\r\n");
    ASSERT_TRUE(fs.Rescan());
    for (const char* name : {"RuleCard", "RuleCardRing", "RuleCardDestroyed", "RuleCardAssembly"}) ui.widgets[name] = &windows[name];
    for (const char* name : {"RuleCardTitle", "RuleCardText"}) ui.widgets[name] = &texts[name];
    game.Init();
    Load(0, GameModeNormal);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_FALSE(windows["RuleCard"].visible) << "no card before a part is on the floor";
    float t = RunUntil(0, 20000, [&] { return game.GetState() != GameWorking; });
    ASSERT_TRUE(windows["RuleCard"].visible) << "at " << t;
    EXPECT_FALSE(game.Items().empty());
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
        {ItemArmor, KindEngine, "Wrong machine: destroyed", "RuleCardDestroyed", "so it destroyed that armor. Armor belongs in the body machine."},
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
            for (const char* help : {"Help", "Crucible", "Armor", "Misc", "Motor", "Carbody", "Car", "Redcar"}) // the help cards come again too
                if (windows[help].visible) windows[help].visible = false, game.SetState(GameWorking);
            return game.GetState() != GameWorking;
        });
        EXPECT_EQ(windows["RuleCard"].visible, reset) << "at " << game.GetGameTime() << " " << testing::PrintToString(engine.prints);
        windows["RuleCard"].visible = false;
    }
}

TEST_F(SessionTest, MinimapDrawsEntitiesAndVisibleItems) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 8000, [] { return false; });
    renderer.rects.clear();
    game.DrawMinimap(256, 256);
    // One mark per entity, then one per item on the move, each in its palette colour.
    size_t visibleItems = 0;
    for (const CItem* item : game.Items()) visibleItems += !item->hidden;
    ASSERT_EQ(renderer.rects.size(), game.MapEntities().size() + visibleItems);
    EXPECT_GT(visibleItems, 0u);
    auto near = [](const Color& c, float r, float g, float b) {
        return std::fabs(c.r - r) < 0.01f && std::fabs(c.g - g) < 0.01f && std::fabs(c.b - b) < 0.01f;
    };
    size_t at = 0;
    int decides = 0, merges = 0;
    for (const MapEntity& e : game.MapEntities()) {
        const Color& c = renderer.rects[at++];
        if (e.kind == KindStart) {
            EXPECT_TRUE(near(c, 0xD8 / 255.0f, 0xDE / 255.0f, 0xE5 / 255.0f)) << "the start in white";
        }
        if (e.kind == KindTurn) {
            // Yellow only where the player chooses: a merge is drawn as a plain junction, in steel.
            const CNode* node = nullptr;
            for (const CNode* n : game.Line().nodes)
                if (n->x == e.x && n->z == e.z) node = n;
            ASSERT_NE(node, nullptr);
            if (static_cast<const CTurnNode*>(node)->Decides()) {
                EXPECT_TRUE(near(c, 0xF0 / 255.0f, 0xE4 / 255.0f, 0x42 / 255.0f)) << "a turn point that decides in yellow";
                ++decides;
            } else {
                EXPECT_TRUE(near(c, 0x8A / 255.0f, 0x93 / 255.0f, 0x9E / 255.0f)) << "a merge in steel, never yellow";
                ++merges;
            }
        }
        if (e.kind == KindEngine) {
            EXPECT_TRUE(near(c, 0xE6 / 255.0f, 0x9F / 255.0f, 0)) << "the engine machine in orange";
        }
    }
    EXPECT_EQ(decides, 1); // the line's first turn point; the three before the assembly only join lanes
    EXPECT_EQ(merges, 3);
    for (; at < renderer.rects.size(); ++at) EXPECT_FALSE(near(renderer.rects[at], 1, 0, 0)) << "no plain red dots";
}

TEST_F(SessionTest, TheOpeningViewShowsTheWholeMapClearOfTheBarAndTheMinimap) {
    game.Init();
    Load(0, GameModeNormal);
    ASSERT_EQ(game.GetState(), GameWorking);
    const ViewRecord& v = *game.GetActiveCamera()->GetViewRecord();
    const Matrix4 vp = Matrix4Multiply(v.view, v.projection);
    float left = 1, right = -1, bottom = 1, top = -1;
    for (const MapEntity& e : game.MapEntities()) {
        const float* m = vp.m;
        const float w = e.x * m[3] + e.z * m[11] + m[15];
        ASSERT_GT(w, 0);
        const float sx = (e.x * m[0] + e.z * m[8] + m[12]) / w, sy = (e.x * m[1] + e.z * m[9] + m[13]) / w;
        EXPECT_TRUE(sx > -1 && sx < 1 && sy > -1 && sy < 1 - 2 * 40.0f / 480) << e.x << "," << e.z << " is off screen or under the bar";
        EXPECT_FALSE(sx > 1 - 2 * 170.0f / 640 && sy < -1 + 2 * 190.0f / 480) << e.x << "," << e.z << " is under the minimap";
        left = std::min(left, sx), right = std::max(right, sx), bottom = std::min(bottom, sy), top = std::max(top, sy);
    }
    // Framed close: the nodes' centres span most of the screen's width or of the height under the bar (the
    // first framing, which fitted the map's whole rectangle, left a third of mission 1's screen empty).
    EXPECT_TRUE(right - left > 0.75f * 2 || top - bottom > 0.6f * (2 - 2 * 40.0f / 480))
        << "the map spans " << right - left << " x " << top - bottom << " of the screen";
}

TEST_F(SessionTest, StopRestartAndLoadKeepCameraEventsButDropNodeEvents) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 12000, [] { return false; });
    const auto restartWith = [&](auto&& action) {
        ASSERT_FALSE(game.Line().nodes.empty());
        SendGameEvent(game.GetActiveCamera(), g_evCameraMouseMoveEdge, {1});
        SendGameEvent(game.Line().nodes.front(), g_evNodeClick);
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

TEST_F(SessionTest, EditorTestRunStartsFromTheEditedMapAndStopsBackInTheEditor) {
    game.Init();
    MapDocument map;
    std::string error;
    ASSERT_TRUE(MapFromText(ReadFixture("line.txt"), map, error));
    for (const MapEntity& e : map.entities)
        game.MapEntities().push_back(e);
    timeBox.text = "";
    EXPECT_FALSE(game.StartMission(true)); // no time limit typed
    timeBox.text = "2.5";
    carBox.text = "4";
    game.SetMode(GameModeNormal);
    ASSERT_TRUE(game.StartMission(true));
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_EQ(game.GetTimeLimit(), 150);
    EXPECT_EQ(game.CarTarget(), 4);
    EXPECT_EQ(texts["MapInfoText"].text, "Editor Test");
    EXPECT_TRUE(engine.Printed("Start mission: Editor Test\n"));
    game.StopMission();
    EXPECT_EQ(game.GetState(), GameEditing);
    EXPECT_TRUE(windows["Edit"].visible);
    EXPECT_EQ(game.MapEntities().size(), map.entities.size()); // the edited map stays
    EXPECT_TRUE(game.Line().nodes.empty());
}

TEST_F(SessionTest, PickRayFindsTheTurnPointUnderTheMouseAndALeftClickTurnsIt) {
    game.Init();
    Load(0, GameModeNormal);
    // Project the first turn point's centre to the screen with the camera's own matrices.
    const ViewRecord& view = *game.GetCameraView();
    const float p[4] = {-187.5f, 0, -12.5f, 1};
    float clip[4] = {};
    const Matrix4 vp = Matrix4Multiply(view.view, view.projection);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            clip[c] += p[r] * vp.At(r, c);
    system.mouseX = static_cast<int>((clip[0] / clip[3] + 1) / 2 * 800);
    system.mouseY = static_cast<int>((1 - clip[1] / clip[3]) / 2 * 600);
    Frame(20);
    EXPECT_FLOAT_EQ(game.HoveredCell().x, -187.5f);
    EXPECT_FLOAT_EQ(game.HoveredCell().y, -12.5f);
    ASSERT_NE(game.GetHoveredNode(), nullptr);
    auto* turn = static_cast<CTurnNode*>(game.GetHoveredNode());
    EXPECT_EQ(turn->kind, KindTurn);
    game.OnKey(1, 1);
    Frame(40);
    EXPECT_EQ(turn->CurrentExit(), 1);
    // Big nodes stand on cell corners and are never hovered.
    system.mouseX = 0;
    system.mouseY = 300; // the left edge also starts edge scrolling
    Frame(60);
    EXPECT_TRUE(game.GetActiveCamera()->IsMoving());
}

// The cell under a screen point for a view record, found by unprojecting two depths through the inverse
// of view x projection.
Vector2 CellUnder(const ViewRecord& view, float sx, float sy) {
    const Matrix4 inverse = Matrix4Inverse(Matrix4Multiply(view.view, view.projection));
    Vector3 points[2];
    for (int k = 0; k < 2; ++k) {
        const float ndc[4] = {2 * sx / 800 - 1, 1 - 2 * sy / 600, k == 0 ? 0.5f : 0.9f, 1};
        float world[4] = {};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                world[c] += ndc[r] * inverse.At(r, c);
        points[k] = {world[0] / world[3], world[1] / world[3], world[2] / world[3]};
    }
    const float s = points[0].y / (points[0].y - points[1].y);
    const float px = points[0].x + s * (points[1].x - points[0].x);
    const float pz = points[0].z + s * (points[1].z - points[0].z);
    return {12.5f + std::floor(px / 25) * 25, std::floor(pz / -25) * -25 - 12.5f};
}

TEST_F(SessionTest, PickRayUsesTheCameraAsDrawnBeforeThisFrameMovesIt) {
    game.Init();
    Load(0, GameModeNormal);
    system.mouseX = 0; // the left edge: the camera scrolls every frame
    system.mouseY = 290; // off a cell boundary, where the test's arithmetic and the game's may round apart
    float t = 0;
    Frame(t += 20);
    Frame(t += 20);
    const float startX = game.GetCameraView()->eye.x;
    for (int i = 0; i < 3; ++i) {
        const Vector2 expected = CellUnder(*game.GetCameraView(), 0, 290);
        Frame(t += 500);
        EXPECT_FLOAT_EQ(game.HoveredCell().x, expected.x) << "frame " << i;
        EXPECT_FLOAT_EQ(game.HoveredCell().y, expected.y) << "frame " << i;
    }
    EXPECT_LT(game.GetCameraView()->eye.x, startX - 25); // it did scroll by more than a cell
}

TEST_F(SessionTest, RawPartChoice) {
    game.Init();
    // Without assembly nodes parts alternate without repeating a start node's previous part.
    int previous = game.ChooseRawPart(0);
    for (int i = 0; i < 50; ++i) {
        engine.time += 7;
        const int part = game.ChooseRawPart(0);
        EXPECT_NE(part, previous);
        EXPECT_TRUE(part == ItemArmor || part == ItemCrucible || part == ItemMisc);
        previous = part;
    }
    // With an assembly node the parts it still needs come first.
    Load(0, GameModeNormal);
    ASSERT_EQ(game.Line().assemblyCount, 1);
    std::set<int> first;
    float t = 0;
    for (int i = 0; i < 40; ++i) {
        Frame(t += kSimStepMs); // each choice at another game time draws afresh
        first.insert(game.ChooseRawPart(0));
    }
    EXPECT_EQ(first, (std::set<int>{ItemArmor, ItemCrucible, ItemMisc}));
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
    EXPECT_EQ(game.Clock(), 20); // the clock runs and nothing breaks
}

TEST_F(SessionTest, KeysDriveTheSession) {
    game.Init();
    Load(0, GameModeNormal);
    game.OnKey(96, 1); // the console character
    EXPECT_TRUE(windows["Console"].visible);
    EXPECT_EQ(ui.top, &windows["Console"]);
    EXPECT_TRUE(console.isOpen);
    game.OnKey(96, 1);
    EXPECT_FALSE(windows["Console"].visible);
    EXPECT_EQ(ui.top, nullptr);

    game.OnKey(39, 1); // right arrow held: key scrolling
    Frame(100);
    Frame(1100);
    const float x = game.GetActiveCamera()->GetTarget()->x;
    EXPECT_GT(x, 40);
    game.OnKey(39, 0);
    Frame(1200);
    EXPECT_FALSE(game.GetActiveCamera()->IsMoving());

    script.strings.clear(); // the top bar was told the mission's speed when it opened
    game.OnKey(27, 1);
    EXPECT_EQ(script.strings, std::vector<std::string>{"GameQuit:Show()"});
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(sound.states.back(), SourcePaused); // pausing pauses the music
    game.SetState(GameWorking);
    EXPECT_EQ(sound.states.back(), SourcePlaying);
}

TEST_F(SessionTest, RestartKeepsTheLineAndNextMissionOpensTheFollowingRow) {
    game.Init();
    Load(0, GameModeNormal);
    RunUntil(0, 30000, [] { return false; });
    ASSERT_FALSE(game.Items().empty());
    game.RestartMission();
    EXPECT_TRUE(game.Items().empty());
    EXPECT_EQ(game.Clock(), 0);
    EXPECT_EQ(game.Line().nodes.size(), 10u);
    EXPECT_EQ(game.GetState(), GameWorking);
    EXPECT_TRUE(engine.Printed("Restart mission : A Line\n"));
    game.NextMission();
    EXPECT_EQ(game.GetState(), GameLoading);
    EXPECT_EQ(texts["MapInfoText"].text, "B Short");
    Load(1, GameModeNormal);
    game.NextMission(); // the last official row is followed by the custom one
    EXPECT_EQ(texts["MapInfoText"].text, "Broken");
}

} // namespace
} // namespace th

namespace th {
namespace {

// The interface's scripts drive the real session through the host functions.
TEST_F(SessionTest, ScriptFunctionsDriveTheRealSession) {
    game.Init();
    CScript lua;
    ASSERT_TRUE(lua.Init());
    ScopedGlobal<IScript> luaSlot{g_script, &lua};
    auto run = [&](const char* statement) { EXPECT_EQ(lua.DoString(statement), 0) << statement; };
    run("SetGameMode('Survival')"); // the comparison is exact: nothing changes
    EXPECT_EQ(game.GetMode(), GameModeNone);
    run("SetGameMode('normal') loaded = LoadMap(0)");
    EXPECT_EQ(lua.GetInteger("loaded"), 1);
    EXPECT_EQ(game.GetState(), GameLoading);
    RunUntil(0, 2000, [&] { return game.GetState() != GameLoading; });
    run("SetGameState('working')");
    EXPECT_EQ(game.GetState(), GameWorking);
    run("SetGameState('pause')");
    EXPECT_EQ(game.GetState(), GamePaused);
    run("mouse, keys, tips, help = LoadGameOptions()");
    EXPECT_EQ(lua.GetInteger("mouse"), 5);
    EXPECT_EQ(lua.GetInteger("tips"), 1);
    run("StopGame()");
    EXPECT_TRUE(windows["Start"].visible || windows["Menu"].visible);
    run("assert(LoadMap(99) == 0)"); // no such row
}

} // namespace
} // namespace th
