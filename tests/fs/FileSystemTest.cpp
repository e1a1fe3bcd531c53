// File system over a temporary program folder: lookups, loose over packed, Rescan, listings, hidden files,
// write and append modes, the two ReadLine forms, corrupt packs, and the binary value helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PackBuilder.h"
#include "fs/BinaryIO.h"
#include "fs/FileSystem.h"
#include "fs/SafeWrite.h"
#include "support/TempDir.h"

namespace th {
namespace {

PackNode File(const std::string& name, const std::string& contents) {
    PackNode n;
    n.name = name;
    n.data.assign(contents.begin(), contents.end());
    return n;
}

PackNode Dir(const std::string& name, std::vector<PackNode> children) {
    PackNode n;
    n.name = name;
    n.isDirectory = true;
    n.children = std::move(children);
    return n;
}

std::string PackBytes(const PackNode& root) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildPack(root, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

class FileSystemTest : public testing::Test {
protected:
    // Reads a whole file through the file system; "<none>" when it cannot be opened.
    std::string Contents(const char* path, int mode = FileRead) {
        IFile* f = fs.Open(path, mode);
        if (!f) return "<none>";
        std::string s(static_cast<size_t>(f->GetSize()), '\0');
        if (!s.empty()) f->Read(s.data(), f->GetSize());
        fs.Close(f);
        return s;
    }

    std::vector<std::string> List(const char* path, const char* filter) {
        IFileList* list = fs.ListDirectory(path, filter);
        std::vector<std::string> names;
        if (!list) return {"<null>"};
        for (int i = 0; i < list->GetCount(); ++i)
            names.push_back(list->GetEntry(i));
        fs.FreeList(list);
        return names;
    }

    TempDir dir;
    FileSystem fs{dir.Path()};
};

TEST_F(FileSystemTest, PathsMatchExactlyFromTheDotComponent) {
    dir.Write("UIFiles/ui.lua", "print(1)");
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\UIFiles\\ui.lua"), "print(1)");
    EXPECT_EQ(Contents("UIFiles\\ui.lua"), "<none>");
    EXPECT_EQ(Contents(".\\uifiles\\ui.lua"), "<none>");
    EXPECT_EQ(Contents(".\\UIFiles\\UI.LUA"), "<none>");
    EXPECT_EQ(Contents(".\\UIFiles"), "<none>"); // a directory is not a file
    IFile* f = fs.Open(".\\UIFiles\\ui.lua", FileRead);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->GetFileName(), "ui.lua");
    EXPECT_STREQ(f->GetPath(), ".\\UIFiles\\");
    EXPECT_STREQ(f->GetExtension(), "LUA");
    EXPECT_FALSE(f->IsPacked());
    fs.Close(f);
}

TEST_F(FileSystemTest, LooseWinsOverPackedAndRescanRevealsThePackedCopy) {
    dir.Write("Map/a.fct", "loose");
    dir.Write("data.Fpk", PackBytes(Dir(".", {Dir("Map", {File("a.fct", "packed"), File("b.fct", "only packed")})})));
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\Map\\a.fct"), "loose");
    // A loose folder hides the packed folder of the same path in listings.
    EXPECT_EQ(List(".\\Map", "FCT"), std::vector<std::string>{"a.fct"});
    dir.Remove("Map/a.fct");
    dir.Remove("Map");
    EXPECT_EQ(Contents(".\\Map\\a.fct"), "<none>"); // the index still says loose until Rescan
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(Contents(".\\Map\\a.fct"), "packed");
    EXPECT_EQ(Contents(".\\Map\\b.fct"), "only packed");
    EXPECT_EQ(List(".\\Map", "FCT"), (std::vector<std::string>{"a.fct", "b.fct"}));
}

TEST_F(FileSystemTest, LookupWalksLooseIndexFirstPerPath) {
    // A path that exists loose only under another folder is still found in the pack.
    dir.Write("Map/a.fct", "loose");
    dir.Write("p.fpk", PackBytes(Dir(".", {Dir("Map", {File("b.fct", "packed b")})})));
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\Map\\b.fct"), "packed b");
}

TEST_F(FileSystemTest, ListingsAreInByteOrderWithFilters) {
    for (const char* name : {"b.fct", "B.fct", "a.FCT", "c.txt", "noext", "x.fct.bak"})
        dir.Write(std::string("Map/") + name, "");
    dir.Write("Map/Sub/z.fct", "");
    dir.Write("Zeta/.keep", "");
    dir.Write("alpha/f", "");
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(List(".\\Map", "FCT"), (std::vector<std::string>{"B.fct", "a.FCT", "b.fct"}));
    EXPECT_EQ(List(".\\Map", nullptr), (std::vector<std::string>{"B.fct", "a.FCT", "b.fct", "c.txt", "noext", "x.fct.bak"}));
    EXPECT_EQ(List(".\\Map", "FCT.BAK"), std::vector<std::string>{"x.fct.bak"});
    EXPECT_EQ(List(".", "\\"), (std::vector<std::string>{"Map", "Zeta", "alpha"}));
    EXPECT_EQ(List(".\\Map\\", "FCT"), std::vector<std::string>{"<null>"});
    EXPECT_EQ(List(".\\Nowhere", nullptr), std::vector<std::string>{"<null>"});
}

TEST_F(FileSystemTest, HiddenFilesAreNotIndexed) {
    dir.Write(".secret", "x");
    dir.Write(".git/config", "x");
    dir.Write("Save.save", "s");
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\.secret"), "<none>");
    EXPECT_EQ(Contents(".\\.git\\config"), "<none>");
    EXPECT_EQ(List(".", nullptr), std::vector<std::string>{"Save.save"});
}

TEST_F(FileSystemTest, WrittenFileIsInvisibleUntilRescan) {
    ASSERT_TRUE(fs.Mount());
    fs.WriteWhole(".\\new.txt", "hello", 5);
    EXPECT_EQ(dir.Read("new.txt"), "hello");
    EXPECT_EQ(Contents(".\\new.txt"), "<none>");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(Contents(".\\new.txt"), "hello");
    std::unique_ptr<char[]> whole;
    EXPECT_EQ(fs.ReadWhole(".\\new.txt", &whole), 5);
    EXPECT_STREQ(whole.get(), "hello");
    EXPECT_EQ(fs.ReadWhole(".\\missing", &whole), 0);
}

TEST_F(FileSystemTest, AppendAndModeRules) {
    dir.Write("Error.log", "one\r\n");
    dir.Write("p.fpk", PackBytes(Dir(".", {File("packed.txt", "pk")})));
    ASSERT_TRUE(fs.Mount());
    IFile* log = fs.Open(".\\Error.log", FileAppend);
    ASSERT_NE(log, nullptr);
    char buf[8];
    EXPECT_EQ(log->Read(buf, 8), 0); // append mode reads nothing
    EXPECT_EQ(log->Printf("%s %d\r\n", "two", 2), 7);
    fs.Close(log);
    EXPECT_EQ(dir.Read("Error.log"), "one\r\ntwo 2\r\n");

    IFile* reader = fs.Open(".\\Error.log", FileRead);
    EXPECT_EQ(reader->Write("x", 1), 0); // read mode writes nothing
    fs.Close(reader);

    IFile* packed = fs.Open(".\\packed.txt", FileAppend); // a packed path opens read-only
    ASSERT_NE(packed, nullptr);
    EXPECT_TRUE(packed->IsPacked());
    EXPECT_EQ(packed->Write("x", 1), 0);
    EXPECT_EQ(packed->Printf("x"), 0);
    EXPECT_EQ(packed->Read(buf, 8), 2);
    fs.Close(packed);
}

TEST_F(FileSystemTest, AppendKeepsFilesTheMountDidNotSee) {
    ASSERT_TRUE(fs.Mount());
    dir.Write("Error.log", "earlier run\r\n"); // created after the mount
    IFile* log = fs.Open(".\\Error.log", FileAppend);
    ASSERT_NE(log, nullptr);
    log->Printf("this run\r\n");
    fs.Close(log);
    EXPECT_EQ(dir.Read("Error.log"), "earlier run\r\nthis run\r\n");
    log = fs.Open(".\\Logs\\none.log", FileAppend); // its folder does not exist: nothing is created
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(fs.Open(".\\..\\escape.log", FileAppend), nullptr);
}

TEST_F(FileSystemTest, ScanSurvivesFolderLinkLoops) {
    dir.Write("Map/a.fct", "a");
    std::filesystem::create_directory_symlink(".", dir.Path() + "/loop1");
    std::filesystem::create_directory_symlink(".", dir.Path() + "/loop2");
    std::filesystem::create_directory_symlink("..", dir.Path() + "/Map/up");
    ASSERT_TRUE(fs.Mount()); // would walk 2^64 folders if links were followed back up
    EXPECT_EQ(Contents(".\\Map\\a.fct"), "a");
    EXPECT_EQ(List(".", "\\"), (std::vector<std::string>{"Map"}));
}

TEST_F(FileSystemTest, FilesTooLargeForAnIntAreRefused) {
    dir.Write("huge.bin", "");
    std::filesystem::resize_file(dir.Path() + "/huge.bin", (uint64_t{1} << 31) + 10); // sparse, no disk used
    ASSERT_TRUE(fs.Mount());
    std::unique_ptr<char[]> whole;
    EXPECT_EQ(fs.ReadWhole(".\\huge.bin", &whole), 0);
    EXPECT_EQ(fs.Open(".\\huge.bin", FileRead), nullptr);
}

TEST_F(FileSystemTest, WritePathsCannotLeaveTheProgramFolder) {
    ASSERT_TRUE(fs.Mount());
    for (const char* path : {".\\..\\escape.txt", ".\\a/../../escape.txt", "..\\escape.txt", "\\etc\\x", ".\\",
                             ".\\CustomMap\\..\\..\\x.fct", ".\\bad\nname"})
        EXPECT_EQ(fs.Open(path, FileWrite), nullptr) << path;
}

std::string DiskRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<none>";
}

// Every file under a disk folder with its contents, to show that nothing there changed.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().string()] = e.is_directory() ? "<dir>" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// An installed game: the shipped files in a program folder the game never writes to, the player's own in a
// user folder that does not exist before the first start.
TEST_F(FileSystemTest, UserFolderTakesEveryWriteAndIsReadFirst) {
    dir.Write("game/Config.cfg", "shipped");
    dir.Write("game/GameConfig.cfg", "shipped game");
    dir.Write("game/CustomMap/Shipped.fct", "s");
    dir.Write("game/Data.fpk", PackBytes(Dir(".", {File("packed.txt", "pk"), Dir("Map", {File("01.fct", "m")})})));
    const std::string user = dir.Path() + "/home/.local/share/tarnholt";
    FileSystem installed(dir.Path() + "/game");
    installed.SetUserRoot(user);
    const auto shipped = Snapshot(dir.Path() + "/game");
    ASSERT_TRUE(installed.Mount());
    EXPECT_TRUE(std::filesystem::is_directory(user)); // made empty at the first start
    EXPECT_TRUE(std::filesystem::is_empty(user));
    // Every folder the game makes is its owner's only, as the base-directory rules ask.
    for (const std::string& made : {user, dir.Path() + "/home/.local/share", dir.Path() + "/home/.local"})
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all) << made;

    auto read = [&](const char* path) {
        std::unique_ptr<char[]> whole;
        return installed.ReadWhole(path, &whole) > 0 ? std::string(whole.get()) : std::string("<none>");
    };
    EXPECT_EQ(read(".\\Config.cfg"), "shipped");
    EXPECT_EQ(read(".\\packed.txt"), "pk");

    // A changed setting goes to the user folder and is read from there at once, the shipped one untouched.
    ASSERT_TRUE(SafeWriteFile(installed, ".\\Config.cfg", [](IFile& f) { return f.Write("mine", 4) == 4; }));
    EXPECT_EQ(read(".\\Config.cfg"), "mine");
    IFile* log = installed.Open(".\\Error.log", FileAppend);
    ASSERT_NE(log, nullptr);
    log->Printf("oops\r\n");
    installed.Close(log);
    installed.WriteWhole(".\\CustomMap\\Mine.fct", "c", 1);
    installed.WriteWhole(".\\Screenshots\\0001.png", "p", 1);
    EXPECT_EQ(installed.Open(".\\..\\escape.txt", FileWrite), nullptr);
    int error = 0;
    EXPECT_FALSE(installed.ReplaceFile(".\\..\\a.tmp", ".\\Config.cfg", error));

    EXPECT_EQ(Snapshot(dir.Path() + "/game"), shipped);
    EXPECT_EQ(DiskRead(user + "/Config.cfg"), "mine");
    EXPECT_EQ(DiskRead(user + "/Error.log"), "oops\r\n");
    EXPECT_EQ(DiskRead(user + "/CustomMap/Mine.fct"), "c");
    EXPECT_EQ(std::filesystem::status(user + "/CustomMap").permissions(), std::filesystem::perms::owner_all);
    EXPECT_FALSE(std::filesystem::exists(user + "/Config.cfg.tmp"));
    EXPECT_FALSE(std::filesystem::exists(user + "/GameConfig.cfg")); // nothing copied that was not changed

    // After the next mount the listings join both folders; the user's copy wins.
    ASSERT_TRUE(installed.Rescan());
    EXPECT_EQ(read(".\\Config.cfg"), "mine");
    EXPECT_EQ(read(".\\GameConfig.cfg"), "shipped game");
    EXPECT_EQ(read(".\\Map\\01.fct"), "m");
    IFileList* maps = installed.ListDirectory(".\\CustomMap", "FCT");
    ASSERT_NE(maps, nullptr);
    ASSERT_EQ(maps->GetCount(), 2);
    EXPECT_STREQ(maps->GetEntry(0), "Mine.fct");
    EXPECT_STREQ(maps->GetEntry(1), "Shipped.fct");
    installed.FreeList(maps);
    IFileList* folders = installed.ListDirectory(".", "\\");
    ASSERT_NE(folders, nullptr);
    EXPECT_EQ(folders->GetCount(), 2); // CustomMap and Screenshots, once each
    installed.FreeList(folders);
    EXPECT_EQ(Snapshot(dir.Path() + "/game"), shipped);

    // Deleting happens only in the player's folder: the shipped custom map, a folder and an escape stay.
    EXPECT_TRUE(installed.RemoveFile(".\\CustomMap\\Mine.fct"));
    EXPECT_FALSE(std::filesystem::exists(user + "/CustomMap/Mine.fct"));
    EXPECT_FALSE(installed.RemoveFile(".\\CustomMap\\Mine.fct"));
    EXPECT_FALSE(installed.RemoveFile(".\\CustomMap\\Shipped.fct"));
    EXPECT_FALSE(installed.RemoveFile(".\\CustomMap"));
    EXPECT_FALSE(installed.RemoveFile(".\\..\\game\\Config.cfg"));
    EXPECT_EQ(Snapshot(dir.Path() + "/game"), shipped);
}

TEST_F(FileSystemTest, ReadLineLooseAndPackedDiffer) {
    const std::string text = "\t\tkey value\r\nin\tside\nnext\r\nlast";
    dir.Write("loose.txt", text);
    dir.Write("p.fpk", PackBytes(Dir(".", {File("packed.txt", text)})));
    ASSERT_TRUE(fs.Mount());

    char line[128];
    IFile* loose = fs.Open(".\\loose.txt", FileRead);
    const char* looseLines[] = {"key value", "in\tside\n", "next", "last"};
    for (const char* expected : looseLines) {
        ASSERT_FALSE(loose->IsEOF());
        loose->ReadLine(line, sizeof line);
        EXPECT_STREQ(line, expected);
    }
    EXPECT_TRUE(loose->IsEOF());
    std::strcpy(line, "kept");
    loose->ReadLine(line, sizeof line); // at the end the buffer stays as it was
    EXPECT_STREQ(line, "kept");
    fs.Close(loose);

    IFile* packed = fs.Open(".\\packed.txt", FileRead);
    const char* packedLines[] = {"key value", "inside\nnext", "last"};
    for (const char* expected : packedLines) {
        ASSERT_FALSE(packed->IsEOF());
        packed->ReadLine(line, sizeof line);
        EXPECT_STREQ(line, expected);
    }
    EXPECT_TRUE(packed->IsEOF());
    packed->ReadLine(line, sizeof line);
    EXPECT_STREQ(line, ""); // always terminated
    fs.Close(packed);

    // A small buffer cuts the packed line and goes on from there.
    packed = fs.Open(".\\packed.txt", FileRead);
    char small[5];
    packed->ReadLine(small, sizeof small);
    EXPECT_STREQ(small, "key ");
    packed->ReadLine(small, sizeof small);
    EXPECT_STREQ(small, "valu");
    fs.Close(packed);
}

TEST_F(FileSystemTest, PackedFileSeeksAndEmptyFile) {
    dir.Write("p.fpk", PackBytes(Dir(".", {File("empty.bin", ""), File("abc.bin", "abcdef")})));
    ASSERT_TRUE(fs.Mount());
    IFile* empty = fs.Open(".\\empty.bin", FileRead);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEOF());
    EXPECT_EQ(empty->GetSize(), 0);
    fs.Close(empty);

    IFile* f = fs.Open(".\\abc.bin", FileRead);
    char c[8] = {};
    f->Seek(-2, SeekFromEnd);
    EXPECT_EQ(f->Read(c, 8), 2);
    EXPECT_STREQ(c, "ef");
    // Seeks are clamped to the data, so IsEOF and Read always agree and no offset overflows.
    f->Seek(100, SeekStart);
    EXPECT_TRUE(f->IsEOF());
    EXPECT_EQ(f->Read(c, 8), 0);
    f->Seek(-200, SeekCurrent);
    EXPECT_EQ(f->Tell(), 0);
    EXPECT_FALSE(f->IsEOF());
    EXPECT_EQ(f->Read(c, 8), 6);
    f->Seek(INT_MAX, SeekCurrent);
    f->Seek(INT_MAX, SeekCurrent);
    EXPECT_EQ(f->Tell(), 6);
    f->Seek(INT_MIN, SeekFromEnd);
    EXPECT_EQ(f->Tell(), 0);
    f->Rewind();
    EXPECT_EQ(f->Read(c, 3), 3);
    EXPECT_EQ(f->Tell(), 3);
    f->SeekEnd();
    EXPECT_TRUE(f->IsEOF());
    fs.Close(f);
}

TEST_F(FileSystemTest, PacksFromTheEarlierEncoderStillOpen) {
    std::ifstream in(std::string(FUZZ_CORPUS_DIR) + "/pack_directory/tree.fpk", std::ios::binary);
    dir.Write("old.fpk", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\UIFiles\\x.txt").size(), 28u);
    EXPECT_EQ(Contents(".\\UIFiles\\ui.lua").size(), 12u);
}

TEST_F(FileSystemTest, CorruptPacksYieldWhatCouldBeRead) {
    // Cut inside the second entry: the first file is still there.
    const std::string cut = PackBytes(Dir(".", {File("c.txt", "kept"), File("d.txt", "lost with the cut")}));
    dir.Write("cut.fpk", cut.substr(0, cut.size() - 6));
    // Sizes that do not add up: the root directory claims far more than the pack holds.
    std::string bloated = PackBytes(Dir(".", {File("a.txt", "first file"), File("b.txt", "second file")}));
    bloated[12] = '\xFF';
    bloated[13] = '\xFF';
    dir.Write("bloated.fpk", bloated);
    // Garbage and a pack shorter than its header.
    dir.Write("garbage.fpk", std::string(100, '\x01'));
    dir.Write("tiny.fpk", "FP");
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(Contents(".\\a.txt"), "first file");
    EXPECT_EQ(Contents(".\\b.txt"), "second file"); // from bloated.fpk, read to its end
    EXPECT_EQ(Contents(".\\c.txt"), "kept");
    EXPECT_EQ(Contents(".\\d.txt"), "<none>");
}

TEST_F(FileSystemTest, CorruptStoredBlockRefusesTheOpen) {
    std::string pack = PackBytes(Dir(".", {File("a.txt", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab")}));
    // The last bytes are the tokens; turn every token byte into a far back-reference.
    for (size_t i = pack.size() - 4; i < pack.size(); ++i)
        pack[i] = '\xF0';
    dir.Write("p.fpk", pack);
    ASSERT_TRUE(fs.Mount());
    EXPECT_EQ(fs.Open(".\\a.txt", FileRead), nullptr);
}

TEST_F(FileSystemTest, BinaryValuesRoundTripAndStopAtTheEnd) {
    ASSERT_TRUE(fs.Mount());
    IFile* out = fs.Open(".\\values.bin", FileWrite);
    Matrix4 m;
    m.At(3, 1) = -7.5f;
    EXPECT_TRUE(WriteU8(*out, 0xAB) && WriteU16(*out, 0xBEEF) && WriteU32(*out, 0xDEADBEEF) &&
                WriteU64(*out, 0x0102030405060708ull) && WriteI32(*out, -5) && WriteFloat(*out, 1.25f) &&
                WriteVector3(*out, {1, 2, 3}) && WriteMatrix4(*out, m) && WriteString(*out, "name") &&
                WriteWideString(*out, u"wide") && WriteI32(*out, 1000));
    fs.Close(out);
    EXPECT_EQ(dir.Read("values.bin").substr(0, 3), "\xAB\xEF\xBE"); // little-endian on disk
    ASSERT_TRUE(fs.Rescan());

    IFile* in = fs.Open(".\\values.bin", FileRead);
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    int32_t i32;
    float f;
    Vector3 v;
    Matrix4 r;
    std::string s = "unchanged";
    std::u16string w;
    ASSERT_TRUE(ReadU8(*in, u8) && ReadU16(*in, u16) && ReadU32(*in, u32) && ReadU64(*in, u64) && ReadI32(*in, i32) &&
                ReadFloat(*in, f) && ReadVector3(*in, v) && ReadMatrix4(*in, r) && ReadString(*in, s) && ReadWideString(*in, w));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(r.At(3, 1), -7.5f);
    EXPECT_EQ(s, "name");
    EXPECT_EQ(w, u"wide");
    // A string whose count runs past the end of the file is refused and leaves the output alone.
    EXPECT_FALSE(ReadString(*in, s));
    EXPECT_EQ(s, "name");
    EXPECT_FALSE(ReadI32(*in, i32));
    fs.Close(in);
}

} // namespace
} // namespace th
