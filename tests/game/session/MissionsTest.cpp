// The official missions, played by the turn-point strategy on the real session and simulation: every one is won
// within its time limit in normal mode, and builds red cars in survival mode. The winning times are printed
// against the limits.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "SessionFixture.h"
#include "game/session/Steering.h"

namespace th {
namespace {

class MissionsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Only the official missions the build made.
        std::filesystem::remove_all(dir.Path() + "/Map");
        std::filesystem::create_directories(dir.Path() + "/Map");
        for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/Map")) {
            std::filesystem::copy_file(e.path(), dir.Path() + "/Map/" + e.path().filename().string());
            names.push_back(e.path().stem().string());
        }
        std::sort(names.begin(), names.end());
        ASSERT_TRUE(fs.Rescan());
    }

    // Plays the loaded mission until it ends or `limitMs` of game time pass; the clicks made.
    int Play(float limitMs) {
        std::vector<SteerClick> clicks;
        for (float t = 0; t < limitMs && game.GetState() == GameWorking; t += 20) {
            th::Steer(game.Line().nodes, t, &clicks);
            Frame(t + 20);
        }
        return static_cast<int>(clicks.size());
    }

    std::vector<std::string> names;
};

TEST_F(MissionsTest, EveryOfficialMissionIsWonInTimeAndBuildsCarsInSurvival) {
    game.Init();
    ASSERT_GE(names.size(), 3u);
    for (size_t row = 0; row < names.size(); ++row) {
        Load(static_cast<int>(row), GameModeNormal);
        const int limit = game.GetTimeLimit();
        const int clicks = Play(static_cast<float>(limit + 5) * 1000);
        EXPECT_TRUE(windows["Win"].visible) << names[row] << ": " << game.CarsBuilt() << " cars at " << game.Clock() << " s";
        std::printf("%-20s won at %02d:%02d of %02d:%02d, %d clicks\n", names[row].c_str(), game.Clock() / 60, game.Clock() % 60,
                    limit / 60, limit % 60, clicks);
        game.StopMission();

        Load(static_cast<int>(row), GameModeSurvival);
        Play(10 * 60 * 1000.0f);
        EXPECT_GE(game.CarsBuilt(), 2) << names[row] << " in survival";
        std::printf("%-20s survival: %d cars\n", names[row].c_str(), game.CarsBuilt());
        game.StopMission();
    }
}

} // namespace
} // namespace th
