// How a run ends, on a real program folder: a table of ended runs (a normal win with and without a record, a
// record of a changed map, one that cannot be saved, a survival record, a watched best run and the editor's
// test that keep none, a custom mission that earns no marks) with the Win window's lines and the files each
// writes; and a time over that is a loss.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fs/FileSystem.h"
#include "game/GameTypes.h"
#include "game/objects/CItem.h"
#include "game/objects/CNode.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/session/Notices.h"
#include "game/session/outcome/RunOutcome.h"
#include "game/session/run/LossTally.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace th {
namespace {

constexpr uint32_t kMapNow = 0x1234; // the checksum of the map the runs are played on

class RunOutcomeTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ParseParTimes("par 100 5 A Line\r\n", pars, error)) << error;
        dir.Write("Replay/.keep", "");
        ASSERT_TRUE(fs.Mount());
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir.Path() + "/" + relative); }

    TempDir dir;
    FileSystem fs{dir.Path()};
    MissionRecords records;
    MissionMarks marks;
    ParTable pars;
    Notices notices;
    int saves = 0; // the save file written, as the lists are told
    RunOutcome outcome{records, marks, pars, notices, [this] { ++saves; }};
};

// A normal win of an official mission in 90 s by the player's own run, unless a case says otherwise.
EndedRun NormalWin() {
    EndedRun ended;
    ended.mode = GameModeNormal;
    ended.listName = "A Line";
    ended.official = true;
    ended.officialRow = 0;
    ended.mapChecksum = kMapNow;
    ended.clock = 90, ended.cars = 2, ended.carTarget = 2;
    ended.keepsRecords = ended.earnsMarks = true;
    return ended;
}

TEST_F(RunOutcomeTest, WhatAWonRunSetsAndWhatItSays) {
    const struct {
        const char* name;
        EndedRun ended;
        int recordBefore;    // the kept record of the mode (0: none)
        bool oldMap;         // the best run kept was made on another version of the map
        bool fullDisk;       // no file can be written
        const char* record;  // the Win window's record line
        const char* bestRun; // the best run file written ("" when none)
        int saves;
        const char* par;
        bool marks; // marks earned (and kept in Marks.txt when the disk takes them)
    } cases[] = {
        {"a first win sets the record", NormalWin(), 0, false, false, "New record: 01:30", "Replay/A Line.rpl", 1,
         "Par 01:40: beaten by 10 s!", true},
        {"a slower win is no record", NormalWin(), 60, false, false, "", "", 0, "Par 01:40: beaten by 10 s!", true},
        {"the record of a changed map gives way", NormalWin(), 60, true, false, "New record: 01:30 (map changed)",
         "Replay/A Line.rpl", 1, "Par 01:40: beaten by 10 s!", true},
        {"a record that cannot be saved says so", NormalWin(), 0, false, true, "New record: 01:30 (not saved)", "", 1,
         "Par 01:40: beaten by 10 s!", true},
        {"a watched best run keeps no record and earns nothing",
         [] {
             EndedRun e = NormalWin();
             e.replay = true, e.keepsRecords = e.earnsMarks = false;
             return e;
         }(),
         0, false, false, kReplayNoRecord, "", 0, "Par 01:40: beaten by 10 s!", false},
        {"the editor's test keeps no record and has no par",
         [] {
             EndedRun e = NormalWin();
             e.official = false, e.keepsRecords = e.earnsMarks = false;
             return e;
         }(),
         0, false, false, "", "", 0, "", false},
        {"a custom mission keeps its record and earns no marks",
         [] {
             EndedRun e = NormalWin();
             e.official = false, e.officialRow = -1;
             return e;
         }(),
         0, false, false, "New record: 01:30", "Replay/A Line.rpl", 1, "", false},
        {"a survival record",
         [] {
             EndedRun e = NormalWin();
             e.mode = GameModeSurvival, e.clock = 0, e.cars = 7;
             return e;
         }(),
         5, false, false, "New record: 07", "Replay/A Line.survival.rpl", 1, "Par 5 cars: beaten!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.Path() + "/Replay");
        for (const char* file : {"Save.save", "Marks.txt", "Helped.txt"})
            std::filesystem::remove(dir.Path() + "/" + file);
        dir.Write("Replay/.keep", "");
        records = MissionRecords{};
        records.progress = 1, records.officialCount = 1;
        marks = MissionMarks{};
        saves = 0;
        const int mode = c.ended.mode;
        if (c.recordBefore > 0) {
            MissionRecord& kept = records.records["A Line"];
            (mode == GameModeSurvival ? kept.bestCars : kept.bestTime) = c.recordBefore;
            Replay old;
            old.mission = "A Line", old.mode = mode, old.mapHash = c.oldMap ? kMapNow + 1 : kMapNow;
            dir.Write(mode == GameModeSurvival ? "Replay/A Line.survival.rpl" : "Replay/A Line.rpl", FormatReplay(old));
        }
        ASSERT_TRUE(fs.Rescan());
        Replay run;
        run.mission = c.ended.official || c.ended.keepsRecords ? "A Line" : "";
        run.mode = mode;
        run.mapHash = kMapNow;
        WinLines lines;
        if (mode == GameModeSurvival) {
            LossTally losses;
            TimeOverResult result;
            {
                std::optional<FileSizeLimit> full;
                if (c.fullDisk) full.emplace(0);
                result = outcome.TimeOver(c.ended, run, losses, fs);
            }
            ASSERT_TRUE(result.won);
            lines = result.win;
        } else {
            std::optional<FileSizeLimit> full;
            if (c.fullDisk) full.emplace(0);
            lines = outcome.NormalWon(c.ended, run, fs);
        }
        EXPECT_EQ(lines.record, c.record);
        EXPECT_EQ(lines.par, c.par);
        EXPECT_EQ(saves, c.saves);
        if (*c.bestRun) {
            Replay best;
            std::string error;
            ASSERT_TRUE(ParseReplay(dir.Read(c.bestRun), best, error)) << error;
            EXPECT_EQ(best.mapHash, kMapNow);
            EXPECT_EQ(best.seconds, c.ended.clock);
            EXPECT_EQ(best.cars, c.ended.cars);
        } else if (c.recordBefore == 0) {
            EXPECT_FALSE(Exists("Replay/A Line.rpl"));
            EXPECT_FALSE(Exists("Replay/A Line.survival.rpl"));
        }
        // A record is the player's own: saved (or said not to be) and the lists read it again.
        if (c.saves > 0 && !c.fullDisk) {
            MissionRecords saved;
            ASSERT_TRUE(fs.Rescan());
            IFile* file = fs.Open(kSavePath, FileRead);
            ASSERT_NE(file, nullptr);
            saved.Read(*file);
            fs.Close(file);
            EXPECT_EQ(saved.records["A Line"].bestTime, records.records["A Line"].bestTime);
            EXPECT_EQ(saved.records["A Line"].bestCars, records.records["A Line"].bestCars);
        }
        if (c.fullDisk) {
            EXPECT_FALSE(notices.Messages().empty());
        }
        EXPECT_EQ(lines.marksChanged, c.marks);
        EXPECT_EQ(marks.Of("A Line") != 0, c.marks);
        EXPECT_EQ(Exists("Marks.txt"), c.marks && !c.fullDisk);
        EXPECT_EQ(lines.marks.rfind("Marks ", 0) == 0, c.marks) << lines.marks;
    }
}

// The clock ran out: a survival game without a car, or a normal game short of its target, is lost and says
// why; nothing is written.
TEST_F(RunOutcomeTest, ATimeOverWithoutTheCarsIsALoss) {
    LossTally losses;
    losses.Add(ItemCrucible, KindAssembly);
    EndedRun survival = NormalWin();
    survival.mode = GameModeSurvival, survival.cars = 0;
    EndedRun normal = NormalWin();
    normal.cars = 1;
    for (const EndedRun& ended : {survival, normal}) {
        Replay run;
        run.mission = "A Line";
        const TimeOverResult result = outcome.TimeOver(ended, run, losses, fs);
        EXPECT_FALSE(result.won);
        EXPECT_EQ(result.lost, LoseSummary(losses, ended.cars, ended.mode == GameModeNormal ? 2 : 1));
        EXPECT_EQ(result.win.record, "");
    }
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(Exists("Save.save"));
    EXPECT_FALSE(Exists("Replay/A Line.rpl"));
}

} // namespace
} // namespace th
