// The animation export on a host of its own: every way it can end before a file is made says why in its
// window, gives back the sound and the off-screen picture and leaves nothing in the folder. The export on the
// real session (from the Win window to a file) is tested in tests/game/session/AnimationTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "game/GameTypes.h"
#include "game/session/MissionLists.h"
#include "game/session/SessionFakes.h"
#include "game/session/export/AnimationHost.h"
#include "game/session/export/AnimationSession.h"
#include "game/session/run/RunClock.h"
#include "render/post/RenderConfig.h"
#include "support/ScopedGlobal.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// A session whose mission opens (or not) at once and whose run works on without end.
class FakeAnimationHost final : public AnimationHost {
public:
    int RunMode() const override { return mode; }
    void SetRunMode(int m) override { mode = m; }
    // Any index gives the same run, and the run's mission and the returned name are one string, so
    // the two cannot disagree.
    bool BestRunOf(int, Replay& run, std::string& name, std::string&) override {
        run.mission = name = "A Line";
        return true;
    }
    bool MissionOnShow() const override { return false; }
    // The only step of the host that can fail: with opens false the export is refused before a run
    // has started.
    bool OpenRun(int, const Replay&) override { return opens; }
    // Leaves GameModeNone behind, which is why the test sets the mode again before each case.
    void StopRun() override { mode = GameModeNone; }
    // With this always true and Celebrating always false, the run never ends by itself, so an
    // export here stops only through the fault under test.
    bool RunWorking() const override { return true; }
    bool Celebrating() const override { return false; }
    float CelebrationMs() const override { return 1300; }
    int RunTimeLimit() const override { return 120; }
    int ClockSeconds() const override { return 0; }
    void FrameMapCentredIn(float, float, float, float) override {}
    const ViewRecord* RunView() override { return nullptr; }
    void DrawRunOverlay(const ViewRecord*) override {}
    void HideRunWindows() override {}

    int mode = GameModeNormal;
    bool opens = true;
};

// Binds the export session to fake widgets and fake globals. Members are destroyed in reverse
// order, so the fakes must stay declared above the slots that point at them, and the session last.
class AnimationSessionHostTest : public testing::Test {
protected:
    void SetUp() override {
        // The widgets must be registered before Bind below. The pointers stay good because a
        // std::map does not move its elements when others are added.
        for (const char* name : {"AnimationWindow", "AnimationCancel", "AnimationOk"})
            ui.widgets[name] = &windows[name];
        for (const char* name : {"AnimationTitle", "AnimationText"})
            ui.widgets[name] = &texts[name];
        ui.widgets["AnimationProgress"] = &progress;
        session.Bind();
    }

    TempDir dir;
    SessionEngine engine;
    SessionSound sound;
    SessionRenderer renderer;
    StubRenderConfig effects;
    FakeUIManager ui;
    std::map<std::string, FakeWindow> windows;
    std::map<std::string, FakeText> texts;
    FakeProgress progress;
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<ISound> soundSlot{g_sound, &sound};
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    ScopedGlobal<IUIManager> uiSlot{g_uiManager, &ui};
    FakeAnimationHost host;
    RunClock clock;
    MissionLists lists;
    // Holds on to the host, clock and lists declared just above, so it has to be built after them.
    AnimationSession session{host, clock, lists};
};

TEST_F(AnimationSessionHostTest, AnExportThatCannotGoOnSaysWhyAndLeavesNothing) {
    enum class Fault { EditorTest, MissionDoesNotOpen, NoPictureOnTheCard, NoReadBack };
    const struct {
        Fault fault;
        const char* message;
    } cases[] = {
        {Fault::EditorTest, "A test run of the editor is not kept. Save the map, then win it as a mission."},
        {Fault::MissionDoesNotOpen, "The mission could not be opened"},
        {Fault::NoPictureOnTheCard, "There is no room on the graphics card for the animation's picture"},
        {Fault::NoReadBack, "The picture could not be read back from the graphics card"},
    };
    // One session serves all four cases in turn, so a case that left something active or held
    // would also disturb the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host.mode = GameModeNormal;
        // Each fault turns off one switch and leaves the others good: for NoReadBack, opens and
        // targetsOk are true and only readBackOk is false.
        host.opens = c.fault != Fault::MissionDoesNotOpen;
        renderer.targetsOk = c.fault != Fault::NoPictureOnTheCard;
        renderer.readBackOk = c.fault != Fault::NoReadBack;
        // Both are on at the start, so finding them on at the end shows that they were given back.
        sound.soundOn = sound.musicOn = true;
        if (c.fault == Fault::EditorTest) {
            // This refusal comes from Save, before any run is opened; the other cases call Begin
            // directly with a path in the test's own folder.
            EXPECT_FALSE(session.Save(-1, 480, 0, true));
        } else {
            Replay run;
            run.mission = "A Line";
            run.seconds = 40;
            const bool begun = session.Begin(0, run, dir.Path() + "/A Line.gif", 48, 36);
            // Only the mission that does not open fails here. The two graphics faults pass Begin
            // and come out once the run is loaded and a frame is drawn.
            EXPECT_EQ(begun, c.fault != Fault::MissionDoesNotOpen);
            if (begun) {
                EXPECT_FALSE(sound.soundOn); // silent while it plays
                session.OnRunLoaded();
                // The call still returns true although the export is over after it; the next call,
                // below, returns false.
                EXPECT_TRUE(session.DrawFrame());
            }
            EXPECT_EQ(session.Error(), c.message);
            // The warning carries a line end that the error and the window's text do not have.
            EXPECT_TRUE(engine.Warned(std::string(c.message) + "\n"));
        }
        EXPECT_FALSE(session.Active());
        EXPECT_FALSE(session.DrawFrame());
        EXPECT_EQ(texts["AnimationTitle"].text, "The animation was not saved");
        EXPECT_EQ(texts["AnimationText"].text, c.message);
        EXPECT_TRUE(windows["AnimationWindow"].visible);
        // OK in place of Cancel: nothing is left to stop, only a message to close.
        EXPECT_TRUE(windows["AnimationOk"].visible);
        EXPECT_FALSE(windows["AnimationCancel"].visible);
        EXPECT_TRUE(session.File().empty());
        EXPECT_TRUE(sound.soundOn);
        EXPECT_TRUE(sound.musicOn);
        // No off-screen target is still held, whether it was refused or had already been made.
        EXPECT_EQ(renderer.targets, 0);
        // An empty folder rules out a partial file as well as a finished one.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

} // namespace
} // namespace th
