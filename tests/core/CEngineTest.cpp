// Engine core: the start-up table, the event ring, key/character suppression, device loss, the frame-rate
// measurement, the error log line and the game-time rule of the main loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/CEngine.h"
#include "support/FakeSubsystems.h"

namespace th {
namespace {

using testing::_;
using testing::NiceMock;
using testing::Return;

// Shared set-up for the engine tests: every subsystem is a mock, and what the engine logs, shows
// in a box or prints is gathered in members that the tests compare. Init is left to each test,
// since several check the engine before or without it.
class CEngineTest : public testing::Test {
protected:
    // ON_CALL sets defaults without demanding a call, and the newest matching one wins, so a test
    // can make a single step fail by adding its own afterwards.
    void SetUp() override {
        // Every start-up step succeeds unless a test says otherwise.
        ON_CALL(fakes.fileSystem, Mount()).WillByDefault(Return(true));
        ON_CALL(fakes.renderer, Init()).WillByDefault(Return(true));
        ON_CALL(fakes.system, Init()).WillByDefault(Return(true));
        // This name turns up in the fatal message "Failed to initialize sdl system", as the
        // "opengl" of caps does in the one for the device.
        ON_CALL(fakes.system, GetName()).WillByDefault(Return("sdl"));
        ON_CALL(fakes.renderer, CreateDevice()).WillByDefault(Return(true));
        ON_CALL(fakes.renderer, GetCaps()).WillByDefault(Return(&caps));
        ON_CALL(fakes.script, Init()).WillByDefault(Return(true));
        ON_CALL(fakes.script, DoFile(_)).WillByDefault(Return(true));
        ON_CALL(fakes.renderConfig, Init()).WillByDefault(Return(true));
        ON_CALL(fakes.sound, Init()).WillByDefault(Return(true));
        // A fixed date with one-digit parts makes the log lines comparable and would show up any
        // zero padding.
        ON_CALL(fakes.system, GetDateTime(_)).WillByDefault([](DateTime& d) { d = DateTime{2009, 3, 7, 9, 5, 2}; });
        // The error log is opened in append mode and captured here.
        ON_CALL(fakes.fileSystem, Open(testing::StrEq(".\\Error.log"), FileAppend)).WillByDefault(Return(&logFile));
        ON_CALL(logFile, PrintfText(_)).WillByDefault([this](const std::string& line) {
            logLines.push_back(line);
            // Returns the number of characters, as the printf family does on success.
            return static_cast<int>(line.size());
        });
        ON_CALL(fakes.system, ErrorBoxText(_)).WillByDefault([this](const std::string& text) { boxes.push_back(text); });
        ON_CALL(fakes.console, Print(_)).WillByDefault([this](const char* text) { consoleText += text; });
    }

    // The events the game receives in one frame, as (code, pressed) pairs.
    std::vector<std::pair<int, int>> GameKeysOfOneFrame() {
        // The action writes into this local vector, so a test posts its events before the call and
        // runs no further frame after it.
        std::vector<std::pair<int, int>> keys;
        EXPECT_CALL(fakes.game, OnKey(_, _)).WillRepeatedly([&](int code, int pressed) { keys.emplace_back(code, pressed); });
        engine.Frame(16);
        return keys;
    }

    FakeSubsystems fakes;
    NiceMock<MockIFile> logFile;
    RendererCaps caps{"opengl", "fixed", "fixed", "fixed", 1, 2048, 0, 8, true};
    std::vector<std::string> logLines;
    std::vector<std::string> boxes;
    std::string consoleText;
    // Declared last, so the engine is built after the mocks and captured strings and destroyed
    // before them.
    CEngine engine;
};

// One way for start-up to fail: the step to break and the exact message expected. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct FatalCase {
    const char* name;
    std::function<void(FakeSubsystems&)> breakStep;
    const char* message;
};

class CEngineStartupTest : public CEngineTest, public testing::WithParamInterface<FatalCase> {};

TEST_P(CEngineStartupTest, FatalStepLogsShowsBoxAndQuits) {
    const FatalCase& c = GetParam();
    // Runs after SetUp, so its ON_CALL overrides the succeeding default, and before Init, so the
    // step fails the first time it is tried.
    c.breakStep(fakes);
    // The mocked Quit returns, unlike one that ends the process, so Init itself has to stop after
    // reporting.
    EXPECT_CALL(fakes.system, Quit()).Times(1);
    EXPECT_CALL(fakes.game, Init()).Times(0); // start-up stops at the failing step
    engine.Init();
    // Exactly one line and one box: a failed step must not lead on to further failures.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], std::string("2009-3-7 9:5:2 -- ") + c.message + "\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    // The box shows the bare message; the date and the line end belong to the log.
    EXPECT_EQ(boxes[0], c.message);
    // The engine is suspended from the start and a completed Init clears that, so a failed
    // start-up leaves it set.
    EXPECT_TRUE(engine.IsSuspended());
}

// The rows follow the start-up order. Most make a mock report failure, while the last clears the
// global pointer, so the engine must check that a subsystem exists before it calls it. A new step
// that can fail needs a row here.
INSTANTIATE_TEST_SUITE_P(
    Steps, CEngineStartupTest,
    testing::Values(
        FatalCase{"FileSystem", [](FakeSubsystems& f) { ON_CALL(f.fileSystem, Mount()).WillByDefault(Return(false)); },
                  "Failed to initialize file system"},
        FatalCase{"Renderer", [](FakeSubsystems& f) { ON_CALL(f.renderer, Init()).WillByDefault(Return(false)); },
                  "Failed to initialize renderer"},
        FatalCase{"Platform", [](FakeSubsystems& f) { ON_CALL(f.system, Init()).WillByDefault(Return(false)); },
                  "Failed to initialize sdl system"},
        FatalCase{"Device", [](FakeSubsystems& f) { ON_CALL(f.renderer, CreateDevice()).WillByDefault(Return(false)); },
                  "Failed to initialize opengl renderer"},
        FatalCase{"Script", [](FakeSubsystems& f) { ON_CALL(f.script, Init()).WillByDefault(Return(false)); },
                  "Failed to initialize script system"},
        FatalCase{"UiScript", [](FakeSubsystems& f) { ON_CALL(f.script, DoFile(_)).WillByDefault(Return(false)); },
                  "Failed to load file: .\\UIFiles\\ui.lua"},
        FatalCase{"RenderConfig", [](FakeSubsystems& f) { ON_CALL(f.renderConfig, Init()).WillByDefault(Return(false)); },
                  "Failed to initialize render system"},
        FatalCase{"Sound", [](FakeSubsystems& f) { ON_CALL(f.sound, Init()).WillByDefault(Return(false)); },
                  "Failed to initialize sound system"},
        FatalCase{"MissingSubsystem", [](FakeSubsystems&) { g_sound = nullptr; }, "This build has no sound subsystem yet"}),
    [](const testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

TEST_F(CEngineTest, StartupRunsStepsInOrderAndClearsSuspended) {
    // While this object lives, expectations must be met in the order they are written. Those
    // without an action of their own still use the defaults from SetUp, so the steps succeed and
    // start-up runs to its end.
    testing::InSequence order;
    EXPECT_CALL(fakes.fileSystem, Init());
    EXPECT_CALL(fakes.fileSystem, Mount());
    EXPECT_CALL(fakes.console, Init());
    EXPECT_CALL(fakes.renderer, Init());
    EXPECT_CALL(fakes.system, Init());
    EXPECT_CALL(fakes.renderer, CreateDevice());
    EXPECT_CALL(fakes.script, Init());
    EXPECT_CALL(fakes.script, DoFile(testing::StrEq(".\\UIFiles\\ui.lua")));
    EXPECT_CALL(fakes.sceneManager, Init());
    EXPECT_CALL(fakes.renderConfig, Init());
    EXPECT_CALL(fakes.uiManager, Init());
    EXPECT_CALL(fakes.sound, Init());
    EXPECT_CALL(fakes.game, Init());
    EXPECT_CALL(fakes.uiManager, FindUI(testing::StrEq("Console")));
    EXPECT_CALL(fakes.system, RefreshCursorClip());
    EXPECT_TRUE(engine.IsSuspended());
    engine.Init();
    EXPECT_FALSE(engine.IsSuspended());
}

// The wiring's reading of the settings file runs once, with the file system up and before the renderer
// starts; when it fails, its message takes the fatal path and the renderer is not started.
TEST_F(CEngineTest, TheSettingsStepRunsOnceBeforeTheRenderer) {
    int steps = 0;
    {
        // The inner scope ends the sequence, leaving what follows it unordered.
        testing::InSequence order;
        EXPECT_CALL(fakes.fileSystem, Mount());
        // The console comes up before the settings are read, so the counter is still 0 here and 1
        // when the renderer starts.
        EXPECT_CALL(fakes.console, Init()).WillOnce([&] { EXPECT_EQ(steps, 0); });
        // An action given here replaces the default, so it has to return true itself or start-up
        // would stop at the renderer.
        EXPECT_CALL(fakes.renderer, Init()).WillOnce([&] {
            EXPECT_EQ(steps, 1);
            return true;
        });
    }
    // Counts its runs and reports success each time, since the counter is above 0 after the
    // increment.
    engine.SetSettingsStep([&](std::string&) { return ++steps > 0; });
    engine.Init();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(engine.IsSuspended());
}

TEST_F(CEngineTest, AFailedSettingsStepTakesTheFatalPathWithItsMessage) {
    // The step reports failure by returning false and leaves the reason in the string, which the
    // engine logs and shows unchanged.
    engine.SetSettingsStep([](std::string& error) {
        error = "Can't find file: .\\Config.cfg";
        return false;
    });
    EXPECT_CALL(fakes.renderer, Init()).Times(0);
    EXPECT_CALL(fakes.system, Quit()).Times(1);
    engine.Init();
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "2009-3-7 9:5:2 -- Can't find file: .\\Config.cfg\r\n");
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't find file: .\\Config.cfg"});
    EXPECT_TRUE(engine.IsSuspended());
}

// A single final newline is replaced by the carriage return and newline pair, and a message
// without one gets the pair added. "two\n\n" loses just its last newline, so the first stays in
// the line.
TEST_F(CEngineTest, ErrorLogLineReplacesFinalNewlineAndHasNoLeadingZeros) {
    const struct {
        const char* message;
        const char* line;
    } cases[] = {
        {"abc\n", "2009-3-7 9:5:2 -- abc\r\n"}, {"abc", "2009-3-7 9:5:2 -- abc\r\n"}, {"two\n\n", "2009-3-7 9:5:2 -- two\n\r\n"}};
    for (const auto& c : cases) {
        logLines.clear();
        engine.Error("%s", c.message);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0], c.line);
    }
}

TEST_F(CEngineTest, ErrorLogIsOnlyAppendedToAndCutsLongMessages) {
    // One close is expected for the whole test: the first message closes the log after writing,
    // and the second gets no file to close.
    EXPECT_CALL(fakes.fileSystem, Close(&logFile));
    engine.Error("%s\n", std::string(3000, 'x').c_str());
    ASSERT_EQ(logLines.size(), 1u);
    // The message is cut to 1023 characters and its own newline falls in the lost part. With the
    // 18 characters of the date prefix and the 2 of the line end, the line is 1043 long.
    EXPECT_EQ(logLines[0].size(), std::string("2009-3-7 9:5:2 -- ").size() + 1023 + 2);
    // A log that cannot be opened to append is never opened for writing, which would truncate it.
    EXPECT_CALL(fakes.fileSystem, Open(testing::StrEq(".\\Error.log"), FileAppend)).WillOnce(Return(nullptr));
    EXPECT_CALL(fakes.fileSystem, Open(_, FileWrite)).Times(0);
    engine.Error("again\n");
}

TEST(CEngineDeathTest, StartWithoutPlatformLayerEndsWithTheMessage) {
    FakeSubsystems fakes;
    // Without a platform layer there is no message box and no Quit to call, so the engine has to
    // end the process itself with exit code 1 and the message on the error stream. EXPECT_EXIT
    // runs this in a child process, so the test program goes on.
    g_system = nullptr;
    CEngine engine;
    EXPECT_EXIT(engine.Init(), testing::ExitedWithCode(1), "This build has no platform subsystem yet");
}

TEST_F(CEngineTest, ErrorOpensConsoleWindowOnceStartupFoundIt) {
    NiceMock<MockWindow> consoleWindow;
    ON_CALL(fakes.uiManager, FindUI(testing::StrEq("Console"))).WillByDefault(Return(&consoleWindow));
    engine.Init();
    // Since the window reports itself hidden, the error must show it, bring it to the top and open
    // the console's output.
    EXPECT_CALL(consoleWindow, IsVisible()).WillOnce(Return(false));
    EXPECT_CALL(consoleWindow, SetVisible(true));
    EXPECT_CALL(fakes.uiManager, SetTopWindow(&consoleWindow));
    EXPECT_CALL(fakes.console, SetOpen(true));
    // Drops whatever start-up printed, leaving the error's text alone to compare.
    consoleText.clear();
    engine.Error("boom %d\n", 7);
    EXPECT_EQ(consoleText, "boom 7\n");
}

TEST_F(CEngineTest, PrintAndWarningReachTheConsole) {
    engine.Print("a%d\n", 1);
    engine.Warning("b%s\n", "c");
    // Warning puts its prefix in front, and neither call adds a newline of its own.
    EXPECT_EQ(consoleText, "a1\nWarning: bc\n");
}

TEST_F(CEngineTest, EventRingHolds255AndWarnsOnceForThe256th) {
    for (int i = 0; i < 256; ++i)
        engine.PostEvent(EventKey, 100 + i, 1);
    // The codes run from 100 to 355. When the ring is full the newest event is dropped, not the
    // oldest: 355 is lost, and the last one delivered is 100 + 254 = 354.
    EXPECT_EQ(consoleText, "Warning: Event queue is full\n");
    std::vector<int> codes;
    EXPECT_CALL(fakes.uiManager, HandleEvent(_)).WillRepeatedly([&](const InputEvent& e) {
        codes.push_back(e.value1);
        return true;
    });
    // One frame empties the whole ring. Init has not run, so this also shows that events are
    // handled while the engine is suspended.
    engine.Frame(0);
    ASSERT_EQ(codes.size(), 255u);
    EXPECT_EQ(codes.front(), 100);
    EXPECT_EQ(codes.back(), 354);
    // The ring is empty again and wraps correctly.
    codes.clear();
    for (int i = 0; i < 10; ++i)
        engine.PostEvent(EventKey, i, 0);
    engine.Frame(1);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(CEngineTest, CharacterFollowingItsKeyReachesUiButNotGame) {
    int uiEvents = 0;
    // Returning false tells the engine that the interface did not use the event, so it goes on to
    // the game.
    ON_CALL(fakes.uiManager, HandleEvent(_)).WillByDefault([&](const InputEvent&) {
        ++uiEvents;
        return false;
    });
    engine.PostEvent(EventKey, 96, 1);
    // Dropped for the game because the event just before it is a key with the same code; otherwise
    // one key press would act twice.
    engine.PostEvent(EventChar, 96, 1);
    engine.PostEvent(EventChar, 96, 1); // a character after a character goes through
    engine.PostEvent(EventMouseMove, 10, 20);
    engine.PostEvent(EventKey, 96, 0);
    engine.PostEvent(EventChar, 96, 1); // the rule looks at kind and code only: dropped after a release too
    const auto keys = GameKeysOfOneFrame();
    EXPECT_EQ(uiEvents, 6);
    // Of the six events the game gets the press, the second character and the release. Both
    // characters that directly follow a key are dropped, and the mouse move does not arrive as a
    // key.
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{96, 1}, {96, 1}, {96, 0}}));
}

TEST_F(CEngineTest, TypedCharactersOtherThanTheBackquoteFireNoAction) {
    // '.' shares its code with Delete, 'p'..'z' with F1..F11: typing them must not reach the key bindings.
    for (const int code : {'.', 'p', 'z', '1', 'a'})
        engine.PostEvent(EventChar, code, 1);
    engine.PostEvent(EventChar, '`', 1); // the console's character still opens it
    // The backquote has code 96, so it is the one character of the six to arrive.
    EXPECT_EQ(GameKeysOfOneFrame(), (std::vector<std::pair<int, int>>{{96, 1}}));
}

TEST_F(CEngineTest, EventsConsumedByUiNeverReachGame) {
    ON_CALL(fakes.uiManager, HandleEvent(_)).WillByDefault(Return(true));
    engine.PostEvent(EventKey, 27, 1);
    EXPECT_TRUE(GameKeysOfOneFrame().empty());
}

TEST_F(CEngineTest, DeviceLossPausesGameStopsDrawingAndRestoresState) {
    // Init clears the suspended state, without which the check after the first frame would prove
    // nothing.
    engine.Init();
    // The mock goes on reporting GameWorking even after SetState, so the single pause over two
    // lost frames cannot come from asking the game for its state.
    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GameWorking));
    // One answer for each of the four frames: lost, still lost, ready to be reset, usable.
    EXPECT_CALL(fakes.renderer, CheckDevice())
        .WillOnce(Return(DeviceLost))
        .WillOnce(Return(DeviceLost))
        .WillOnce(Return(DeviceResettable))
        .WillOnce(Return(DeviceUsable));
    EXPECT_CALL(fakes.game, SetState(GamePaused)).Times(1);
    EXPECT_CALL(fakes.renderer, BeginFrame()).Times(2); // the two frames after the reset
    EXPECT_CALL(fakes.game, Update(_)).Times(4);        // the game updates even while suspended
    engine.Frame(1);
    EXPECT_TRUE(engine.IsSuspended());
    engine.Frame(2);
    EXPECT_CALL(fakes.renderer, RestartDevice());
    EXPECT_CALL(fakes.game, SetState(GameWorking));
    // The device is restarted, the game set working again and the picture drawn, all within this
    // frame.
    engine.Frame(3);
    EXPECT_FALSE(engine.IsSuspended());
    engine.Frame(4);
}

TEST_F(CEngineTest, FrameDrawsInOrderWithEditorOverlayWhenEditing) {
    engine.Init();
    ViewRecord view;
    ON_CALL(fakes.game, GetCameraView()).WillByDefault(Return(&view));
    // The editing state is what brings in the overlay call expected below.
    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GameEditing));
    // Created after Init, so the calls made during start-up are not part of the sequence.
    testing::InSequence order;
    EXPECT_CALL(fakes.system, PumpMessages());
    EXPECT_CALL(fakes.uiManager, UpdateMouse());
    EXPECT_CALL(fakes.renderer, CheckDevice());
    EXPECT_CALL(fakes.game, Update(25.0f));
    EXPECT_CALL(fakes.renderer, BeginFrame());
    EXPECT_CALL(fakes.renderer, Clear(7));
    // The scene and the overlay get the same camera view, so the editor's marks line up with what
    // they lie on.
    EXPECT_CALL(fakes.renderConfig, DrawScene(25.0f, &view));
    EXPECT_CALL(fakes.gameEdit, DrawOverlay(&view));
    // The interface is drawn last, between Begin2D and End2D, so it lies over the scene and the
    // overlay.
    EXPECT_CALL(fakes.renderer, Begin2D());
    EXPECT_CALL(fakes.uiManager, Draw());
    EXPECT_CALL(fakes.renderer, End2D());
    EXPECT_CALL(fakes.renderer, EndFrame());
    engine.Frame(25);
    EXPECT_EQ(engine.GetTime(), 25.0f);
}

TEST_F(CEngineTest, FrameRateIsMeasuredFromTheFrameThatCrossesOneSecond) {
    engine.Init();
    engine.ShowFps(true);
    std::vector<std::string> texts;
    ON_CALL(fakes.renderer, DrawText(0, 50, _, _, 0)).WillByDefault([&](float, float, const char* t, const Color& c, int) {
        texts.push_back(t);
        EXPECT_EQ(c.r, 0);
        EXPECT_EQ(c.g, 1);
    });
    float time = 0;
    for (int i = 0; i < 49; ++i)
        engine.Frame(time += 20); // 980 ms accumulated
    // Until the first second is full there is no measurement, and the display shows a starting
    // value of 60.0.
    EXPECT_EQ(texts.back(), "FPS:60.0");
    engine.Frame(time += 40); // crosses 1000 ms with a 40 ms frame
    // The rate is 1000 / 40 = 25, taken from the length of this one frame. Counting frames would
    // give about 49, for 50 frames in 1020 ms.
    EXPECT_EQ(engine.GetFps(), 25.0f);
    EXPECT_EQ(texts.back(), "FPS:25.0");
    engine.Frame(time += 10); // 20 ms into the next second: the value stays
    // Measured from its own 10 ms, this frame would read 100.0; the value is renewed when a second
    // has filled, not on each frame.
    EXPECT_EQ(texts.back(), "FPS:25.0");
}

TEST(MainLoopTest, GameTimeStandsStillWhilePaused) {
    const double frequency = 1e6; // one tick per microsecond
    // 16000 ticks at a million per second are 16 ms. The next 50000 ticks add 50, giving 66 in the
    // editor, or while paused when the last argument is true.
    float t = AdvanceGameTime(0, 16000, frequency, GameWorking);
    EXPECT_FLOAT_EQ(t, 16.0f);
    // Compared exactly, since a paused step must return the time unchanged.
    EXPECT_EQ(AdvanceGameTime(t, 50000, frequency, GamePaused), t);
    EXPECT_FLOAT_EQ(AdvanceGameTime(t, 50000, frequency, GameEditing), 66.0f);
    EXPECT_FLOAT_EQ(AdvanceGameTime(t, 50000, frequency, GamePaused, true), 66.0f); // the menus' moving backdrop
}

TEST_F(CEngineTest, ShutdownRunsInOrderAndEndsTheProcess) {
    // Open files are closed first, then the subsystems go in the reverse of their start-up order:
    // each is shut down before those started ahead of it. The platform layer is the exception and
    // comes last, because its Quit ends the run.
    testing::InSequence order;
    EXPECT_CALL(fakes.fileSystem, CloseAll());
    EXPECT_CALL(fakes.sound, Shutdown());
    EXPECT_CALL(fakes.uiManager, Shutdown());
    EXPECT_CALL(fakes.renderConfig, Release());
    EXPECT_CALL(fakes.sceneManager, Shutdown());
    EXPECT_CALL(fakes.script, Shutdown());
    EXPECT_CALL(fakes.renderer, DestroyDevice());
    EXPECT_CALL(fakes.renderer, Shutdown());
    EXPECT_CALL(fakes.console, Shutdown());
    EXPECT_CALL(fakes.fileSystem, Shutdown());
    EXPECT_CALL(fakes.system, Quit());
    engine.Shutdown();
}

} // namespace
} // namespace th
