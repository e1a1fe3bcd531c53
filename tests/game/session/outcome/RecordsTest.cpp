// What a won run leaves behind, through the whole session: the record in the save file and its backups,
// the next official mission unlocked, a record of an older map giving way, a record that cannot be saved, and
// the goals a player's own win earns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/Crc32.h"
#include "game/progress/SaveBackups.h"
#include "game/progress/SaveBytes.h"
#include "game/session/SessionFixture.h"
#include "support/FileSizeLimit.h"

namespace th {
namespace {

TEST_F(SessionTest, TheLineBuildsRedCarsAndTheWinIsRecorded) {
    game.Init();
    Load(0, GameModeNormal);
    const float t = RunUntil(0, 400000, [&] { return game.GetState() != GameWorking; });
    EXPECT_TRUE(windows["Win"].visible) << "clock " << game.PlayRun().Clock() << ", cars " << game.PlayRun().CarsBuilt();
    EXPECT_EQ(game.PlayRun().CarsBuilt(), 2);
    EXPECT_LT(t, 120000);
    EXPECT_TRUE(engine.Printed("Build a new car. Count: 02/02\n"));
    char record[32];
    std::snprintf(record, sizeof record, "New record: %.2d:%.2d", game.PlayRun().Clock() / 60, game.PlayRun().Clock() % 60);
    EXPECT_EQ(texts["RecordText"].text, record);
    // The record is on disk and in the rebuilt lists; the next official mission is unlocked.
    MissionRecords saved;
    ASSERT_TRUE(fs.Rescan());
    IFile* f = fs.Open(kSavePath, FileRead);
    ASSERT_NE(f, nullptr);
    saved.Read(*f);
    fs.Close(f);
    EXPECT_EQ(saved.progress, 1);
    EXPECT_EQ(saved.records["A Line"].bestTime, game.PlayRun().Clock());
    EXPECT_EQ(mapList.rows[0].cells[3], std::string(record).substr(12));
    EXPECT_FALSE(mapList.rows[1].disabled);
    EXPECT_EQ(std::count(sound.states.begin(), sound.states.end(), SourceStopped), 1); // the music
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
    EXPECT_EQ(game.Parts().records.progress, 1);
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
        const int clock = game.PlayRun().Clock();
        if (changed) {
            EXPECT_EQ(texts["RecordText"].text, "New record: " + ClockText(clock) + " (map changed)");
            EXPECT_EQ(game.Parts().records.records.at("A Line").bestTime, clock);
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
    ASSERT_EQ(game.PlayRun().CarsBuilt(), 2);
    char record[48];
    std::snprintf(record, sizeof record, "New record: %.2d:%.2d (not saved)", game.PlayRun().Clock() / 60,
                  game.PlayRun().Clock() % 60);
    EXPECT_EQ(texts["RecordText"].text, record);
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_NE(texts["NoticeText"].text.find("Cannot write Save.save: the file is larger than the system allows."),
              std::string::npos)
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
        if (game.ShowHint() && game.Parts().hint.Current().turn->CurrentExit() != game.Parts().hint.Current().exit)
            SendGameEvent(game.Parts().hint.Current().turn, g_evNodeClick);
        Frame(t += 20);
    }
    ASSERT_TRUE(windows["Win"].visible);
    ASSERT_GT(game.PlayRun().Timing().Recording().hints, 0);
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
    EXPECT_NE(texts["MarksText"].text.find("The strategy played this run, so it earns no marks."), std::string::npos)
        << texts["MarksText"].text;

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

} // namespace
} // namespace th
