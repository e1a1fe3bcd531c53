// The save file's backups on a real folder: what counts as a save file that reads, the rotation of the last
// three, and the recovery at start that keeps the damaged file aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/FileSystem.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/progress/SaveBackups.h"
#include "game/progress/SaveBytes.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace th {

namespace {

TEST(SaveBackupsTest, OnlyAWholeSaveFileReads) {
    const std::string good = SaveBytes(3, {{"01 First Turn", 65, 0}, {"Loop", 0, 12}});
    std::string hugeName = SaveBytes(1, {{"x", 1, 0}});
    hugeName[8] = '\x7f'; // a name length far past the end
    const struct {
        std::string bytes;
        bool reads;
    } cases[] = {
        {"", true}, // a fresh game's empty file
        {good, true},
        {SaveBytes(0, {}), true},
        {good + "x", false},                      // something left over
        {good.substr(0, good.size() - 1), false}, // cut short
        {good.substr(0, 6), false},
        {SaveBytes(-1, {}), false},
        {SaveBytes(1, {{"A", -5, 0}}), false},
        {SaveBytes(1, {{"A", 5, -1}}), false},
        {hugeName, false},
        {std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8), false}, // a negative count
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveFileReads(c.bytes), c.reads) << c.bytes.size() << " bytes";
}

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs.Mount()); }
    void Save(const std::string& bytes) { // as the game saves: the backups move, and the file is replaced
        ASSERT_TRUE(SaveWithBackups(fs, [&](IFile& f) {
            return f.Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
        }));
    }
    TempDir dir;
    FileSystem fs{dir.Path()};
};

TEST_F(SaveFolderTest, EachWriteKeepsThePreviousFileAndTheLastThreeStay) {
    const std::string v[5] = {SaveBytes(0, {}), SaveBytes(1, {{"A", 50, 0}}), SaveBytes(2, {{"A", 40, 0}}),
                              SaveBytes(2, {{"A", 30, 0}}), SaveBytes(3, {{"A", 30, 0}, {"B", 9, 0}})};
    Save(v[0]);
    EXPECT_EQ(dir.Read("Save.save.1"), ""); // nothing to keep before the first save
    for (int i = 1; i < 5; ++i)
        Save(v[i]);
    EXPECT_EQ(dir.Read("Save.save"), v[4]);
    EXPECT_EQ(dir.Read("Save.save.1"), v[3]);
    EXPECT_EQ(dir.Read("Save.save.2"), v[2]);
    EXPECT_EQ(dir.Read("Save.save.3"), v[1]);
    EXPECT_EQ(dir.Read("Save.save.4"), "");

    dir.Write("Save.save", "damaged"); // a file that does not read is never kept as a backup
    Save(v[0]);
    EXPECT_EQ(dir.Read("Save.save.1"), v[3]);
}

// The backups move only once the new save file and every backup it moves are whole on the disk: a new save
// that fits while the copy of the old one as backup 1 does not (a file limit of 4,096 bytes) changes nothing.
TEST_F(SaveFolderTest, ABackupThatCannotBeWrittenLeavesTheSaveAndEveryBackupAsTheyWere) {
    std::vector<SavedRecord> many;
    for (int i = 0; i < 300; ++i)
        many.push_back({"Mission " + std::to_string(i), 60 + i, 0});
    const std::string large = SaveBytes(3, many), small = SaveBytes(4, {{"A", 30, 0}});
    ASSERT_GT(large.size(), 4096u);
    dir.Write("Save.save", large);
    for (int n = 1; n <= kSaveBackupCount; ++n)
        dir.Write("Save.save." + std::to_string(n), SaveBytes(n, {}));
    ASSERT_TRUE(fs.Rescan());
    std::string failure;
    bool saved = true;
    {
        const FileSizeLimit full(4096);
        saved = SaveWithBackups(
            fs, [&](IFile& f) { return f.Write(small.data(), static_cast<int>(small.size())) == static_cast<int>(small.size()); },
            &failure);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(failure, "Cannot write Save.save.1: the file is larger than the system allows");
    EXPECT_EQ(dir.Read("Save.save"), large);
    for (int n = 1; n <= kSaveBackupCount; ++n)
        EXPECT_EQ(dir.Read("Save.save." + std::to_string(n)), SaveBytes(n, {})) << n;
    for (const char* left : {"Save.save.tmp", "Save.save.1.tmp", "Save.save.2.tmp", "Save.save.3.tmp"})
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/" + left)) << left;
}

TEST_F(SaveFolderTest, ADamagedSaveIsSetAsideAndTheNewestGoodBackupTakesItsPlace) {
    const std::string older = SaveBytes(1, {{"A", 50, 0}}), newer = SaveBytes(2, {{"A", 40, 0}});
    dir.Write("Save.save", "damaged");
    dir.Write("Save.save.1", "also damaged");
    dir.Write("Save.save.2", newer);
    dir.Write("Save.save.3", older);
    dir.Write("Save.save.damaged", "an older damaged file");
    ASSERT_TRUE(fs.Rescan());
    const SaveRecovery r = RecoverSaveFile(fs);
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(r.backup, 2);
    EXPECT_EQ(r.keptAside, ".\\Save.save.damaged.2");
    EXPECT_EQ(dir.Read("Save.save.damaged.2"), "damaged");
    EXPECT_EQ(dir.Read("Save.save.damaged"), "an older damaged file"); // never overwritten
    EXPECT_EQ(dir.Read("Save.save"), newer);
    EXPECT_FALSE(RecoverSaveFile(fs).damaged); // it reads now

    // No backup reads: the file stays, kept aside once however often the game starts.
    dir.Write("Save.save", "broken");
    dir.Write("Save.save.2", "x");
    dir.Write("Save.save.3", "y");
    ASSERT_TRUE(fs.Rescan());
    for (int start = 0; start < 2; ++start) {
        const SaveRecovery none = RecoverSaveFile(fs);
        EXPECT_TRUE(none.damaged);
        EXPECT_EQ(none.backup, 0);
        EXPECT_EQ(none.keptAside, ".\\Save.save.damaged.3");
        ASSERT_TRUE(fs.Rescan());
    }
    EXPECT_EQ(dir.Read("Save.save"), "broken");
    EXPECT_EQ(dir.Read("Save.save.damaged.4"), "");

    dir.Remove("Save.save"); // a missing save file is a new game, not a damaged one
    ASSERT_TRUE(fs.Rescan());
    EXPECT_FALSE(RecoverSaveFile(fs).damaged);
}

// A save file that is missing or empty while backups hold progress comes back from the newest backup with
// progress in it; without one, it is a new game and nothing is written.
TEST_F(SaveFolderTest, AMissingOrEmptySaveComesBackFromItsNewestBackupWithProgress) {
    const std::string older = SaveBytes(1, {{"A", 50, 0}}), newer = SaveBytes(2, {{"A", 40, 0}});
    const struct {
        const char* what;
        const char* save; // nullptr: no file
        std::string backups[3];
        int restored;
        std::string after;
    } cases[] = {
        {"missing, backups", nullptr, {newer, older, ""}, 1, newer},
        {"empty, backups", "", {newer, older, ""}, 1, newer},
        {"empty, the newest backup empty", "", {"", older, ""}, 2, older},
        {"missing, the newest backup damaged", nullptr, {"xx", "", older}, 3, older},
        {"a new install", nullptr, {"", "", ""}, 0, ""},
    };
    for (const auto& c : cases) {
        for (const char* name : {"Save.save", "Save.save.1", "Save.save.2", "Save.save.3"})
            dir.Remove(name);
        if (c.save) dir.Write("Save.save", c.save);
        for (int n = 0; n < 3; ++n)
            if (!c.backups[n].empty()) dir.Write("Save.save." + std::to_string(n + 1), c.backups[n]);
        ASSERT_TRUE(fs.Rescan());
        const SaveRecovery r = RecoverSaveFile(fs);
        EXPECT_FALSE(r.damaged) << c.what;
        EXPECT_EQ(r.emptied, c.restored > 0) << c.what;
        EXPECT_EQ(r.backup, c.restored) << c.what;
        EXPECT_EQ(dir.Read("Save.save"), c.after) << c.what;
        if (!c.save && c.restored == 0) {
            EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Save.save")) << c.what;
        }
    }
}

} // namespace
} // namespace th
