// Where the game finds its data and keeps the player's files: a play folder, an installed layout, and the
// home folder rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ProgramFolder.h"
#include "support/TempDir.h"

namespace th {
namespace {

constexpr const char* kShared = "../../../share/games/tarnholt";

TEST(ProgramFolderTest, PlayFolderAndInstalledLayouts) {
    TempDir dir;
    const std::string play = dir.Path() + "/play", program = dir.Path() + "/usr/lib/games/tarnholt";
    const std::string shared = dir.Path() + "/usr/share/games/tarnholt";
    dir.Write("play/Data.fpk", "pack");
    dir.Write("usr/lib/games/tarnholt/tarnholt", "exe");
    dir.Write("usr/share/games/tarnholt/Data.fpk", "pack");
    dir.Write("build/game/tarnholt", "exe"); // the build's game folder: loose data, no pack
    const std::string home = dir.Path() + "/home";
    struct Case {
        const char* what;
        std::string program;
        bool writable;
        const char* xdg;
        std::string data, user;
        bool installed;
    } cases[] = {
        {"play folder", play, true, nullptr, play, "", false},
        {"play folder on a read-only disk", play, false, nullptr, play, home + "/.local/share/tarnholt", false},
        {"installed", program, true, nullptr, shared, home + "/.local/share/tarnholt", true},
        {"installed, XDG_DATA_HOME set", program, false, "/xdg/data", shared, "/xdg/data/tarnholt", true},
        {"installed, XDG_DATA_HOME relative", program, false, "relative", shared, home + "/.local/share/tarnholt", true},
        {"build folder", dir.Path() + "/build/game", true, nullptr, dir.Path() + "/build/game", "", false},
    };
    for (const Case& c : cases) {
        const ProgramLayout layout = FindProgramLayout(c.program, kShared, c.writable, c.xdg, home.c_str());
        EXPECT_EQ(layout.programFolder, c.program) << c.what;
        EXPECT_EQ(layout.dataFolder, std::filesystem::canonical(c.data).string()) << c.what;
        EXPECT_EQ(layout.userFolder, c.user) << c.what;
        EXPECT_EQ(layout.installed, c.installed) << c.what;
        EXPECT_EQ(UserFolderProblem(layout), "") << c.what;
    }
    // No home at all: a game that needs a folder of the player's own refuses to start rather than write
    // under its data; a writable play folder needs none.
    ProgramLayout homeless = FindProgramLayout(program, kShared, true, nullptr, home.c_str());
    homeless.userFolder.clear();
    EXPECT_NE(UserFolderProblem(homeless).find("no home folder"), std::string::npos);
    ProgramLayout playFolder = FindProgramLayout(play, kShared, true, nullptr, home.c_str());
    EXPECT_EQ(UserFolderProblem(playFolder), "");
    // A pack beside the program wins: a play folder copied next to an install is still a play folder.
    dir.Write("usr/lib/games/tarnholt/Data.fpk", "pack");
    EXPECT_FALSE(FindProgramLayout(program, kShared, true, nullptr, home.c_str()).installed);
}

TEST(ProgramFolderTest, UserFolderWithoutHomeFallsBackToTheUserDatabase) {
    EXPECT_EQ(UserDataFolder("/x", "/home/p"), "/x/tarnholt");
    EXPECT_EQ(UserDataFolder("", "/home/p"), "/home/p/.local/share/tarnholt");
    const std::string fromDatabase = UserDataFolder(nullptr, nullptr);
    EXPECT_TRUE(fromDatabase.empty() || (fromDatabase[0] == '/' && fromDatabase.ends_with("/.local/share/tarnholt")))
        << fromDatabase;
}

} // namespace
} // namespace th
