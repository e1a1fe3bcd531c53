// restart for real: it waits for the process it watches to end, then starts the game beside itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace th {
namespace {

TEST(RestartTest, StartsTheGameBesideItselfOnlyAfterTheWatchedProcessEnded) {
    TempDir dir;
    const std::string restart = dir.Path() + "/restart";
    std::filesystem::copy_file(RESTART_PATH, restart);
    // The "game" notes where it runs and the time it started.
    std::ofstream(dir.Path() + "/tarnholt") << "#!/bin/sh\npwd > started.txt\n";
    std::filesystem::permissions(dir.Path() + "/tarnholt", std::filesystem::perms::owner_all);
    // The watched process: a shell that sleeps, then leaves a mark.
    const std::string mark = dir.Path() + "/ended.txt";
    const ToolResult run = RunTool("/bin/sh", "-c 'sleep 0.4 && touch " + mark + " & " + restart + " --wait-pid $! ; test -e " +
                                                  mark + " && echo ended-first'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ended-first"), std::string::npos) << run.output;
    for (int i = 0; i < 100 && !std::filesystem::exists(dir.Path() + "/started.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(dir.Path() + "/started.txt");
    std::string folder;
    std::getline(in, folder);
    EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(dir.Path()));
}

TEST(RestartTest, RefusesBadArgumentsAndExplainsItself) {
    EXPECT_EQ(RunTool(RESTART_PATH, "--help").status, 0);
    const ToolResult bad = RunTool(RESTART_PATH, "--wait-pid abc");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("not a process id"), std::string::npos) << bad.output;
    EXPECT_EQ(RunTool(RESTART_PATH, "--bogus").status, 2);
}

} // namespace
} // namespace th
