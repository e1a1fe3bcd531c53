// fpk end to end: a folder tree packed by the tool reads back byte for byte through the file system,
// extracts to the same tree, verifies, and bad input gets clear errors and non-zero exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "fs/FileSystem.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

// RunTool merges stderr into the output, so the tests below find error messages there as well as
// normal text.
ToolResult Fpk(const std::string& args) { return RunTool(FPK_PATH, args); }

// Every file of a disk tree, by "/"-separated relative path.
std::map<std::string, std::string> Tree(const TempDir& dir, const std::string& sub) {
    std::map<std::string, std::string> files;
    const std::filesystem::path root = std::filesystem::path(dir.Path()) / sub;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            const std::string rel = std::filesystem::relative(e.path(), root).string();
            files[rel] = dir.Read(sub + "/" + rel);
        }
    return files;
}

class FpkTest : public testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(3);
        std::string noise(20000, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        std::string text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i % 50) + "\tkey value\r\n";
        dir.Write("src/UIFiles/ui.lua", "Window = {}\n");
        dir.Write("src/UIFiles/Main.xml", text);
        dir.Write("src/Map/Level 1.fct", noise);
        dir.Write("src/Map/empty.fct", "");
        dir.Write("src/Entity/Car/Car.mdl", text + noise);
        dir.Write("src/Deep/a/b/c/d/e.txt", "deep");
        dir.Write("src/.hidden", "left out");
    }

    // The framework creates a new fixture object for each test, so each one works in its own
    // folder and cannot see another's packs.
    TempDir dir;
};

TEST_F(FpkTest, PackedTreeReadsBackThroughTheFileSystemAndExtracts) {
    const std::string game = dir.Path() + "/game";
    std::filesystem::create_directories(game);
    ASSERT_EQ(Fpk("create " + game + "/data.fpk " + dir.Path() + "/src").status, 0);

    std::map<std::string, std::string> expected = Tree(dir, "src");
    // Packing leaves dot files out, so six of the seven files remain. The verify summary at the
    // end expects the same six.
    expected.erase(".hidden");
    FileSystem fs(game);
    ASSERT_TRUE(fs.Mount());
    for (const auto& [rel, contents] : expected) {
        // Turns "Map/Level 1.fct" into ".\Map\Level 1.fct", the form in which the listing below
        // also names files.
        std::string path = ".\\" + rel;
        for (char& c : path)
            if (c == '/') c = '\\';
        IFile* f = fs.Open(path.c_str(), FileRead);
        ASSERT_NE(f, nullptr) << path;
        // Shows that the contents came out of the pack and not from a loose file on disk.
        EXPECT_TRUE(f->IsPacked());
        std::string read(static_cast<size_t>(f->GetSize()), '\0');
        // The empty file has no bytes to fetch, so its read is skipped and the empty string is
        // compared as it is.
        if (!read.empty()) f->Read(read.data(), f->GetSize());
        EXPECT_EQ(read, contents) << path;
        fs.Close(f);
    }
    EXPECT_EQ(fs.Open(".\\.hidden", FileRead), nullptr);

    const ToolResult list = Fpk("list " + game + "/data.fpk");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find(".\\Map\\Level 1.fct\t20000\t"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find(".\\Map\\empty.fct\t0\t8\n"), std::string::npos) << list.output;

    ASSERT_EQ(Fpk("extract " + game + "/data.fpk " + dir.Path() + "/out").status, 0);
    // Comparing whole maps catches extra files as well as missing or changed ones.
    EXPECT_EQ(Tree(dir, "out"), expected);

    const ToolResult verify = Fpk("verify " + game + "/data.fpk");
    EXPECT_EQ(verify.status, 0) << verify.output;
    EXPECT_NE(verify.output.find("6 files, 0 problems"), std::string::npos) << verify.output;
}

TEST_F(FpkTest, BadInputFailsClearly) {
    // Exit status 0 means success, 2 a command line the tool cannot use, and 1 a valid command
    // that failed at its work.
    EXPECT_EQ(Fpk("--help").status, 0);
    EXPECT_EQ(Fpk("").status, 2);
    EXPECT_EQ(Fpk("create only-one-arg").status, 2);
    const ToolResult missing = Fpk("list " + dir.Path() + "/none.fpk");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot open"), std::string::npos);
    EXPECT_EQ(Fpk("create " + dir.Path() + "/x.fpk " + dir.Path() + "/no-such-folder").status, 1);

    ASSERT_EQ(Fpk("create " + dir.Path() + "/good.fpk " + dir.Path() + "/src").status, 0);
    std::string bytes = dir.Read("good.fpk");
    bytes.resize(bytes.size() - 100); // cut into the last stored block
    dir.Write("bad.fpk", bytes);
    const ToolResult verify = Fpk("verify " + dir.Path() + "/bad.fpk");
    // The status is what tells this from a good pack, whose summary also contains the word, as in
    // "0 problems".
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.output.find("problems"), std::string::npos) << verify.output;
}

TEST_F(FpkTest, CreateReportsEveryWriteFailureAndLeavesNoPartialPack) {
    // A device is never replaced, and a full disk (a file-size limit here) fails the run.
    const ToolResult device = Fpk("create /dev/full " + dir.Path() + "/src");
    EXPECT_EQ(device.status, 1);
    EXPECT_NE(device.output.find("not a regular file"), std::string::npos) << device.output;

    dir.Write("old.fpk", "the previous pack");
    // RunTool's command goes through a shell, so the program text can set things up first. The
    // limit is at most 8 KiB, well below the 20000 bytes of noise. Ignoring XFSZ makes the write
    // return an error instead of the signal killing the tool, and exec passes both settings on.
    const ToolResult full =
        RunTool("ulimit -f 8; trap '' XFSZ; exec " FPK_PATH, "create " + dir.Path() + "/old.fpk " + dir.Path() + "/src");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("cannot write"), std::string::npos) << full.output;
    // The earlier pack must survive a failed run, so the tool may not write over it before the new
    // one is complete.
    EXPECT_EQ(dir.Read("old.fpk"), "the previous pack");
    // Searching backwards from position 0 matches only at the start of the name, so this looks for
    // temporary files named after the output.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().rfind(".old.fpk", 0), std::string::npos) << "left behind: " << e.path();

    const ToolResult unknown = Fpk("pack a b");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown command \"pack\""), std::string::npos) << unknown.output;
}

TEST_F(FpkTest, CreateLeavesOutItsOwnOutputAndLinkLoops) {
    // loop1 points at src itself and loop2 leads from src/Map back to src, so a walk that followed
    // links would keep re-entering the same tree.
    std::filesystem::create_directory_symlink(".", dir.Path() + "/src/loop1");
    std::filesystem::create_directory_symlink("..", dir.Path() + "/src/Map/loop2");
    const std::string out = dir.Path() + "/src/data.fpk";
    ASSERT_EQ(Fpk("create " + out + " " + dir.Path() + "/src").status, 0);
    const std::string first = dir.Read("src/data.fpk");
    // A second run over the same folder does not pack the first run's output.
    ASSERT_EQ(Fpk("create " + out + " " + dir.Path() + "/src").status, 0);
    // On the second run the output already exists inside the source folder. Packing it would
    // change the bytes.
    EXPECT_EQ(dir.Read("src/data.fpk"), first);
    const ToolResult list = Fpk("list " + out);
    EXPECT_EQ(list.output.find("data.fpk"), std::string::npos) << list.output;
    EXPECT_EQ(list.output.find("loop"), std::string::npos) << list.output;
    // Confirms that the listing has real entries, since the two absence checks above would also
    // pass on empty output.
    EXPECT_NE(list.output.find(".\\Deep\\a\\b\\c\\d\\e.txt"), std::string::npos) << list.output;
}

} // namespace
} // namespace th
