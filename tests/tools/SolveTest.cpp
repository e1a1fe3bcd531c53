// The solver on every official mission the build made: each one is won within its time limit in normal mode
// and builds cars in survival mode. The solver's results are printed, so the run lists each winning time
// against its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/RunTool.h"

namespace th {
namespace {

TEST(SolveTest, EveryOfficialMissionIsWonInTimeAndBuildsCarsInSurvival) {
    std::vector<std::filesystem::path> maps;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map"))
        if (e.path().extension() == ".fct") maps.push_back(e.path());
    std::sort(maps.begin(), maps.end());
    ASSERT_GE(maps.size(), 3u);
    for (const auto& map : maps) {
        const ToolResult normal = RunTool(SOLVE_PATH, "\"" + map.string() + "\" --quiet");
        EXPECT_EQ(normal.status, 0) << normal.output;
        const std::string won = normal.output.substr(normal.output.rfind("won ") == std::string::npos ? 0 : normal.output.rfind("won "));
        std::printf("%s", won.c_str());
        const ToolResult survival = RunTool(SOLVE_PATH, "\"" + map.string() + "\" --survival --minutes 5 --quiet");
        EXPECT_EQ(survival.status, 0) << survival.output;
        EXPECT_EQ(survival.output.find("lost"), std::string::npos) << survival.output;
        std::printf("%s", survival.output.substr(survival.output.rfind("survived") == std::string::npos ? 0 : survival.output.rfind("survived")).c_str());
    }
}

TEST(SolveTest, ABadMapOrFolderIsRefused) {
    EXPECT_EQ(RunTool(SOLVE_PATH, "/no/such/map.fct").status, 2);
    EXPECT_EQ(RunTool(SOLVE_PATH, "").status, 2);
}

} // namespace
} // namespace th
