// Saving a best run as an animation: the pieces of the plan (the picture's middle, the scaling, the folder and
// the file's name, the passes), and the session's export on fakes: from the Win window to a file, Escape
// leaving nothing, and the messages when there is no best run or the folder cannot take the file. The real
// renderer draws one in the solver's test (tests/tools/SolveTest.cpp).
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/InputEvent.h"
#include "game/session/AnimationExport.h"
#include "render/PngImage.h"
#include "render/post/RenderConfig.h"
#include "SessionFixture.h"

namespace th {
namespace {

namespace fs = std::filesystem;

TEST(AnimationPlanTest, ThePictureIsTheLargest43RectangleInTheMiddle) {
    const struct {
        int w, h;
        AnimationCrop crop;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}},  // wide: the middle of the width
        {1280, 1024, {0, 32, 1280, 960}},    // narrow: the middle of the height
        {0, 600, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const AnimationCrop got = CropFor(c.w, c.h);
        EXPECT_EQ(got.x, c.crop.x) << c.w << "x" << c.h;
        EXPECT_EQ(got.y, c.crop.y) << c.w << "x" << c.h;
        EXPECT_EQ(got.width, c.crop.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, c.crop.height) << c.w << "x" << c.h;
    }
}

// Shrinking averages the pixels of each target pixel; the region outside the crop is not read.
TEST(AnimationPlanTest, ScalingAveragesTheRegion) {
    RgbaImage picture;
    picture.width = 6, picture.height = 4;
    picture.pixels.assign(6 * 4 * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * 6 + static_cast<size_t>(x)) * 4];
            p[0] = x == 0 || x == 5 ? 255 : static_cast<uint8_t>((x - 1) * 40 + y * 10); // the borders are cropped away
            p[1] = 100, p[2] = static_cast<uint8_t>(y < 2 ? 0 : 200);
        }
    std::vector<uint8_t> out;
    ScaleRegion(picture, AnimationCrop{1, 0, 4, 4}, 2, 2, out);
    ASSERT_EQ(out.size(), 16u);
    // Top left: x 1..2, y 0..1 -> red (0 + 40 + 10 + 50) / 4 = 25; bottom right: x 3..4, y 2..3 -> (100+140+110+150)/4.
    EXPECT_EQ(out[0], 25);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(out[12], 125);
    EXPECT_EQ(out[14], 200);
    // A region larger than the picture reads only what is there.
    ScaleRegion(picture, AnimationCrop{4, 2, 100, 100}, 1, 1, out);
    EXPECT_EQ(out[2], 200);
}

// Most desktops name the pictures folder only in ~/.config/user-dirs.dirs, in the shell-like form the
// desktop writes: the last line of the form counts, "$HOME" only at the start, anything else is no folder.
TEST(AnimationPlanTest, ThePicturesFolderIsReadFromTheDesktopsUserDirs) {
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"/media/photos/My \\\"best\\\"\"\r\n", "/media/photos/My \"best\""},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/ann/B"},
        {"  XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},   // not $HOME
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},      // relative
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},   // no closing quote
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},      // not quoted
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UserDirsPictures(c.text, "/home/ann"), c.folder) << c.text;
    EXPECT_EQ(UserDirsPictures("XDG_PICTURES_DIR=\"$HOME/Pictures\"", ""), ""); // no home to expand

    TempDir home;
    home.Write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    home.Write("elsewhere/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pictures\"\n");
    EXPECT_EQ(DesktopPicturesFolder(nullptr, home.Path().c_str()), home.Path() + "/Bilder");
    EXPECT_EQ(DesktopPicturesFolder("", home.Path().c_str()), home.Path() + "/Bilder");
    EXPECT_EQ(DesktopPicturesFolder((home.Path() + "/elsewhere").c_str(), home.Path().c_str()), "/srv/pictures");
    EXPECT_EQ(DesktopPicturesFolder((home.Path() + "/none").c_str(), home.Path().c_str()), "");
    EXPECT_EQ(DesktopPicturesFolder(nullptr, nullptr), "");
}

TEST(AnimationPlanTest, TheFileIsNamedAfterTheMissionAndTheRunInTheChosenFolder) {
    TempDir dir;
    EXPECT_EQ(PicturesFolder("/home/ann/Pictures", "/home/ann/Bilder", "/game/Screenshots"), "/home/ann/Pictures");
    EXPECT_EQ(PicturesFolder("Pictures", "", "/game/Screenshots"), "/game/Screenshots"); // not a folder of its own
    EXPECT_EQ(PicturesFolder(nullptr, "/home/ann/Bilder", "/game/Screenshots"), "/home/ann/Bilder");
    EXPECT_EQ(PicturesFolder(nullptr, "", "/game/Screenshots"), "/game/Screenshots");
    const std::string folder = dir.Path();
    EXPECT_EQ(AnimationPath(folder, "01 First Turn", false, 59, 3), folder + "/Tarnholt 01 First Turn 00m59s.gif");
    EXPECT_EQ(AnimationPath(folder, "Night Shift", true, 0, 17), folder + "/Tarnholt Night Shift 17 cars.gif");
    // A custom mission's name never leaves the folder or names a hidden file.
    EXPECT_EQ(AnimationPath(folder, "../..//etc/pass\"wd.", false, 75, 1), folder + "/Tarnholt etc pass wd 01m15s.gif");
    EXPECT_EQ(AnimationPath(folder, "...", false, 1, 1), folder + "/Tarnholt mission 00m01s.gif");
    dir.Write("Tarnholt A 00m10s.gif", "x");
    dir.Write("Tarnholt A 00m10s (2).gif", "x");
    EXPECT_EQ(AnimationPath(folder, "A", false, 10, 1), folder + "/Tarnholt A 00m10s (3).gif");
}

// The palette pass samples every second and a half and learns the run's length; the frame pass then takes a
// frame every fifteenth of a second, or fewer for a run longer than 30 s, and the file appears only at the end.
TEST(AnimationPlanTest, TwoPassesMakeOneFileThatAppearsWhole) {
    TempDir dir;
    const std::string path = dir.Path() + "/run.gif";
    std::vector<uint8_t> frame(48 * 36 * 4, 90);
    for (const float runMs : {12000.0f, 243000.0f}) {
        AnimationExport ex;
        std::string error;
        ASSERT_TRUE(ex.Begin(path, 48, 36, runMs, error)) << error;
        EXPECT_EQ(ex.CurrentPass(), AnimationExport::Pass::Palette);
        float t = 0;
        for (; t < runMs; t += ex.StepMs()) ASSERT_TRUE(ex.Take(frame.data(), t, error));
        ASSERT_TRUE(ex.Take(frame.data(), runMs, error));
        EXPECT_GT(ex.Progress(), 0.19f);
        EXPECT_LE(ex.Progress(), 0.2f);
        ASSERT_TRUE(ex.EndPass(error)) << error;
        EXPECT_EQ(ex.CurrentPass(), AnimationExport::Pass::Frames);
        EXPECT_NEAR(ex.StepMs(), std::max(1000.0f / 15, runMs / 448), 0.01f);
        EXPECT_TRUE(fs::exists(path + ".part"));
        int frames = 0;
        for (t = 0; t < runMs; t += ex.StepMs(), ++frames) {
            frame[0] = static_cast<uint8_t>(frames); // each frame differs
            ASSERT_TRUE(ex.Take(frame.data(), t, error));
        }
        ASSERT_TRUE(ex.Take(frame.data(), runMs, error));
        EXPECT_EQ(ex.FramesTaken(), frames + 1);
        EXPECT_LE(ex.FramesTaken(), ex.FrameCount());
        EXPECT_LE(ex.FramesTaken(), 30 * 15);
        EXPECT_FALSE(ex.EndPass(error));
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_FALSE(ex.Active());
        EXPECT_TRUE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + ".part"));
        fs::remove(path);
    }
    // Cancelled in its frame pass, an export leaves nothing.
    AnimationExport ex;
    std::string error;
    ASSERT_TRUE(ex.Begin(path, 48, 36, 5000, error));
    ASSERT_TRUE(ex.Take(frame.data(), 0, error));
    ASSERT_TRUE(ex.EndPass(error));
    ASSERT_TRUE(ex.Take(frame.data(), 0, error));
    ex.Cancel();
    EXPECT_FALSE(ex.Active());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// At start the partial files of killed exports go; the player's own files in the folder stay, whatever
// their names.
TEST(AnimationPlanTest, StalePartialAnimationsAreRemovedAndNothingElse) {
    TempDir dir;
    const struct {
        const char* name;
        bool recent; // written to a moment ago: perhaps another copy of the game's export
        bool stays;
    } files[] = {
        {"Tarnholt 01 First Turn 01m30s.gif.part", false, false},
        {"Tarnholt 07 Survival 9 cars (2).gif.part", false, false},
        {"Tarnholt 02 Two Ways 02m10s.gif.part", true, true},
        {"Tarnholt 01 First Turn 01m30s.gif", false, true},
        {"Holiday.gif.part", false, true},
        {"Tarnholt notes.txt", false, true},
        {"Tarnholt .gif.partial", false, true},
    };
    for (const auto& f : files) {
        const std::string path = dir.Path() + "/" + f.name;
        std::ofstream(path) << "x";
        if (!f.recent) fs::last_write_time(path, fs::file_time_type::clock::now() - kStalePartAge - std::chrono::minutes(1));
    }
    fs::create_directories(dir.Path() + "/Tarnholt folder.gif.part"); // not a file: left alone
    EXPECT_EQ(RemoveStaleAnimationParts(dir.Path()), 2);
    for (const auto& f : files) EXPECT_EQ(fs::exists(dir.Path() + "/" + f.name), f.stays) << f.name;
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/Tarnholt folder.gif.part"));
    EXPECT_EQ(RemoveStaleAnimationParts(dir.Path() + "/missing"), 0);
}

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
        for (const char* name : {"AnimationWindow", "AnimationCancel", "AnimationOk"}) ui.widgets[name] = &windows[name];
        for (const char* name : {"AnimationTitle", "AnimationText"}) ui.widgets[name] = &texts[name];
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
        while (game.GetState() == GameWorking && t < 400000) Frame(t += 20);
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
    const int seconds = game.Clock();
    ASSERT_TRUE(game.SaveAnimation(-1, 480));
    EXPECT_TRUE(game.IsSavingAnimation());
    EXPECT_FALSE(sound.soundOn); // the run plays silently
    EXPECT_FALSE(sound.musicOn);
    EXPECT_TRUE(windows["AnimationWindow"].visible);
    bool watched = false, onlyTheProgress = true;
    int lastProgress = -1;
    bool progressGrows = true;
    RunExport([&] {
        watched = watched || game.IsWatchingReplay();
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
    EXPECT_EQ(game.AnimationFile(), pictures + name);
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
    const int lastCar = game.CarTimes().back();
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
            for (const auto& line : renderer.lines3D) white += line.color.r == line.color.g && line.color.g == line.color.b;
            frames.push_back({effects.sceneTimes.back(), renderer.lines3D.size(), white});
        }
        EXPECT_EQ(game.AnimationError(), "");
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
    EXPECT_TRUE(game.AnimationFile().empty());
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
