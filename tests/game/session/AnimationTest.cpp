// Saving a best run as an animation: the session's export on fakes, from the Win window to a file, Escape
// leaving nothing, and the messages when there is no best run or the folder cannot take the file. The plan's
// pieces are tested in export/AnimationExportTest.cpp; the real renderer draws one in the solver's test
// (tests/tools/SolveTest.cpp).
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>

#include "SessionFixture.h"
#include "core/InputEvent.h"
#include "render/post/RenderConfig.h"

namespace th {
namespace {

namespace fs = std::filesystem;

// The scene's settings the export's drawing asks for.
class ExportEffects final : public StubRenderConfig {
public:
    RenderSettings& GetSettings() override { return settings; }
    void DrawScene(float time, const ViewRecord*) override { sceneTimes.push_back(time); }
    std::vector<float> sceneTimes;
    RenderSettings settings{0, 0, 0, 0, 0};
};

class AnimationSessionTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        for (const char* name : {"AnimationWindow", "AnimationCancel", "AnimationOk"})
            ui.widgets[name] = &windows[name];
        for (const char* name : {"AnimationTitle", "AnimationText"})
            ui.widgets[name] = &texts[name];
        ui.widgets["AnimationProgress"] = &animationProgress;
        pictures = dir.Path() + "/Pictures";
        fs::create_directories(pictures);
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        sound.soundOn = sound.musicOn = true;
    }
    void TearDown() override {
        unsetenv("XDG_PICTURES_DIR");
        SessionTest::TearDown();
    }

    // A won run of A Line, kept as its best run; the Win window is up.
    void WinALine() {
        game.Init();
        Load(0, GameModeNormal);
        game.SetAutoplay(true);
        while (game.GetState() == GameWorking && t < 400000)
            Frame(t += 20);
        ASSERT_TRUE(windows["Win"].visible);
        game.SetAutoplay(false);
        ASSERT_FALSE(dir.Read("Replay/A Line.rpl").empty());
    }

    // Frames as the main loop runs them, until the export is over or `stop` says so.
    template <class Stop>
    int RunExport(Stop stop) {
        int frames = 0;
        for (; game.IsSavingAnimation() && !stop() && frames < 100000; ++frames) {
            Frame(t += 20);
            game.DrawAnimationFrame();
        }
        return frames;
    }

    ExportEffects effects;
    ScopedGlobal<RenderConfig> effectsSlot{g_renderConfig, &effects};
    FakeProgress animationProgress;
    std::string pictures;
    float t = 0;
};

TEST_F(AnimationSessionTest, TheWinWindowSavesTheBestRunAndSaysWhere) {
    WinALine();
    const int seconds = game.PlayRun().Clock();
    ASSERT_TRUE(game.SaveAnimation(-1, 480));
    EXPECT_TRUE(game.IsSavingAnimation());
    EXPECT_FALSE(sound.soundOn); // the run plays silently
    EXPECT_FALSE(sound.musicOn);
    EXPECT_TRUE(windows["AnimationWindow"].visible);
    bool watched = false, onlyTheProgress = true;
    int lastProgress = -1;
    bool progressGrows = true;
    RunExport([&] {
        watched = watched || game.PlayRun().Timing().Watching();
        if (game.GetState() == GameWorking)
            onlyTheProgress = onlyTheProgress && !windows["Game"].visible && !windows["Win"].visible && !windows["Start"].visible;
        progressGrows = progressGrows && animationProgress.position >= lastProgress;
        lastProgress = animationProgress.position;
        return false;
    });
    EXPECT_FALSE(game.IsSavingAnimation());
    EXPECT_TRUE(watched);
    EXPECT_TRUE(onlyTheProgress);
    EXPECT_TRUE(progressGrows);
    char name[64];
    std::snprintf(name, sizeof name, "/Tarnholt A Line %02dm%02ds.gif", seconds / 60, seconds % 60);
    EXPECT_EQ(game.Parts().animation.File(), pictures + name);
    EXPECT_TRUE(fs::exists(pictures + name));
    EXPECT_FALSE(fs::exists(pictures + name + ".part"));
    int code = 0;
    GifFileType* gif = DGifOpenFileName((pictures + name).c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 480);
    EXPECT_EQ(gif->SHeight, 360);
    DGifCloseFile(gif, &code);
    // Back in the list the mission came from, with the sound as the player had it, the window naming the file.
    EXPECT_TRUE(windows["Start"].visible);
    EXPECT_EQ(game.GetMode(), GameModeNone);
    EXPECT_TRUE(sound.soundOn);
    EXPECT_TRUE(sound.musicOn);
    EXPECT_EQ(texts["AnimationTitle"].text, "Animation saved");
    EXPECT_EQ(texts["AnimationText"].text, pictures + name);
    EXPECT_TRUE(windows["AnimationOk"].visible);
    EXPECT_FALSE(windows["AnimationCancel"].visible);
    EXPECT_TRUE(engine.Printed("Animation saved: " + pictures + name + "\n"));
    EXPECT_EQ(renderer.targets, 0); // the off-screen picture is given back
}

// Everything an animation's frame shows is timed by the run: the same best run saved at 50 and at 14 frames a
// second draws the same frames (the scene's clock and the marks over the factory, the white rings of the
// clicks among them), and the frames go on through the win's celebration before the last one is held.
TEST_F(AnimationSessionTest, TheFramesFollowTheRunsClockShowItsClicksAndItsWin) {
    WinALine();
    const int lastCar = game.PlayRun().Timing().CarTimes().back();
    const auto exportAt = [&](float frameMs, bool fromWin) {
        struct Drawn {
            float time;
            size_t lines, whiteLines;
            bool operator==(const Drawn&) const = default;
        };
        std::vector<Drawn> frames;
        if (!fromWin) game.SetMode(GameModeNormal);
        EXPECT_TRUE(game.SaveAnimation(fromWin ? -1 : 0, 480));
        for (int n = 0; game.IsSavingAnimation() && n < 100000; ++n) {
            effects.sceneTimes.clear();
            renderer.lines3D.clear();
            renderer.texturedRects = 0;
            Frame(t += frameMs);
            game.DrawAnimationFrame();
            if (effects.sceneTimes.empty()) {
                // No frame taken (a pass's mission loading): the screen shows no picture, not the last pass's.
                EXPECT_EQ(renderer.texturedRects, 0) << "frame " << n;
                continue;
            }
            size_t white = 0;
            for (const auto& line : renderer.lines3D)
                white += line.color.r == line.color.g && line.color.g == line.color.b;
            frames.push_back({effects.sceneTimes.back(), renderer.lines3D.size(), white});
        }
        EXPECT_EQ(game.Parts().animation.Error(), "");
        return frames;
    };
    const auto fast = exportAt(20, true);
    const auto slow = exportAt(70, false);
    ASSERT_FALSE(fast.empty());
    EXPECT_TRUE(fast == slow) << fast.size() << " frames against " << slow.size();
    const auto clicked = std::count_if(fast.begin(), fast.end(), [](const auto& f) { return f.whiteLines > 0; });
    EXPECT_GT(clicked, 0);
    EXPECT_LT(clicked, static_cast<long>(fast.size()) / 2); // a moment each, not the whole run
    // The last frame is within a frame's step of the celebration's end.
    ASSERT_GE(fast.size(), 2u);
    const float step = fast.back().time - fast[fast.size() - 2].time;
    EXPECT_GT(step, 0);
    EXPECT_GE(fast.back().time + step, static_cast<float>(lastCar) + kCelebrationMs);
}

TEST_F(AnimationSessionTest, EscapeStopsTheExportAndLeavesNoFile) {
    WinALine();
    ASSERT_TRUE(game.SaveAnimation(-1, 640));
    // Into the frame pass: its partial file is on the disk.
    RunExport([&] {
        for (const auto& e : fs::directory_iterator(pictures))
            if (e.path().extension() == ".part") return true;
        return false;
    });
    ASSERT_TRUE(game.IsSavingAnimation());
    game.OnKey(KEY_ESCAPE, 1);
    EXPECT_FALSE(game.IsSavingAnimation());
    EXPECT_TRUE(fs::is_empty(pictures));
    EXPECT_TRUE(game.Parts().animation.File().empty());
    EXPECT_TRUE(sound.soundOn);
    EXPECT_TRUE(windows["Start"].visible);
    EXPECT_FALSE(windows["AnimationWindow"].visible);
    EXPECT_EQ(renderer.targets, 0);
    EXPECT_TRUE(engine.Printed("Animation cancelled: no file was saved\n"));
}

TEST_F(AnimationSessionTest, NoFolderOrNoBestRunSaysSoAndLeavesNothing) {
    // A pictures folder that cannot be made (a file stands in its way): the Win window stays, with the reason.
    WinALine();
    dir.Write("NotAFolder", "x");
    const std::string blocked = dir.Path() + "/NotAFolder/Pictures";
    setenv("XDG_PICTURES_DIR", blocked.c_str(), 1);
    EXPECT_FALSE(game.SaveAnimation(-1, 480));
    EXPECT_FALSE(game.IsSavingAnimation());
    ASSERT_FALSE(engine.warnings.empty());
    EXPECT_EQ(engine.warnings.back().rfind("Can't save the animation in " + blocked, 0), 0u) << engine.warnings.back();
    EXPECT_EQ(texts["AnimationTitle"].text, "The animation was not saved");
    EXPECT_TRUE(windows["AnimationWindow"].visible);
    EXPECT_TRUE(windows["Win"].visible);
    EXPECT_TRUE(sound.soundOn);

    // From the list, a mission never won has no best run to save.
    game.StopMission();
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    game.SetMode(GameModeNormal);
    EXPECT_FALSE(game.SaveAnimation(1, 480)); // B Short
    EXPECT_TRUE(engine.Printed("No best run of B Short yet\n"));
    EXPECT_EQ(texts["AnimationText"].text, "No best run of B Short yet: win it first.");
    EXPECT_TRUE(windows["AnimationOk"].visible);
    EXPECT_FALSE(windows["AnimationCancel"].visible);
    EXPECT_EQ(game.GetMode(), GameModeNone); // still in the menus
    EXPECT_TRUE(fs::is_empty(pictures));
}

} // namespace
} // namespace th
