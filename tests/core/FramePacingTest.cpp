// Frame pacing: the frame-rate file's reader (the player's file, so every broken form is refused with the
// line and the defaults kept), the period for each kind of frame, and the engine's wait after a frame.
#include <gtest/gtest.h>

#include <string>

#include "core/CEngine.h"
#include "core/FramePacing.h"
#include "game/session/IGame.h"
#include "render/ViewRecord.h"
#include "support/FakeSubsystems.h"
#include "support/ScopedGlobal.h"

namespace th {
namespace {

using testing::_;
using testing::Return;

TEST(FrameRateSettingsTest, ReadsWhatItWritesAndRefusesEverythingElse) {
    struct Case {
        std::string text;
        bool ok;
        int cap;
        const char* error;
    };
    const Case cases[] = {
        {"framecap 30\r\n", true, 30, ""},
        {"framecap 0\n", true, 0, ""},
        {"\r\n\r\nframecap 144", true, 144, ""},
        {"", true, kDefaultFrameCap, ""},
        {FormatFrameRateSettings(FrameRateSettings{75}), true, 75, ""},
        {"framecap -1\r\n", false, kDefaultFrameCap, "line 1: framecap is a whole number from 0 (no cap) to 1000"},
        {"framecap 1001\r\n", false, kDefaultFrameCap, "line 1: framecap is a whole number from 0 (no cap) to 1000"},
        {"framecap 60x\r\n", false, kDefaultFrameCap, "line 1: framecap is a whole number from 0 (no cap) to 1000"},
        {"framecap 99999999999999999999\r\n", false, kDefaultFrameCap,
         "line 1: framecap is a whole number from 0 (no cap) to 1000"},
        {"framecap 30\r\nspeed 2\r\n", false, kDefaultFrameCap, "line 2: unknown key"},
        {"framecap\r\n", false, kDefaultFrameCap, "line 1: expected \"key value\""},
        {std::string(5000, 'a'), false, kDefaultFrameCap, "the file is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        FrameRateSettings settings{123};
        std::string error;
        EXPECT_EQ(ParseFrameRateSettings(c.text, settings, error), c.ok) << c.text;
        EXPECT_EQ(settings.frameCap, c.cap) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(FramePacingTest, PeriodFollowsTheCapUnlessTheGameIsUnseenOrIdle) {
    EXPECT_NEAR(FramePeriodMs({true, false, 60}), 1000.0 / 60, 1e-9);
    EXPECT_EQ(FramePeriodMs({true, false, 0}), 0);
    EXPECT_EQ(FramePeriodMs({false, false, 0}), 1000.0 / kBackgroundFps);
    EXPECT_EQ(FramePeriodMs({true, true, 144}), 1000.0 / kBackgroundFps);
    // The menus' moving backdrop: at most kBackdropFps, or the lower cap.
    EXPECT_EQ(FramePeriodMs({true, false, 144, true}), 1000.0 / kBackdropFps);
    EXPECT_EQ(FramePeriodMs({true, false, 0, true}), 1000.0 / kBackdropFps);
    EXPECT_EQ(FramePeriodMs({true, false, 20, true}), 1000.0 / 20);
    // With vertical sync granted the swap paces play, so the cap adds no wait; unseen, idle and the backdrop
    // keep their own periods.
    EXPECT_EQ(FramePeriodMs({true, false, 60, false, true}), 0);
    EXPECT_EQ(FramePeriodMs({false, false, 60, false, true}), 1000.0 / kBackgroundFps);
    EXPECT_EQ(FramePeriodMs({true, false, 60, true, true}), 1000.0 / kBackdropFps);
    // An animation being saved draws at the cap, minimised or idle (the screen is not what it draws for).
    for (const bool shown : {true, false})
        for (const bool idle : {true, false}) {
            PacingState exporting{shown, idle, 60, false, true, true};
            EXPECT_NEAR(FramePeriodMs(exporting), 1000.0 / 60, 1e-9) << shown << idle;
            EXPECT_FALSE(WaitEndsOnInput(exporting));
            exporting.frameCap = 0;
            EXPECT_EQ(FramePeriodMs(exporting), 0);
        }
    EXPECT_FALSE(WaitEndsOnInput({true, false, 60}));
    EXPECT_TRUE(WaitEndsOnInput({true, true, 60}));
    EXPECT_TRUE(WaitEndsOnInput({false, false, 60}));
}

// The engine after a frame that took 4 ms on a 1000-tick clock: a playing game sleeps out the rest of its
// frame time; a paused one nobody touches waits for input instead, much longer; no cap, no wait.
TEST(FramePacingTest, EngineSleepsOrWaitsForInputAfterAFrame) {
    FakeSubsystems fakes;
    ScopedGlobal<ISystem> active{g_activeSystem, &fakes.system};
    CEngine engine;
    ON_CALL(fakes.system, GetCounter()).WillByDefault(Return(104.0));
    ON_CALL(fakes.system, IsWindowShown()).WillByDefault(Return(true));
    ON_CALL(fakes.system, GetIdleMilliseconds()).WillByDefault(Return(5000.0));

    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GameWorking));
    EXPECT_CALL(fakes.system, Sleep(testing::DoubleNear(1000.0 / 60 - 4, 1e-9)));
    EXPECT_CALL(fakes.system, WaitForEvent(_)).Times(0);
    PaceFrame(100, 1000, engine.GetFrameCap());
    testing::Mock::VerifyAndClearExpectations(&fakes.system);

    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GamePaused));
    EXPECT_CALL(fakes.system, WaitForEvent(testing::DoubleNear(1000.0 / kBackgroundFps - 4, 1e-9)));
    EXPECT_CALL(fakes.system, Sleep(_)).Times(0);
    PaceFrame(100, 1000, engine.GetFrameCap());
    testing::Mock::VerifyAndClearExpectations(&fakes.system);

    // Paused, untouched, but the menus' backdrop moves: its own rate, sleeping.
    ON_CALL(fakes.game, IsBackdropLive()).WillByDefault(Return(true));
    EXPECT_CALL(fakes.system, Sleep(testing::DoubleNear(1000.0 / kBackdropFps - 4, 1e-9)));
    EXPECT_CALL(fakes.system, WaitForEvent(_)).Times(0);
    PaceFrame(100, 1000, engine.GetFrameCap());
    testing::Mock::VerifyAndClearExpectations(&fakes.system);
    ON_CALL(fakes.game, IsBackdropLive()).WillByDefault(Return(false));

    // Minimised while an animation is being saved: the cap, sleeping, not the unseen window's second.
    ON_CALL(fakes.system, IsWindowShown()).WillByDefault(Return(false));
    ON_CALL(fakes.game, IsSavingAnimation()).WillByDefault(Return(true));
    EXPECT_CALL(fakes.system, Sleep(testing::DoubleNear(1000.0 / 60 - 4, 1e-9)));
    EXPECT_CALL(fakes.system, WaitForEvent(_)).Times(0);
    PaceFrame(100, 1000, engine.GetFrameCap());
    testing::Mock::VerifyAndClearExpectations(&fakes.system);
    ON_CALL(fakes.system, IsWindowShown()).WillByDefault(Return(true));
    ON_CALL(fakes.game, IsSavingAnimation()).WillByDefault(Return(false));

    // The editor left alone waits for input once its camera holds still; while it scrolls (the screen's edge
    // moves it without an event) it draws at the cap.
    ViewRecord view;
    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GameEditing));
    ON_CALL(fakes.game, GetCameraView()).WillByDefault(Return(&view));
    for (float eyeX : {1.0f, 2.0f, 2.0f}) {
        const bool still = eyeX == 2.0f && view.eye.x == 2.0f;
        view.eye.x = eyeX;
        if (still) EXPECT_CALL(fakes.system, WaitForEvent(testing::DoubleNear(1000.0 / kBackgroundFps - 4, 1e-9)));
        else EXPECT_CALL(fakes.system, Sleep(testing::DoubleNear(1000.0 / 60 - 4, 1e-9)));
        PaceFrame(100, 1000, engine.GetFrameCap());
        testing::Mock::VerifyAndClearExpectations(&fakes.system);
    }
    ON_CALL(fakes.game, GetState()).WillByDefault(Return(GamePaused));

    // Paused but just touched: the cap, not the idle rate.
    ON_CALL(fakes.system, GetIdleMilliseconds()).WillByDefault(Return(10.0));
    EXPECT_CALL(fakes.system, Sleep(testing::DoubleNear(1000.0 / 60 - 4, 1e-9)));
    PaceFrame(100, 1000, engine.GetFrameCap());
    testing::Mock::VerifyAndClearExpectations(&fakes.system);

    engine.SetFrameCap(0);
    EXPECT_CALL(fakes.system, Sleep(_)).Times(0);
    EXPECT_CALL(fakes.system, WaitForEvent(_)).Times(0);
    PaceFrame(100, 1000, engine.GetFrameCap());
    engine.SetFrameCap(5000);
    EXPECT_EQ(engine.GetFrameCap(), kMaxFrameCap);
}

} // namespace
} // namespace th
