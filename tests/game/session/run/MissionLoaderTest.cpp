// Loading a map into a run, on the real file system and a fake scene: a map that loads a record a frame with
// the checksum of its bytes, a map whose time limit cannot be played refused with its message (the map open
// before staying open), and a file that ends early failing with the map taken down.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MapText.h"
#include "core/Crc32.h"
#include "fs/FileSystem.h"
#include "game/maps/MapFile.h"
#include "game/session/SessionFakes.h"
#include "game/session/run/FactoryRun.h"
#include "game/session/run/MissionLoader.h"
#include "support/ScopedGlobal.h"
#include "support/SimulationFakes.h"
#include "support/TempDir.h"

namespace th {
namespace {

class MissionLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        std::ifstream in(std::string(MAPS_DIR) + "/line.txt", std::ios::binary);
        std::string error;
        ASSERT_TRUE(MapFromText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), map, error))
            << error;
        dir.Write("Map/.keep", "");
        ASSERT_TRUE(fs.Mount());
    }
    void TearDown() override {
        loader.Close();
        run.Clear(false);
    }

    // Writes the fixture's line at `path` (".\Map\NAME.fct") with the time limit given, and lists it.
    void WriteLine(const char* path, float minutes) {
        IFile* file = fs.Open(path, FileWrite);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(WriteMap(*file, minutes, 2, map.entities));
        fs.Close(file);
        ASSERT_TRUE(fs.Rescan());
    }

    // Loads frame by frame until the loader finishes or fails; the steps it went through.
    std::vector<MissionLoader::Step> LoadAll() {
        std::vector<MissionLoader::Step> steps;
        do
            steps.push_back(loader.LoadStep(run));
        while (steps.back() != MissionLoader::Step::Finished && steps.back() != MissionLoader::Step::Failed &&
               steps.size() < 1000);
        return steps;
    }

    MapDocument map;
    TempDir dir;
    FileSystem fs{dir.Path()};
    SessionEngine engine;
    FakeScene scene;
    FactoryRun run;
    MissionLoader loader;
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    ScopedGlobal<SceneManager> sceneSlot{g_sceneManager, &scene};
};

TEST_F(MissionLoaderTest, AMapLoadsOneRecordAFrame) {
    WriteLine(".\\Map\\A Line.fct", 5);
    ASSERT_TRUE(loader.Open(".\\Map\\A Line.fct"));
    EXPECT_EQ(loader.TimeLimit(), 300);
    EXPECT_EQ(loader.CarTarget(), 2);
    ASSERT_EQ(loader.RecordCount(), 48);
    EXPECT_EQ(loader.Checksum(), Crc32(dir.Read("Map/A Line.fct")));
    EXPECT_EQ(loader.Checksum(), MissionLoader::ChecksumOf(".\\Map\\A Line.fct"));

    std::vector<MissionLoader::Step> expected(1, MissionLoader::Step::Began);
    expected.insert(expected.end(), 48, MissionLoader::Step::Record);
    expected.push_back(MissionLoader::Step::Finished);
    EXPECT_EQ(LoadAll(), expected);
    EXPECT_EQ(run.Entities().size(), 48u);
    EXPECT_EQ(scene.liveEntries, 48);
    EXPECT_TRUE(engine.errors.empty());
    EXPECT_EQ(MissionLoader::ChecksumOf(".\\Map\\None.fct"), 0u);
}

TEST_F(MissionLoaderTest, AMapWhoseTimeLimitCannotBePlayedIsRefusedWithItsMessage) {
    WriteLine(".\\Map\\A Line.fct", 5);
    WriteLine(".\\Map\\Quick.fct", 0.1f); // six seconds
    ASSERT_TRUE(loader.Open(".\\Map\\A Line.fct"));
    EXPECT_FALSE(loader.Open(".\\Map\\Quick.fct"));
    EXPECT_EQ(engine.errors, std::vector<std::string>{"Can't play .\\Map\\Quick.fct: its time limit of 6 s is under 10 s\n"});
    EXPECT_FALSE(loader.Open(".\\Map\\None.fct")); // no file: nothing to say but that it cannot be played
    EXPECT_EQ(engine.errors.size(), 1u);
    // The map open before is still the one that loads.
    EXPECT_EQ(loader.Path(), ".\\Map\\A Line.fct");
    EXPECT_EQ(loader.TimeLimit(), 300);
    EXPECT_EQ(LoadAll().back(), MissionLoader::Step::Finished);
    EXPECT_EQ(run.Entities().size(), 48u);
}

TEST_F(MissionLoaderTest, AFileThatEndsEarlyFailsWithTheMapTakenDown) {
    WriteLine(".\\Map\\A Line.fct", 5);
    const std::string bytes = dir.Read("Map/A Line.fct");
    dir.Write("Map/Cut.fct", bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(loader.Open(".\\Map\\Cut.fct")); // the header reads
    const std::vector<MissionLoader::Step> steps = LoadAll();
    ASSERT_EQ(steps.back(), MissionLoader::Step::Failed);
    EXPECT_GT(steps.size(), 10u) << "the records before the cut loaded";
    EXPECT_LT(steps.size(), 48u);
    EXPECT_EQ(engine.errors, std::vector<std::string>{"Failed to load map: .\\Map\\Cut.fct\n"});
    EXPECT_TRUE(run.Entities().empty());
    EXPECT_EQ(scene.liveEntries, 0);
    EXPECT_EQ(scene.modelsDeleted, scene.modelsCreated);
    // The file is closed: the next map opens and loads.
    ASSERT_TRUE(loader.Open(".\\Map\\A Line.fct"));
    EXPECT_EQ(LoadAll().back(), MissionLoader::Step::Finished);
}

} // namespace
} // namespace th
