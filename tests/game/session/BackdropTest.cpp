// The menus' backdrop through the whole session: an official mission plays itself behind the menus,
// catches up on its first seconds over several frames, stands still when nobody looks and gives way to a
// mission or the editor.
#include <gtest/gtest.h>

#include <string>

#include "SessionFixture.h"
#include "render/post/RenderConfig.h"

namespace th {
namespace {

// The render settings the backdrop reads: at the lowest effect level it stands still.
class BackdropEffects final : public StubRenderConfig {
public:
    RenderSettings& GetSettings() override { return settings; }
    RenderSettings settings{0, 0, 0, 0, 1};
};

// A new backdrop catches up on the first seconds of its run a slice a frame, so that the menus never stall
// while it starts.
TEST_F(SessionTest, ANewBackdropCatchesUpOverSeveralFramesWithoutStallingTheMenus) {
    BackdropEffects effects;
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    system.frequency = 1000, system.counterStep = 1; // each look at the clock finds a millisecond gone
    game.Parts().backdrop.Enable(true);
    game.Init();
    float t = 0;
    Frame(t);
    ASSERT_FALSE(game.Parts().backdrop.Mission().empty());
    EXPECT_GT(game.GetGameTime(), 0);
    EXPECT_LT(game.GetGameTime(), kBackdropWarmUpMs / 10); // one slice, not the whole warm-up
    int frames = 1;
    while (game.GetGameTime() < kBackdropWarmUpMs && frames < 2000) {
        Frame(t += 33);
        ++frames;
    }
    EXPECT_GT(frames, 20);
    EXPECT_GE(game.GetGameTime(), kBackdropWarmUpMs);
}

// Behind the menus an official mission plays itself, silent and without cards, under a turning camera; it
// stands still when nobody looks, and gives way to a mission or the editor. Its run over, another follows.
TEST_F(SessionTest, TheMenusShowALiveMissionThatStandsStillWhenNobodyLooks) {
    BackdropEffects effects;
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    dir.Write("GameConfig.cfg", "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 1\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Parts().backdrop.Enable(true);
    game.Init();
    float t = 0;
    Frame(t);
    const std::string first = game.Parts().backdrop.Mission();
    EXPECT_TRUE(first == "A Line" || first == "B Short") << first;
    EXPECT_EQ(game.Parts().backdrop.Run().Entities().size(), 48u);
    EXPECT_FALSE(game.Parts().backdrop.Run().Items().empty()) << "parts are on their way when it comes into view";
    EXPECT_TRUE(windows["Menu"].visible);
    EXPECT_FALSE(windows["Game"].visible);
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(game.GetMode(), GameModeNone);
    for (const char* card : {"Crucible", "Armor", "Misc", "Help"})
        EXPECT_FALSE(windows[card].visible) << card;

    // Live: the simulation and the camera move with the engine's time.
    const auto pose = [&] {
        Vector3 eye, target;
        game.GetCameraPose(eye, target);
        return eye;
    };
    EXPECT_TRUE(game.IsBackdropLive());
    const float simulated = game.GetGameTime();
    const Vector3 eye = pose();
    Frame(t += 100);
    EXPECT_FLOAT_EQ(game.GetGameTime(), simulated + 100);
    EXPECT_NE(pose().x, eye.x);

    // Nobody looks: it holds its frame.
    const struct {
        bool shown, focused;
        double idleMs;
        int effect;
    } still[] = {{false, true, 0, 1}, {true, false, 0, 1}, {true, true, kBackdropIdleMs, 1}, {true, true, 0, 0}};
    for (const auto& c : still) {
        system.shown = c.shown, system.focused = c.focused, system.idleMs = c.idleMs, effects.settings.effect = c.effect;
        const float before = game.GetGameTime();
        const Vector3 held = pose();
        EXPECT_FALSE(game.IsBackdropLive());
        Frame(t += 100);
        EXPECT_EQ(game.GetGameTime(), before);
        EXPECT_EQ(pose().x, held.x);
    }
    system.shown = system.focused = true, system.idleMs = 0, effects.settings.effect = 1;

    // Its run over (its cars built, or four minutes), another mission follows.
    while (game.Parts().backdrop.Mission() == first && t < 600000)
        Frame(t += 20);
    EXPECT_NE(game.Parts().backdrop.Mission(), first);
    EXPECT_EQ(game.Parts().backdrop.Run().Entities().size(), 48u);
    for (const std::string& path : sound.PlayedPaths())
        EXPECT_EQ(path, ".\\Sound\\Menu.wav") << "the backdrop is silent";

    // A mission takes its place, and it comes back with the menus.
    Load(0, GameModeNormal);
    EXPECT_FALSE(game.IsBackdropLive());
    EXPECT_EQ(scene.liveEntries, 48 + static_cast<int>(game.PlayRun().Items().size())) << "nothing of the backdrop is left";
    EXPECT_EQ(game.PlayRun().Clock(), 0);
    game.StopMission();
    Frame(t += 20);
    EXPECT_TRUE(game.IsBackdropLive());
    // So does the editor.
    game.ShowEditor();
    EXPECT_TRUE(game.PlayRun().Line().nodes.empty());
    EXPECT_TRUE(game.PlayRun().Entities().empty());
    EXPECT_TRUE(game.PlayRun().Items().empty());
}

} // namespace
} // namespace th
