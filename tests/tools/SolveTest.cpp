// The solver on every official mission the build made: each one is won within its time limit in normal mode
// and builds cars in survival mode. The solver's results are printed, so the run lists each winning time
// against its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gif_lib.h>

#include "game/progress/MissionMarks.h"
#include "game/progress/ParTimes.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

std::vector<std::filesystem::path> OfficialMaps() {
    std::vector<std::filesystem::path> maps;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map"))
        if (e.path().extension() == ".fct") maps.push_back(e.path());
    std::sort(maps.begin(), maps.end());
    return maps;
}

// What a run did: its clicks and red cars with their game times, and how it ended.
std::string PlayedRun(const std::filesystem::path& map, const std::string& options) {
    const ToolResult r = RunTool(SOLVE_PATH, "\"" + map.string() + "\" --quiet " + options);
    std::string lines;
    size_t at = 0;
    while (at < r.output.size()) {
        const size_t nl = r.output.find('\n', at);
        const std::string line = r.output.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        at = nl == std::string::npos ? r.output.size() : nl + 1;
        for (const char* kind : {"click ", "car ", "won ", "lost ", "survived "})
            if (line.rfind(kind, 0) == 0) lines += line + "\n";
    }
    return lines;
}

// Every official mission is won in time and builds cars in survival, and the par times the build shipped are
// the solver's results: its winning time and its survival cars.
TEST(SolveTest, EveryOfficialMissionIsWonInTimeAndItsParIsTheSolversResult) {
    const auto maps = OfficialMaps();
    ASSERT_GE(maps.size(), 3u);
    std::ifstream in(std::string(GAME_DIR) + "/Map/Par.txt", std::ios::binary);
    const std::string parText((std::istreambuf_iterator<char>(in)), {});
    ParTable pars;
    std::string error;
    ASSERT_TRUE(ParseParTimes(parText, pars, error)) << error;
    EXPECT_EQ(pars.size(), maps.size());
    for (const auto& map : maps) {
        const std::string name = map.stem().string();
        const ToolResult normal = RunTool(SOLVE_PATH, "\"" + map.string() + "\" --human --quiet");
        EXPECT_EQ(normal.status, 0) << normal.output;
        const std::string won =
            normal.output.substr(normal.output.rfind("won ") == std::string::npos ? 0 : normal.output.rfind("won "));
        std::printf("%s", won.c_str());
        const ToolResult survival = RunTool(SOLVE_PATH, "\"" + map.string() + "\" --human --survival --quiet");
        EXPECT_EQ(survival.status, 0) << survival.output;
        EXPECT_EQ(survival.output.find("lost"), std::string::npos) << survival.output;
        const std::string survived = survival.output.substr(
            survival.output.rfind("survived") == std::string::npos ? 0 : survival.output.rfind("survived"));
        std::printf("%s", survived.c_str());
        ASSERT_TRUE(pars.count(name)) << name;
        const ParTime& par = pars.at(name);
        char expected[64];
        std::snprintf(expected, sizeof expected, " at %.2d:%.2d of ", par.seconds / 60, par.seconds % 60);
        EXPECT_NE(won.find(expected), std::string::npos) << name << ": par " << par.seconds << " s, solver: " << won;
        EXPECT_NE(survived.find(": " + std::to_string(par.cars) + " cars"), std::string::npos)
            << name << ": par " << par.cars << " cars, solver: " << survived;
        // The strategy's run earns the mission's third mark: its second goal.
        EXPECT_NE(par.goal.kind, GoalKind::None) << name << " has no second goal";
        int cars = 0, clicks = 0, lost = 0;
        const size_t colon = won.find(": ");
        ASSERT_EQ(colon == std::string::npos
                      ? 0
                      : std::sscanf(won.c_str() + colon, ": %d cars, %d clicks, %d lost", &cars, &clicks, &lost),
                  3)
            << won;
        EXPECT_TRUE(GoalReached(par.goal, WonRun{par.seconds, clicks, lost, 0, false}))
            << name << ": " << DescribeMissionGoal(par.goal) << ", solver: " << won;
    }
}

TEST(SolveTest, AMissionPlaysOutTheSameAtEverySpeed) {
    const auto maps = OfficialMaps();
    ASSERT_FALSE(maps.empty());
    const std::string at1 = PlayedRun(maps.back(), "--speed 1");
    ASSERT_NE(at1.find("won "), std::string::npos) << at1;
    EXPECT_EQ(PlayedRun(maps.back(), "--speed 2"), at1);
    EXPECT_EQ(PlayedRun(maps.back(), "--speed 4"), at1);
}

// Every official mission, recorded as the strategy plays it and played back from the file at 1x and 4x: the
// same clicks and the same cars at the same game times, to the millisecond, in both modes.
TEST(SolveTest, EveryRecordedRunReplaysExactlyAtOneAndFourTimesSpeed) {
    TempDir dir;
    for (const auto& map : OfficialMaps()) {
        for (const std::string mode : {"", "--survival --minutes 2"}) {
            const std::string replay = dir.Path() + "/run.rpl";
            const std::string played = PlayedRun(map, mode + " --seed 7 --record " + replay);
            // Two minutes of survival is too short for a car on the longest lines, but never for clicks.
            ASSERT_NE(played.find(mode.empty() ? "car 1 at" : "click "), std::string::npos) << map << mode << "\n" << played;
            EXPECT_EQ(PlayedRun(map, mode + " --replay " + replay), played) << map << mode;
            EXPECT_EQ(PlayedRun(map, mode + " --speed 4 --replay " + replay), played) << map << mode;
        }
    }
}

// A player who follows every hint at a person's pace (asks when no hint is on show or the one on show is
// followed, clicks 0.4 s after a hint appears, at most twice a second, and clicks nothing else) wins every
// official mission on several seeds, and keeps a survival game going.
TEST(SolveTest, FollowingTheHintsWinsEveryOfficialMission) {
    for (const auto& map : OfficialMaps()) {
        for (const char* seed : {"1", "2", "3"}) {
            const std::string played = PlayedRun(map, std::string("--hints --seed ") + seed);
            EXPECT_NE(played.find("won "), std::string::npos) << map << " seed " << seed << "\n" << played;
        }
        const std::string survival = PlayedRun(map, "--hints --survival --minutes 2");
        EXPECT_NE(survival.find("survived "), std::string::npos) << map << "\n" << survival;
    }
}

// --stats: one table row a mission, played at a person's pace; a mission whose limit is too short for that
// pace is marked and makes the run fail.
TEST(SolveTest, StatsPrintATableRowAMissionAndFailAMissionNotWon) {
    const auto maps = OfficialMaps();
    ASSERT_GE(maps.size(), 2u);
    TempDir dir;
    std::ifstream in(maps.front(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const float minutes = 0.25f; // fifteen seconds: no one builds the order in that
    std::memcpy(bytes.data(), &minutes, sizeof minutes);
    dir.Write("Map/Too Short.fct", bytes);
    const std::string root = " --root \"" + std::string(GAME_DIR) + "\"";
    const ToolResult good = RunTool(SOLVE_PATH, "--stats \"" + maps[0].string() + "\" \"" + maps[1].string() + "\"" + root);
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_NE(
        good.output.find(
            "| Mission | Time | Limit | Slack | Clicks | Clicks a minute | Turn points | Lost | Second goal | Survival cars |"),
        std::string::npos);
    for (const auto& map : {maps[0], maps[1]})
        EXPECT_NE(good.output.find("| " + map.stem().string() + " | "), std::string::npos) << good.output;
    const ToolResult bad = RunTool(SOLVE_PATH, "--stats \"" + dir.Path() + "/Map/Too Short.fct\"" + root);
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("| Too Short | lost | 00:15 | not won |"), std::string::npos) << bad.output;
}

TEST(SolveTest, ABadMapOrFolderIsRefused) {
    EXPECT_EQ(RunTool(SOLVE_PATH, "/no/such/map.fct").status, 2);
    EXPECT_EQ(RunTool(SOLVE_PATH, "").status, 2);
    TempDir dir;
    dir.Write("bad.rpl", "tarnholt-replay 1\r\nmission x\r\nend 00000000\r\n");
    const auto maps = OfficialMaps();
    ASSERT_FALSE(maps.empty());
    const ToolResult refused = RunTool(SOLVE_PATH, "\"" + maps.front().string() + "\" --replay " + dir.Path() + "/bad.rpl");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("damaged: checksum"), std::string::npos) << refused.output;
    // A run recorded on one mission is refused on another, where its clicks would land on nothing.
    ASSERT_GE(maps.size(), 2u);
    const std::string run = dir.Path() + "/first.rpl";
    ASSERT_EQ(RunTool(SOLVE_PATH, "\"" + maps[0].string() + "\" --record " + run).status, 0);
    const ToolResult elsewhere = RunTool(SOLVE_PATH, "\"" + maps[1].string() + "\" --replay " + run);
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_NE(elsewhere.output.find("made on another map than"), std::string::npos) << elsewhere.output;
    // The same map under another name, or the run in the other mode, is refused as the game refuses it.
    dir.Write("Map/.keep", "");
    std::filesystem::copy_file(maps[0], dir.Path() + "/Map/Renamed.fct");
    const ToolResult renamed =
        RunTool(SOLVE_PATH, "\"" + dir.Path() + "/Map/Renamed.fct\" --root " + GAME_DIR + " --replay " + run);
    EXPECT_EQ(renamed.status, 2);
    EXPECT_NE(renamed.output.find("made for another mission (" + maps[0].stem().string() + ", not Renamed)"), std::string::npos)
        << renamed.output;
    const ToolResult survival = RunTool(SOLVE_PATH, "\"" + maps[0].string() + "\" --survival --replay " + run);
    EXPECT_EQ(survival.status, 2);
    EXPECT_NE(survival.output.find(run + ": a normal run: leave out --survival"), std::string::npos) << survival.output;
}

// The solver plays in a folder of its own: a record it sets leaves the best runs and marks of its --root as
// they were, in every way of running it.
TEST(SolveTest, TheRootsBestRunsAndMarksAreLeftAlone) {
    const auto maps = OfficialMaps();
    ASSERT_FALSE(maps.empty());
    TempDir root;
    for (const auto& entry : std::filesystem::directory_iterator(GAME_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name != "Replay" && name != "Marks.txt" && name != "Helped.txt")
            std::filesystem::create_symlink(entry.path(), root.Path() + "/" + name);
    }
    const std::string mission = maps[0].stem().string();
    const std::vector<std::string> kept = {"Replay/" + mission + ".rpl", "Replay/" + mission + ".survival.rpl", "Marks.txt",
                                           "Helped.txt"};
    for (const std::string& file : kept)
        root.Write(file, "the player's own");
    const std::string map = "\"" + maps[0].string() + "\" --root \"" + root.Path() + "\"";
    for (const char* how : {"", " --survival --minutes 1", " --hints"}) {
        const ToolResult r = RunTool(SOLVE_PATH, map + " --quiet" + how);
        EXPECT_LE(r.status, 1) << how << r.output;
        for (const std::string& file : kept)
            EXPECT_EQ(root.Read(file), "the player's own") << how << " " << file;
    }
}

// --gif draws the run with the real renderer (under the tests' virtual display) into an animated GIF: a
// GIF89a of 480 x 360, every frame decodable, whose delays add up to the run's length sped up to at most 30 s
// plus the win's celebration and the two seconds the last frame is held, its caption readable; a folder that
// cannot be written gives a message and no file.
TEST(SolveTest, ARunBecomesAnAnimation) {
    const auto maps = OfficialMaps();
    ASSERT_FALSE(maps.empty());
    TempDir dir;
    // Mission 1 with an order of one red car: a short run.
    std::ifstream in(maps.front(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const int32_t one = 1;
    std::memcpy(bytes.data() + 4, &one, sizeof one);
    dir.Write("Map/One Car.fct", bytes);
    const std::string map = "\"" + dir.Path() + "/Map/One Car.fct\" --root \"" + std::string(GAME_DIR) + "\"";
    const std::string gif = dir.Path() + "/one car.gif";
    const ToolResult made = RunTool(SOLVE_PATH, map + " --gif \"" + gif + "\"");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_NE(made.output.find("animation: " + gif), std::string::npos) << made.output;
    EXPECT_FALSE(std::filesystem::exists(gif + ".part"));

    std::ifstream file(gif, std::ios::binary);
    char magic[6] = {};
    file.read(magic, 6);
    EXPECT_EQ(std::string(magic, 6), "GIF89a");
    int code = 0;
    GifFileType* decoded = DGifOpenFileName(gif.c_str(), &code);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(DGifSlurp(decoded), GIF_OK) << "every frame decodes";
    EXPECT_EQ(decoded->SWidth, 480);
    EXPECT_EQ(decoded->SHeight, 360);
    EXPECT_GT(decoded->ImageCount, 10);
    {
        // The caption strip's text on the first (whole) frame: its light pixels span at least 9 rows.
        const SavedImage& first = decoded->SavedImages[0];
        const GifImageDesc& desc = first.ImageDesc;
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : decoded->SColorMap;
        ASSERT_NE(colours, nullptr);
        ASSERT_EQ(desc.Width, 480);
        ASSERT_EQ(desc.Height, 360);
        int top = 360, bottom = -1;
        for (int y = 360 - 23; y < 360; ++y)
            for (int x = 0; x < 480; ++x) {
                const GifColorType c = colours->Colors[first.RasterBits[y * 480 + x]];
                if (c.Red > 190 && c.Green > 190 && c.Blue > 190) top = std::min(top, y), bottom = std::max(bottom, y);
            }
        EXPECT_GE(bottom - top + 1, 9) << "the strip's text is " << bottom - top + 1 << " px high";
        EXPECT_LT(bottom, 359); // and stays inside the picture
    }
    int hundredths = 0;
    for (int i = 0; i < decoded->ImageCount; ++i) {
        GraphicsControlBlock gcb{};
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded, i, &gcb), GIF_OK);
        EXPECT_GE(gcb.DelayTime, 2);
        hundredths += gcb.DelayTime;
    }
    DGifCloseFile(decoded, &code);
    // The run ("won ... at MM:SS") lasts about half a minute: the animation plays it at its own pace (sped up
    // to 30 s when it is longer), then the win's celebration, then the held last frame.
    const ToolResult run = RunTool(SOLVE_PATH, map + " --quiet");
    const size_t at = run.output.find("won One Car at ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const int seconds = std::stoi(run.output.substr(at + 15, 2)) * 60 + std::stoi(run.output.substr(at + 18, 2));
    ASSERT_LT(seconds, 60);
    EXPECT_NEAR(hundredths, std::min(seconds, 30) * 100 + 130 + 200, 20);

    const std::string nowhere = dir.Path() + "/no such folder/a.gif";
    const ToolResult refused = RunTool(SOLVE_PATH, map + " --gif \"" + nowhere + "\"");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.output.find("Can't save the animation in " + dir.Path() + "/no such folder"), std::string::npos)
        << refused.output;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/no such folder"));
}

} // namespace
} // namespace th
