// The session's files: map records and the save checks, settings readers and writers, the save file and
// the mission lists, and safe replacement of rewritten files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/FramePacing.h"
#include "fs/FileSystem.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/maps/MapFile.h"
#include "game/progress/HelpedRecords.h"
#include "game/progress/KeptAside.h"
#include "game/progress/KeyBindings.h"
#include "game/progress/MissionMarks.h"
#include "game/progress/Records.h"
#include "game/progress/Replay.h"
#include "game/progress/SaveBackups.h"
#include "game/progress/SaveBytes.h"
#include "game/progress/SeenCards.h"
#include "game/progress/Settings.h"
#include "game/session/MissionLists.h"
#include "render/Screenshot.h"
#include "render/null/RendererNull.h"
#include "support/FileSizeLimit.h"
#include "support/MemoryList.h"
#include "support/ScopedGlobal.h"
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
    } cases[] = {{0.5f, true, 30}, {0.99f, true, 59},    {60.0f, true, 3600}, {0.0f, true, 0},
                 {NAN, false, 0},  {INFINITY, false, 0}, {-1.0f, false, 0},   {1e30f, false, 0}};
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
    EXPECT_EQ(v.audio.soundVolume, 250); // not clamped when read
    EXPECT_FLOAT_EQ(v.video.brightness, 1.5f);
    EXPECT_TRUE(v.video.fullscreen); // a key alone is ignored
    EXPECT_TRUE(v.audio.musicOn);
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
    v.audio.soundVolume = 80;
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
    EXPECT_EQ(back.audio.soundVolume, 80);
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

// Progress counts official missions won: a hand-edited save file cannot put it past them or below none, and
// the next first win neither overflows it nor passes the official count.
TEST_F(SessionFilesTest, ProgressFromTheSaveFileIsHeldToTheOfficialMissions) {
    for (const char* map : {"Map/A First.fct", "Map/B Second.fct", "CustomMap/Mine.fct"})
        dir.Write(map, "");
    const struct {
        int32_t saved;
        int listed, afterWin;
    } cases[] = {
        {2147483647, 2, 2}, {-2147483647 - 1, 0, 1}, {-1, 0, 1}, {1, 1, 1}, {3, 2, 2}}; // a win of mission 1 opens mission 2 only
    for (const auto& c : cases) {
        dir.Write("Save.save", SaveBytes(c.saved, {{"B Second", 80, 0}}));
        ASSERT_TRUE(fs.Rescan());
        MissionRecords records;
        IFile* file = fs.Open(kSavePath, FileRead);
        ASSERT_NE(file, nullptr);
        records.Read(*file);
        fs.Close(file);
        MemoryList normal, survival;
        ASSERT_TRUE(FillMissionLists(records, fs, &normal, &survival));
        EXPECT_EQ(records.progress, c.listed) << c.saved;
        EXPECT_EQ(normal.rows[1].disabled, c.listed < 1) << c.saved;
        // Reading the file again once the missions are counted holds it the same way.
        file = fs.Open(kSavePath, FileRead);
        records.Read(*file);
        fs.Close(file);
        EXPECT_EQ(records.progress, c.listed) << c.saved;
        EXPECT_TRUE(records.RecordNormalWin("A First", 0, 60)); // row 0: the first official mission
        EXPECT_EQ(records.progress, c.afterWin) << c.saved;
    }
}

// One rule for a mission's name wherever one comes from or is kept: the editor's and Paste's check, the
// folder listing (which says what it left out) and the files of marks keep the same names, so no file is ever
// written with a name its reader refuses.
TEST_F(SessionFilesTest, TheListingTheEditorAndThePlayersFilesShareOneNameRule) {
    const struct {
        std::string name;
        bool mission;
    } cases[] = {
        {"Caf\xc3\xa9", true}, // UTF-8
        {std::string(64, 'x'), true},
        {std::string(80, 'y'), false}, // too long to read back
        {"Caf\xe9", false},            // Latin-1 bytes
        {"a|b", false},
    };
    for (const auto& c : cases)
        dir.Write("CustomMap/" + c.name + ".fct", "");
    ASSERT_TRUE(fs.Rescan());
    std::vector<std::string> listed, refused;
    ASSERT_TRUE(ListMissionNames(fs, kCustomMapFolder, listed, &refused));
    MissionMarks marks;
    HelpedRecords helped;
    for (const auto& c : cases) {
        const std::string check = CheckMapForSave(c.name, "5", "3", {});
        EXPECT_EQ(check.empty(), c.mission) << c.name << ": " << check;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.name), c.mission ? 1 : 0) << c.name;
        marks.Add(c.name, kMarkWon);
        helped.Set(GameModeNormal, c.name, true);
    }
    EXPECT_EQ(refused.size(), 3u);
    EXPECT_NE(
        std::find(refused.begin(), refused.end(), ".\\CustomMap\\" + std::string(80, 'y') + ".fct: it is longer than 64 bytes"),
        refused.end());
    EXPECT_EQ(CheckMapForSave(std::string(80, 'y'), "5", "3", {}),
              "A map name is at most 64 characters long (this one has 80)\n");
    // The writers leave out what their readers would refuse, and keep the rest.
    MissionMarks marksBack;
    HelpedRecords helpedBack;
    std::string error;
    ASSERT_TRUE(ParseMissionMarks(FormatMissionMarks(marks), marksBack, error)) << error;
    ASSERT_TRUE(ParseHelpedRecords(FormatHelpedRecords(helped), helpedBack, error)) << error;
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
    // The disk kept fewer bytes than were given without a write saying so: the file is not finished.
    IFile* tmp = fs.Open(".\\Save.save.tmp", FileWrite);
    tmp->Write("abcde", 5);
    tmp->Flush();
    std::filesystem::resize_file(dir.Path() + "/Save.save.tmp", 2);
    int error = 0;
    EXPECT_FALSE(fs.FinishWrite(tmp, error));
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(dir.Read("Save.save"), "old");
    EXPECT_TRUE(SafeWriteFile(fs, kSavePath, [](IFile& f) { return f.Write("new", 3) == 3; }));
    EXPECT_EQ(dir.Read("Save.save"), "new");
}

// Every file under a folder, by its path in the folder.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[std::filesystem::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The player's files as a game in progress has them: a save file with its three backups, the marks, the
// keys, the settings, a best run and a custom map.
void WriteOldFiles(const TempDir& dir) {
    dir.Write("Save.save", SaveBytes(2, {{"Old", 40, 0}}));
    for (int n = 1; n <= kSaveBackupCount; ++n)
        dir.Write("Save.save." + std::to_string(n), SaveBytes(1, {{"Old", 40 + n, 0}}));
    for (const char* name : {"Marks.txt", "Helped.txt", "Keys.cfg", "Config.cfg", "GameConfig.cfg", "FrameRate.cfg",
                             "Replay/A.rpl", "CustomMap/Mine.fct", "Cards.txt"})
        dir.Write(name, std::string("the old ") + name);
}

// Every writer of the player's files on a disk that takes nothing (a limit of 0) or only 4,096 bytes of a
// file: a file that does not fit is not written and the writer says so in the one message form; every file
// of the folder (the one it would have replaced, the backups, no temporary file) stays byte for byte as it
// was. A file that fits is written whole, as without the limit.
TEST_F(SessionFilesTest, OnAFullDiskEveryWriterOfThePlayersFilesLeavesEveryFileAsItWas) {
    // What each writes, larger than 4,096 bytes where its format allows.
    MissionRecords records;
    records.progress = 3;
    MissionMarks marks;
    HelpedRecords helped;
    Replay replay;
    replay.mission = "A";
    std::vector<MapEntity> entities;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "Mission " + std::to_string(i);
        records.records[name] = {60 + i, 0};
        marks.Add(name, kMarkWon);
        helped.Set(GameModeNormal, name, true);
        replay.clicks.push_back({1000 * (i + 1), -187.5f, -12.5f});
        MapEntity e;
        e.kind = 1, e.x = -12.5f, e.z = 12.5f, e.modelPath = ".\\Entity\\Path\\Path.mdl";
        entities.push_back(e);
    }
    KeyTable keys = DefaultKeys();
    keys[KeyActionHint] = 'J';
    SeenCards cards{{"assembly", "destroyed", "unused"}};
    for (int i = 0; i < 200; ++i)
        cards.cards.insert("mission Mission " + std::to_string(i));
    ConfigValues config;
    const GameOptions options{3, 6, false, true};
    const bool help[kHelpPanelCount] = {true};
    using Writer = std::function<bool(IFileSystem&, std::string*)>;
    const struct {
        const char* shown; // the file as the message names it
        Writer write;
    } writers[] = {
        {"Save.save", [&](IFileSystem& f, std::string* why) { return SaveProgress(f, records, why); }},
        {"Marks.txt", [&](IFileSystem& f, std::string* why) { return SaveMissionMarks(f, marks, why); }},
        {"Helped.txt", [&](IFileSystem& f, std::string* why) { return SaveHelpedRecords(f, helped, why); }},
        {"Keys.cfg", [&](IFileSystem& f, std::string* why) { return SaveKeysFile(f, keys, why); }},
        {"Config.cfg", [&](IFileSystem& f, std::string* why) { return WriteConfigFile(f, config, why); }},
        {"GameConfig.cfg",
         [&](IFileSystem& f, std::string* why) {
             return SafeWriteFile(
                 f, kGameConfigPath, [&](IFile& file) { return WriteGameConfig(file, options, help); }, why);
         }},
        {"FrameRate.cfg",
         [&](IFileSystem& f, std::string* why) { return SafeWriteBytes(f, kFrameRatePath, FormatFrameRateSettings({30}), why); }},
        {"Replay/A.rpl",
         [&](IFileSystem& f, std::string* why) {
             return SafeWriteBytes(f, ReplayPath("A", GameModeNormal).c_str(), FormatReplay(replay), why);
         }},
        {"CustomMap/Mine.fct",
         [&](IFileSystem& f, std::string* why) {
             return SafeWriteFile(
                 f, ".\\CustomMap\\Mine.fct", [&](IFile& file) { return WriteMap(file, 2, 3, entities); }, why);
         }},
        {"Cards.txt", [&](IFileSystem& f, std::string* why) { return SaveSeenCards(f, cards, why); }},
        {"Marks.txt.damaged",
         [&](IFileSystem& f, std::string* why) {
             return !KeepAside(f, kMissionMarksPath, FormatMissionMarks(marks), kMaxMissionMarksBytes, why).empty();
         }},
    };
    WriteOldFiles(dir);
    const auto old = Snapshot(dir.Path());
    for (const auto& w : writers) {
        // What it writes without a limit, on a copy of the same folder.
        TempDir reference;
        WriteOldFiles(reference);
        FileSystem referenceFs{reference.Path()};
        ASSERT_TRUE(referenceFs.Mount());
        ASSERT_TRUE(w.write(referenceFs, nullptr)) << w.shown;
        const auto written = Snapshot(reference.Path());
        size_t largest = 0;
        for (const auto& [name, bytes] : written)
            if (old.count(name) == 0 || old.at(name) != bytes) largest = std::max(largest, bytes.size());
        for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}}) {
            std::filesystem::remove_all(dir.Path());
            std::filesystem::create_directories(dir.Path());
            WriteOldFiles(dir);
            ASSERT_TRUE(fs.Rescan());
            std::string failure;
            bool done = false;
            {
                const FileSizeLimit full(limit);
                done = w.write(fs, &failure);
            }
            const bool fits = largest <= limit;
            EXPECT_EQ(done, fits) << w.shown << " at " << limit << " bytes";
            EXPECT_EQ(Snapshot(dir.Path()), fits ? written : old) << w.shown << " at " << limit << " bytes";
            if (!fits) {
                EXPECT_EQ(failure, std::string("Cannot write ") + w.shown + ": the file is larger than the system allows")
                    << limit;
            }
        }
    }
}

// A screenshot is written whole or not at all: on a full disk no picture, whole or partial, is left.
TEST_F(SessionFilesTest, AScreenshotOnAFullDiskLeavesNoPicture) {
    ASSERT_TRUE(fs.Rescan());
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    RendererNull renderer;
    renderer.GetVideoSettings()->resolution = 0;
    ASSERT_TRUE(renderer.Init());
    ASSERT_TRUE(renderer.CreateDevice());
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    const auto pictures = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/Screenshots", ec))
            names.push_back(e.path().filename().string());
        return names;
    };
    std::string path, failure;
    {
        const FileSizeLimit full(0);
        EXPECT_FALSE(SaveScreenshot(path, &failure));
    }
    EXPECT_EQ(failure.rfind("Cannot write Screenshots/", 0), 0u) << failure;
    EXPECT_NE(failure.find(".png: the file is larger than the system allows"), std::string::npos) << failure;
    EXPECT_TRUE(pictures().empty()) << pictures().front();
    ASSERT_TRUE(SaveScreenshot(path, &failure));
    EXPECT_EQ(pictures(), std::vector<std::string>{path.substr(path.rfind('\\') + 1)});
}

} // namespace
} // namespace th
