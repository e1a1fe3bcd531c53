// thsign for real: keygen keeps existing keys unless forced, and writes the secret key for its owner only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(ThsignTest, KeygenKeepsExistingKeysUnlessForcedAndHidesTheSecret) {
    TempDir dir;
    const std::string pub = dir.Path() + "/release.pub", secret = dir.Path() + "/release.key";
    ASSERT_EQ(RunTool(THSIGN_PATH, "keygen " + pub + " " + secret).status, 0);
    EXPECT_EQ(ModeOf(secret), 0600u);
    const std::string first = Read(secret);
    // A second keygen would lose the key every installed game trusts: refused, nothing changed.
    const ToolResult again = RunTool(THSIGN_PATH, "keygen " + pub + " " + secret);
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.output.find("exists"), std::string::npos) << again.output;
    EXPECT_EQ(Read(secret), first);
    // Forced over a file that others could read: a new key, and the file is the owner's only.
    chmod(secret.c_str(), 0644);
    ASSERT_EQ(RunTool(THSIGN_PATH, "keygen --force " + pub + " " + secret).status, 0);
    EXPECT_NE(Read(secret), first);
    EXPECT_EQ(ModeOf(secret), 0600u);
}

// A pair that cannot be written whole is not written at all, and the message says which file and why.
TEST(ThsignTest, KeygenWritesBothKeysOrNeither) {
    TempDir dir;
    const std::string secret = dir.Path() + "/release.key", pub = dir.Path() + "/missing/release.pub";
    const ToolResult result = RunTool(THSIGN_PATH, "keygen " + pub + " " + secret);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("cannot write " + pub + ": No such file or directory"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(secret));
    EXPECT_FALSE(std::filesystem::exists(secret + ".new"));
}

} // namespace
} // namespace th
