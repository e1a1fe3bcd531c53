// The session's files: map records and the save checks, settings readers and writers, the save file and
// the mission lists, and safe replacement of rewritten files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/FileSystem.h"
#include "fs/SafeWrite.h"
#include "game/maps/MapFile.h"
#include "game/GameTypes.h"
#include "game/progress/MissionMarks.h"
#include "game/progress/RecordMarks.h"
#include "game/progress/Records.h"
#include "game/progress/Settings.h"
#include "game/session/MissionLists.h"
#include "support/MemoryList.h"
#include "support/TempDir.h"

namespace th {
namespace {

class SessionFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs.Mount()); }

    // Writes through the file system, then mounts again so that the new file can be read.
    void Write(const char* path, const std::function<bool(IFile&)>& write) {
        ASSERT_TRUE(SafeWriteFile(fs, path, write));
        ASSERT_TRUE(fs.Rescan());
    }

    TempDir dir;
    FileSystem fs{dir.Path()};
};

TEST_F(SessionFilesTest, SaveChecksInOrder) {
    const std::vector<std::string> names = {"Factory", "Mine"};
    const struct {
        const char *name, *time, *car, *message;
    } cases[] = {
        {"", "5", "3", "-"},
        {"Factory", "5", "3", "A file named 'Factory' already exists\n"},
        {"New", "", "3", "Time is empty\n"},
        {"New", "5", "", "Car is empty\n"},
        {"New", "abc", "3", "Time <= 0.0\n"},
        {"New", "60.01", "3", "Time > 60.0\n"},
        {"New", "0.01", "3", "Time < 10 seconds\n"}, // under a second: the mission would end at once
        {"New", "0.16", "3", "Time < 10 seconds\n"}, // 9.6 s, which is 9 whole seconds
        {"New", "0.17", "3", ""},
        {"New", "60", "0", "Car <= 0\n"},
        {"New", "60", "-4", "Car <= 0\n"},
        {"New", "60", "100", "Car > 100\n"},
        {"New", "0.5", "99", ""},
        {"../../etc", "5", "3", "Invalid map name: ../../etc\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckMapForSave(c.name, c.time, c.car, names), c.message) << c.name << " " << c.time;
}

TEST_F(SessionFilesTest, MapRecordsRoundTripAndStopAtTheEnd) {
    auto entity = [](int kind, int size, int rotation, float x, float z, const char* model) {
        MapEntity e;
        e.kind = kind, e.size = size, e.rotation = rotation, e.x = x, e.z = z, e.modelPath = model;
        return e;
    };
    const std::vector<MapEntity> entities = {entity(1, 0, 3, -12.5f, 12.5f, ".\\Entity\\Path\\Path.mdl"),
                                             entity(3, 1, 2, 25, -50, ".\\Entity\\Start\\Start.mdl"),
                                             entity(8, 1, 4, 0.1f, 1e-7f, "")};
    Write(".\\m.fct", [&](IFile& f) { return WriteMap(f, 0.99f, 99, entities); });
    IFile* f = fs.Open(".\\m.fct", FileRead);
    ASSERT_NE(f, nullptr);
    MapHeader h;
    ASSERT_TRUE(ReadMapHeader(*f, h));
    EXPECT_EQ(h.timeLimitMinutes, 0.99f);
    EXPECT_EQ(h.carTarget, 99);
    EXPECT_EQ(h.entityCount, 3);
    for (const MapEntity& expected : entities) {
        MapEntity e;
        ASSERT_TRUE(ReadMapRecord(*f, e));
        EXPECT_EQ(e.kind, expected.kind);
        EXPECT_EQ(e.rotation, expected.rotation);
        EXPECT_EQ(e.x, expected.x);
        EXPECT_EQ(e.z, expected.z);
        EXPECT_EQ(e.modelPath, expected.modelPath);
    }
    MapEntity past;
    EXPECT_FALSE(ReadMapRecord(*f, past));
    fs.Close(f);

    // A string length that runs past the end of the file is refused, not followed.
    std::string bytes = dir.Read("m.fct");
    bytes[12 + 20] = '\x7F';
    dir.Write("bad.fct", bytes);
    ASSERT_TRUE(fs.Rescan());
    f = fs.Open(".\\bad.fct", FileRead);
    ASSERT_TRUE(ReadMapHeader(*f, h));
    EXPECT_FALSE(ReadMapRecord(*f, past));
    fs.Close(f);
}

TEST_F(SessionFilesTest, GridConvention) {
    EXPECT_EQ(CellIndex(-387.5f), 0);
    EXPECT_EQ(CellIndex(387.5f), 31);
    EXPECT_EQ(CellIndex(-12.5f), 15);
    EXPECT_EQ(CellIndex(12.5f), 16);
    EXPECT_FALSE(IsCellIndex(CellIndex(412.5f)));
    EXPECT_FALSE(IsCellIndex(CellIndex(-1000)));
    EXPECT_EQ(CellCentre(16), 12.5f);
    // Untrusted positions that no int can hold fall off the grid instead of converting undefined.
    for (float bad : {NAN, INFINITY, -INFINITY, 3e9f, -3e38f})
        EXPECT_FALSE(IsCellIndex(CellIndex(bad))) << bad;
}

TEST_F(SessionFilesTest, TimeLimitConvertsOnlyNumbersInRange) {
    const struct {
        float minutes;
        bool ok;
        int seconds;
    } cases[] = {{0.5f, true, 30}, {0.99f, true, 59}, {60.0f, true, 3600}, {0.0f, true, 0},
                 {NAN, false, 0},  {INFINITY, false, 0}, {-1.0f, false, 0}, {1e30f, false, 0}};
    for (const auto& c : cases) {
        int seconds = -7;
        EXPECT_EQ(TimeLimitSeconds(c.minutes, seconds), c.ok) << c.minutes;
        EXPECT_EQ(seconds, c.ok ? c.seconds : -7) << c.minutes; // untouched when refused
    }
}

TEST_F(SessionFilesTest, SettingsReadersTakeTheirKeysInAnyOrder) {
    dir.Write("Config.cfg", "effect 2\r\nunknown 7\r\nSOUNDVOLUME 5\r\nsoundvolume  250\r\nbrightness 1.5\r\n"
                            "fullscreen\r\nismusic 3\r\nresolution 16\r\nresolution 2\r\n");
    dir.Write("GameConfig.cfg", "h8 1\r\nmouse 7\r\nhelp 1\r\nh9 1\r\nkeyboard\r\nh0 0\r\n");
    ASSERT_TRUE(fs.Rescan());
    ConfigValues v;
    v.video.fullscreen = true;
    IFile* f = fs.Open(kConfigPath, FileRead);
    ReadConfigValues(*f, v);
    fs.Close(f);
    EXPECT_EQ(v.quality.effect, 2);
    EXPECT_EQ(v.soundVolume, 250); // not clamped when read
    EXPECT_FLOAT_EQ(v.video.brightness, 1.5f);
    EXPECT_TRUE(v.video.fullscreen); // a key alone is ignored
    EXPECT_TRUE(v.music);
    EXPECT_EQ(v.video.resolution, 2); // the last line wins

    GameOptions options;
    options.keyboardSpeed = 4;
    bool help[kHelpPanelCount] = {true, false, false, false, false, false, false, false, false};
    f = fs.Open(kGameConfigPath, FileRead);
    ReadGameConfig(*f, options, help);
    fs.Close(f);
    EXPECT_EQ(options.mouseSpeed, 7);
    EXPECT_EQ(options.keyboardSpeed, 4);
    EXPECT_TRUE(options.help);
    EXPECT_TRUE(help[8]);
    EXPECT_FALSE(help[0]);
}

TEST_F(SessionFilesTest, SettingsWritersRoundTripWithFixedLineCounts) {
    ConfigValues v;
    v.video.resolution = 3;
    v.video.brightness = 1;
    v.soundVolume = 80;
    v.quality.shadow = 1;
    v.quality.material = 2;
    Write(kConfigPath, [&](IFile& f) { return WriteConfigValues(f, v); });
    const std::string config = dir.Read("Config.cfg");
    EXPECT_NE(config.find("brightness 1.000000\r\n"), std::string::npos);
    size_t lines = 0;
    for (size_t at = config.find("\r\n"); at != std::string::npos; at = config.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 14u);
    ConfigValues back;
    IFile* f = fs.Open(kConfigPath, FileRead);
    ReadConfigValues(*f, back);
    fs.Close(f);
    EXPECT_EQ(back.video.resolution, 3);
    EXPECT_EQ(back.soundVolume, 80);
    EXPECT_EQ(back.quality.material, 2);

    GameOptions options{3, 6, false, true};
    bool help[kHelpPanelCount] = {false, true, false, false, false, false, false, true, false};
    Write(kGameConfigPath, [&](IFile& file) { return WriteGameConfig(file, options, help); });
    EXPECT_EQ(dir.Read("GameConfig.cfg"), "mouse 3\r\nkeyboard 6\r\ntooltip 0\r\nhelp 1\r\nh0 0\r\nh1 1\r\nh2 0\r\n"
                                          "h3 0\r\nh4 0\r\nh5 0\r\nh6 0\r\nh7 1\r\nh8 0\r\n");
}

TEST_F(SessionFilesTest, SaveFileRoundTripsInByteOrderAndTrustsNothing) {
    MissionRecords records;
    records.progress = 2;
    records.records["beta"] = {95, 0};
    records.records["Alpha"] = {0, 7};
    Write(kSavePath, [&](IFile& f) { return records.Write(f); });
    const std::string bytes = dir.Read("Save.save");
    EXPECT_EQ(bytes.substr(12, 5), "Alpha"); // a capital comes before a small letter

    MissionRecords back;
    back.records["beta"] = {1, 1}; // already known: keeps its record
    IFile* f = fs.Open(kSavePath, FileRead);
    back.Read(*f);
    fs.Close(f);
    EXPECT_EQ(back.progress, 2);
    EXPECT_EQ(back.records["Alpha"].bestCars, 7);
    EXPECT_EQ(back.records["beta"].bestTime, 1);
    // Progress only grows: an older file (a save that failed since) never lowers it.
    back.progress = 5;
    f = fs.Open(kSavePath, FileRead);
    back.Read(*f);
    fs.Close(f);
    EXPECT_EQ(back.progress, 5);

    // A count larger than the data and a string running past the end stop the reading there.
    std::string cut = bytes;
    cut[4] = 100;
    cut.resize(cut.size() - 3);
    dir.Write("cut.save", cut);
    ASSERT_TRUE(fs.Rescan());
    MissionRecords partial;
    f = fs.Open(".\\cut.save", FileRead);
    partial.Read(*f);
    fs.Close(f);
    EXPECT_EQ(partial.records.size(), 1u);
    EXPECT_EQ(partial.records.count("Alpha"), 1u);
}

TEST_F(SessionFilesTest, MissionListsAndRecordRules) {
    for (const char* map : {"Map/B Second.fct", "Map/a Third.fct", "Map/A First.fct", "CustomMap/A First.fct",
                            "CustomMap/Mine.fct", "Map/readme.txt"})
        dir.Write(map, "");
    ASSERT_TRUE(fs.Rescan());
    MissionRecords records;
    MemoryList normal, survival;
    std::vector<std::string> notListed;
    ASSERT_TRUE(FillMissionLists(records, fs, &normal, &survival, &notListed));
    EXPECT_EQ(records.officialCount, 3);
    // The custom map named like an official mission is not one: it would take over its results.
    ASSERT_EQ(normal.rows.size(), 4u);
    EXPECT_EQ(notListed, (std::vector<std::string>{".\\CustomMap\\A First.fct: an official mission has its name"}));
    EXPECT_EQ(normal.columns, (std::vector<std::string>{"Level/40", "Name/125", "Type/45", "Record/60", "Par/50", "Marks/50"}));
    EXPECT_EQ(normal.rows[0].cells, (std::vector<std::string>{"1", "A First", "Official", "", "", ""}));
    EXPECT_EQ(normal.rows[2].cells[1], "a Third");
    EXPECT_EQ(normal.rows[3].cells, (std::vector<std::string>{"4", "Mine", "Custom", "", "", ""}));
    // Survival has no marks.
    EXPECT_EQ(survival.columns, (std::vector<std::string>{"Level/40", "Name/125", "Type/45", "Record/60", "Par/50"}));
    EXPECT_EQ(survival.rows[0].cells.size(), 5u);
    // No progress: only the first official mission in normal mode, none in survival; custom always.
    EXPECT_FALSE(normal.rows[0].disabled);
    EXPECT_TRUE(normal.rows[1].disabled);
    EXPECT_TRUE(survival.rows[0].disabled);
    EXPECT_FALSE(survival.rows[3].disabled);

    EXPECT_TRUE(records.RecordNormalWin("A First", 0, 125));
    EXPECT_EQ(records.progress, 1);
    EXPECT_FALSE(records.RecordNormalWin("A First", 0, 130)); // slower: no record
    EXPECT_TRUE(records.RecordNormalWin("A First", 0, 100));
    EXPECT_EQ(records.progress, 1); // a second win does not count again
    EXPECT_TRUE(records.RecordSurvival("B Second", 4));
    EXPECT_FALSE(records.RecordSurvival("B Second", 4));
    EXPECT_TRUE(records.RecordNormalWin("B Second", 1, 61)); // best time 0 means none
    EXPECT_EQ(records.progress, 2);
    // A faster record of the same name from elsewhere (an older map, a custom namesake's run) does not keep
    // the first win of the mission from counting.
    records.records["a Third"] = {20, 0};
    EXPECT_FALSE(records.RecordNormalWin("a Third", 2, 50));
    EXPECT_EQ(records.progress, 3);
    EXPECT_TRUE(records.RecordNormalWin("Mine", -1, 50)); // a custom mission never counts
    EXPECT_EQ(records.progress, 3);
    records.progress = 2;
    records.officialCount = 2; // official maps were removed meanwhile
    EXPECT_FALSE(records.RecordNormalWin("a Third", 2, 50));
    EXPECT_EQ(records.progress, 2); // never past the official count
    records.progress = 3;

    ASSERT_TRUE(FillMissionLists(records, fs, &normal, &survival));
    EXPECT_FALSE(normal.rows[1].disabled);
    EXPECT_FALSE(survival.rows[0].disabled);
    EXPECT_EQ(normal.rows[0].cells[3], "01:40");
    EXPECT_EQ(normal.rows[3].cells[3], "00:50");
    EXPECT_EQ(survival.rows[1].cells[3], "04");
    EXPECT_EQ(normal.selected, 0);
}

// One rule for a mission's name wherever one comes from or is kept: the editor's and Paste's check, the
// folder listing (which says what it left out) and the files of marks keep the same names, so no file is ever
// written with a name its reader refuses.
TEST_F(SessionFilesTest, TheListingTheEditorAndThePlayersFilesShareOneNameRule) {
    const struct {
        std::string name;
        bool mission;
    } cases[] = {
        {"Caf\xc3\xa9", true},           // UTF-8
        {std::string(64, 'x'), true},
        {std::string(80, 'y'), false},    // too long to read back
        {"Caf\xe9", false},               // Latin-1 bytes
        {"a|b", false},
    };
    for (const auto& c : cases) dir.Write("CustomMap/" + c.name + ".fct", "");
    ASSERT_TRUE(fs.Rescan());
    std::vector<std::string> listed, refused;
    ASSERT_TRUE(ListMissionNames(fs, kCustomMapFolder, listed, &refused));
    MissionMarks marks;
    RecordMarks helped;
    for (const auto& c : cases) {
        const std::string check = CheckMapForSave(c.name, "5", "3", {});
        EXPECT_EQ(check.empty(), c.mission) << c.name << ": " << check;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.name), c.mission ? 1 : 0) << c.name;
        marks.Add(c.name, kMarkWon);
        helped.Set(GameModeNormal, c.name, true);
    }
    EXPECT_EQ(refused.size(), 3u);
    EXPECT_NE(std::find(refused.begin(), refused.end(), ".\\CustomMap\\" + std::string(80, 'y') + ".fct: it is longer than 64 bytes"),
              refused.end());
    EXPECT_EQ(CheckMapForSave(std::string(80, 'y'), "5", "3", {}), "A map name is at most 64 characters long (this one has 80)\n");
    // The writers leave out what their readers would refuse, and keep the rest.
    MissionMarks marksBack;
    RecordMarks helpedBack;
    std::string error;
    ASSERT_TRUE(ParseMissionMarks(FormatMissionMarks(marks), marksBack, error)) << error;
    ASSERT_TRUE(ParseRecordMarks(FormatRecordMarks(helped), helpedBack, error)) << error;
    for (const auto& c : cases) {
        EXPECT_EQ(marksBack.Of(c.name), c.mission ? kMarkWon : 0u) << c.name;
        EXPECT_EQ(helpedBack.Helped(GameModeNormal, c.name), c.mission) << c.name;
    }
}

TEST_F(SessionFilesTest, SafeWriteKeepsTheOldFileWhenWritingFails) {
    dir.Write("Save.save", "old");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_FALSE(SafeWriteFile(fs, kSavePath, [](IFile& f) { return f.Write("new", 3) == 3 && false; }));
    EXPECT_EQ(dir.Read("Save.save"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save.tmp")) << "a failed write left its temporary file";
    // A replacement that cannot rename (the name is taken by a folder) removes its temporary file too.
    std::filesystem::create_directories(dir.Path() + "/Taken/inside");
    EXPECT_FALSE(SafeWriteFile(fs, ".\\Taken", [](IFile& f) { return f.Write("x", 1) == 1; }));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Taken.tmp"));
    // The temporary file holds fewer bytes than were written: it never replaces the old one.
    IFile* tmp = fs.Open(".\\Save.save.tmp", FileWrite);
    tmp->Write("ab", 2);
    fs.Close(tmp);
    EXPECT_FALSE(fs.ReplaceFile(".\\Save.save.tmp", kSavePath, 5));
    EXPECT_EQ(dir.Read("Save.save"), "old");
    EXPECT_TRUE(SafeWriteFile(fs, kSavePath, [](IFile& f) { return f.Write("new", 3) == 3; }));
    EXPECT_EQ(dir.Read("Save.save"), "new");
}

} // namespace
} // namespace th
