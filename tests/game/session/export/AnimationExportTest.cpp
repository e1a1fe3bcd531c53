// Saving a best run as an animation: the pieces of the plan (the picture's middle, the scaling, the folder and
// the file's name, the passes). The session's export is tested in tests/game/session/AnimationTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "game/session/export/AnimationExport.h"
#include "render/PngImage.h"
#include "support/TempDir.h"

namespace th {
namespace {

namespace fs = std::filesystem;

TEST(AnimationPlanTest, ThePictureIsTheLargest43RectangleInTheMiddle) {
    const struct {
        int w, h;
        AnimationCrop crop;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}}, // wide: the middle of the width
        {1280, 1024, {0, 32, 1280, 960}},   // narrow: the middle of the height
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
        {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
         "/home/ann/Pictures"},
        {"XDG_PICTURES_DIR=\"/media/photos/My \\\"best\\\"\"\r\n", "/media/photos/My \"best\""},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/ann/B"},
        {"  XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},  // not $HOME
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},     // relative
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""}, // no closing quote
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},   // not quoted
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDirsPictures(c.text, "/home/ann"), c.folder) << c.text;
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
        for (; t < runMs; t += ex.StepMs())
            ASSERT_TRUE(ex.Take(frame.data(), t, error));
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
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(dir.Path() + "/" + f.name), f.stays) << f.name;
    EXPECT_TRUE(fs::is_directory(dir.Path() + "/Tarnholt folder.gif.part"));
    EXPECT_EQ(RemoveStaleAnimationParts(dir.Path() + "/missing"), 0);
}

} // namespace
} // namespace th
