// The real game session driven frame by frame on fakes, with the real file system, the real simulation and
// maps written by the map tool's library, through the session as a whole: start-up and the end of the
// program, the console's commands (screenshots, autoplay) and the interface scripts' host functions. The
// session's parts have test files of their own beside this one, in the folders of the parts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "script/CScript.h"

namespace th {
namespace {

TEST_F(SessionTest, StartUpShowsTheMenuWithBothMissionLists) {
    game.Init();
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.GetMode(), GameModeNone);
    EXPECT_TRUE(windows["Menu"].visible);
    EXPECT_EQ(texts["GameVersion"].text, "Ver 1.0");
    EXPECT_EQ(ui.layouts, (std::vector<std::string>{".\\UIFiles\\Game.xml", ".\\UIFiles\\Menu.xml"}));
    EXPECT_EQ(console.commands, (std::vector<std::string>{"quit", "exit", "showfps", "shader", "frame", "drawdetail",
                                                          "screenshot", "autoplay", "framecap", "condump", "where"}));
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
    ASSERT_EQ(std::sscanf(engine.prints.back().c_str(), "Ground 0,0 is at %d,%d on the screen", &sx, &sy), 2)
        << engine.prints.back();
    EXPECT_TRUE(sx > 0 && sx < 800 && sy > 0 && sy < 600) << sx << "," << sy;
}

TEST_F(SessionTest, MissingGameConfigEndsTheProgram) {
    dir.Remove("GameConfig.cfg");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    EXPECT_EQ(engine.errors, std::vector<std::string>{"Can't find file: .\\GameConfig.cfg\n"});
    EXPECT_EQ(system.boxes, std::vector<std::string>{"Can't find file: .\\GameConfig.cfg\n"});
    EXPECT_EQ(engine.shutdowns, 1);
}

TEST_F(SessionTest, F12AndTheConsoleSaveNumberedScreenshots) {
    dir.Write("Screenshots/readme.txt", "");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    game.OnKey(123, 1);
    console.handlers["screenshot"](ConsoleArg{});
    // The numbers go on from the last one this program wrote: 0001 and 0002 in a program of its own, later
    // ones when other tests of this one took screenshots before.
    std::vector<int> numbers;
    for (const std::string& p : engine.prints) {
        int number = 0;
        if (std::sscanf(p.c_str(), "Screenshot saved: .\\Screenshots\\%d.png", &number) == 1) numbers.push_back(number);
    }
    ASSERT_EQ(numbers.size(), 2u) << testing::PrintToString(engine.prints);
    EXPECT_GE(numbers[0], 1);
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    char second[64];
    std::snprintf(second, sizeof second, "Screenshot saved: .\\Screenshots\\%.4d.png\n", numbers[1]);
    EXPECT_TRUE(engine.Printed(second));
    std::snprintf(second, sizeof second, "Screenshots/%.4d.png", numbers[1]);
    EXPECT_EQ(dir.Read(second).substr(1, 3), "PNG");
}

// "autoplay" lets the turn-point strategy play the running mission: the line is won without a player.
TEST_F(SessionTest, AutoplayFromTheConsoleWinsTheLine) {
    game.Init();
    Load(0, GameModeNormal);
    console.handlers["autoplay"](ConsoleArg{});
    EXPECT_TRUE(game.IsAutoplay());
    EXPECT_EQ(engine.prints.back(), "Autoplay on\n");
    float t = 0;
    while (t < 200000 && game.GetState() == GameWorking)
        Frame(t += 20);
    EXPECT_TRUE(windows["Win"].visible) << "cars " << game.PlayRun().CarsBuilt();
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
