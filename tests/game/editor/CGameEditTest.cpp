// The editor on its own, given a run and a fake host instead of the session: it edits the run's entities,
// and the state, the mode, the camera, the test run, notices and forgotten results go through its host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapText.h"
#include "fs/FileSystem.h"
#include "fs/SafeWrite.h"
#include "game/editor/CGameEdit.h"
#include "game/editor/EditorHost.h"
#include "game/objects/CCameraView.h"
#include "game/session/SessionFakes.h"
#include "game/session/run/FactoryRun.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedGlobal.h"
#include "support/TempDir.h"

namespace th {
namespace {

// What the editor asked of its host, and at a test run the map the run then held.
class FakeEditorHost final : public EditorHost {
public:
    explicit FakeEditorHost(FactoryRun& run) : m_run(run) {}
    void SetState(int state) override { states.push_back(state); }
    void SetMode(int mode) override { modes.push_back(mode); }
    bool StartTestRun() override {
        // The map is kept as text, taken at the moment of the call, because the run's entities can
        // change or be cleared afterwards. The empty header leaves time and car target out of the
        // comparison.
        testRunMaps.push_back(MapToText(MapDocument{{}, {m_run.Entities().begin(), m_run.Entities().end()}}));
        // The map above is recorded before this answer, so a refused start still leaves one entry
        // in testRunMaps.
        return startsTestRun;
    }
    CCameraView* GetActiveCamera() override { return camera; }
    void ShowNotice(const char* message) override { notices.emplace_back(message); }
    void ForgetResults(const std::string& name) override { forgotten.push_back(name); }

    std::vector<int> states, modes;
    std::vector<std::string> testRunMaps, notices, forgotten;
    bool startsTestRun = true;
    CCameraView* camera = nullptr;

private:
    FactoryRun& m_run;
};

// Each test starts with the text fixture line.txt saved as the binary custom map "Line" in a
// temporary folder, so OpenMap goes through the real file code while the engine, scene and
// interface are fakes.
class CGameEditTest : public testing::Test {
protected:
    void SetUp() override {
        FileSystem fixtures(MAPS_DIR);
        ASSERT_TRUE(fixtures.Mount());
        std::string text, error;
        ASSERT_EQ(ReadCappedFile(fixtures, ".\\line.txt", 1 << 16, text), CappedRead::Read);
        MapDocument map;
        ASSERT_TRUE(MapFromText(text, map, error)) << error;
        // Written back out with an empty header, so that it compares equal to RunText() and to the
        // host's testRunMaps, which are made the same way.
        lineText = MapToText(MapDocument{{}, map.entities});
        dir.Write("CustomMap/.keep", "");
        FileSystem writer(dir.Path());
        IFile* file = writer.Open(".\\CustomMap\\Line.fct", FileWrite);
        ASSERT_NE(file, nullptr);
        // Time limit 5 and car target 3 are what the edit boxes must show as "5" and "3" once the
        // map is opened.
        ASSERT_TRUE(WriteMap(*file, 5, 3, map.entities));
        writer.Close(file);
        // Mounted only after Line.fct is written and closed through the separate writer, so the
        // map is already on disk when this file system first looks.
        ASSERT_TRUE(fs.Mount());
        ui.widgets["TimeEditBox"] = &timeBox;
        ui.widgets["CarEditBox"] = &carBox;
        ui.widgets["EditName"] = &nameBox;
        ui.widgets["EditMessage"] = &message;
        host.camera = &camera;
    }
    // Runs before the members are destroyed, so the editor quits while the fakes are still in the
    // global slots. A test may have quit already, so a second call has to be harmless.
    void TearDown() override { edit.QuitEditMode(); }

    std::string RunText() const { return MapToText(MapDocument{{}, {run.Entities().begin(), run.Entities().end()}}); }

    // The order of these members matters: fs needs dir's path, and host and edit hold on to run.
    // Destruction goes in reverse, so edit, host and run go before the global slots, and those
    // before the fakes they point at.
    TempDir dir;
    FileSystem fs{dir.Path()};
    SessionEngine engine;
    FakeScene scene;
    FakeUIManager ui;
    FakeEditBox timeBox, carBox, nameBox;
    FakeText message;
    CCameraView camera;
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<SceneManager> sceneSlot{g_sceneManager, &scene};
    ScopedGlobal<IUIManager> uiSlot{g_uiManager, &ui};
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    FactoryRun run;
    FakeEditorHost host{run};
    CGameEdit edit{run, host};
    std::string lineText;
};

TEST_F(CGameEditTest, EditsTheRunItIsGivenAndTestsItThroughItsHost) {
    edit.EnterEditState();
    ASSERT_TRUE(edit.OpenMap("Line"));
    EXPECT_EQ(RunText(), lineText) << "the opened map's entities are the run's";
    EXPECT_EQ(camera.GetEye()->y, 400) << "the host's camera looks down on the empty map";
    EXPECT_EQ(timeBox.text, "5");
    EXPECT_EQ(carBox.text, "3");

    ASSERT_TRUE(edit.TestRun());
    ASSERT_EQ(host.testRunMaps.size(), 1u);
    EXPECT_EQ(host.testRunMaps[0], lineText) << "the test run starts the edited entities";
    EXPECT_EQ(host.modes, std::vector<int>{GameModeNormal});

    edit.QuitEditMode();
    // The list covers the whole test, so opening the map and the test run may not ask for a state
    // of their own.
    EXPECT_EQ(host.states, (std::vector<int>{GameEditing, GamePaused}));
    EXPECT_TRUE(run.Entities().empty());
    EXPECT_EQ(scene.liveEntries, 0);
}

TEST_F(CGameEditTest, ATestRunTheHostCannotStartIsSaidAndLeavesTheModeAlone) {
    ASSERT_TRUE(edit.OpenMap("Line"));
    host.startsTestRun = false;
    EXPECT_FALSE(edit.TestRun());
    EXPECT_EQ(host.testRunMaps.size(), 1u);
    // An empty list shows that the mode is asked for only once the host has started the run.
    EXPECT_TRUE(host.modes.empty());
    EXPECT_EQ(message.text, "No test run: the map cannot start");
}

TEST_F(CGameEditTest, SavingOverACustomMapForgetsItsResultsAndAFullDiskIsANotice) {
    ASSERT_TRUE(edit.OpenMap("Line"));
    {
        // The limit lasts to the end of this block, so the second ReplaceMap below can write.
        FileSizeLimit fullDisk(0);
        EXPECT_FALSE(edit.ReplaceMap("Line"));
    }
    EXPECT_EQ(host.notices.size(), 1u);
    EXPECT_TRUE(host.forgotten.empty()) << "nothing was replaced";
    ASSERT_TRUE(edit.ReplaceMap("Line"));
    // Exactly one entry: the failed attempt added none, and the successful one names the map once.
    EXPECT_EQ(host.forgotten, std::vector<std::string>{"Line"});
}

} // namespace
} // namespace th
