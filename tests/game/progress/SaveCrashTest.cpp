// The save file and the settings under sudden death: a child process rewrites Save.save (rotating its
// backups, as the game does) and Config.cfg through the game's own code, over and over, and is killed with
// SIGKILL at random moments. After every kill each file, and each backup there is, must hold the old or the
// new content, whole. TH_CRASH_KILLS sets the number of kills (100
// by default: a fork of a sanitized test costs tens of milliseconds; scripts/test --long runs 1,000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "fs/FileSystem.h"
#include "fs/SafeWrite.h"
#include "game/progress/Records.h"
#include "game/progress/SaveBackups.h"
#include "game/progress/Settings.h"
#include "support/TempDir.h"

namespace th {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// One of the two versions the child alternates between: many records, so a write takes a while.
MissionRecords Records(int version) {
    MissionRecords records;
    records.progress = version + 1;
    for (int i = 0; i < 3000; ++i)
        records.records["Mission " + std::to_string(i)] = MissionRecord{100 + version * 7 + i % 50, version * 3 + i % 9};
    return records;
}

ConfigValues Config(int version) {
    ConfigValues values;
    values.video.resolution = 1 + version;
    values.video.brightness = version ? 1.5f : 1.0f;
    values.audio.soundVolume = 40 + version * 20;
    return values;
}

bool Save(FileSystem& fs, int version) {
    const MissionRecords records = Records(version);
    const ConfigValues config = Config(version);
    return SaveProgress(fs, records) && WriteConfigFile(fs, config, nullptr);
}

int Kills() {
    const char* text = std::getenv("TH_CRASH_KILLS");
    const int kills = text ? std::atoi(text) : 0;
    return kills > 0 ? kills : 100;
}

TEST(SaveCrashTest, EveryKillLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    FileSystem fs{dir.Path()};
    ASSERT_TRUE(fs.Mount());
    // The two contents of each file, as the game writes them.
    std::string save[2], config[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(Save(fs, v));
        save[v] = Read(dir.Path() + "/Save.save");
        config[v] = Read(dir.Path() + "/Config.cfg");
    }
    ASSERT_NE(save[0], save[1]);
    // The kills land anywhere in the child's first two saves (both files each), measured here.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Save(fs, 0));
    const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<long> delay(0, 2 * oneSave.count());
    const int kills = Kills();
    int midWrite = 0, seen[2] = {0, 0};
    for (int k = 0; k < kills; ++k) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(1);
            for (int v = 1 - k % 2;; v ^= 1)
                Save(fs, v);
        }
        char go = 0;
        const bool started = read(ready[0], &go, 1) == 1;
        close(ready[0]);
        close(ready[1]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string s = Read(dir.Path() + "/Save.save"), c = Read(dir.Path() + "/Config.cfg");
        ASSERT_TRUE(s == save[0] || s == save[1]) << "kill " << k << ": Save.save is " << s.size() << " bytes, neither version";
        ASSERT_TRUE(c == config[0] || c == config[1]) << "kill " << k << ": Config.cfg is neither version";
        for (int n = 1; n <= kSaveBackupCount; ++n) {
            const std::string backupPath = dir.Path() + "/Save.save." + std::to_string(n);
            if (!std::filesystem::exists(backupPath)) continue;
            const std::string b = Read(backupPath);
            ASSERT_TRUE(b == save[0] || b == save[1]) << "kill " << k << ": Save.save." << n << " is neither version";
        }
        ++seen[s == save[1]];
        midWrite +=
            std::filesystem::exists(dir.Path() + "/Save.save.tmp") || std::filesystem::exists(dir.Path() + "/Config.cfg.tmp");
    }
    std::printf("%d kills (a save of both files takes %ld us): %d left a write half done (its temporary file); "
                "Save.save held the first version %d times and the second %d times, always whole\n",
                kills, static_cast<long>(oneSave.count()), midWrite, seen[0], seen[1]);
}

} // namespace
} // namespace th
