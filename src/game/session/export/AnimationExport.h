// Saving a best run as an animated GIF while the game runs. The run is played back twice from its start, off
// screen: first with a frame drawn every second and a half of game time, for the palette (and to learn how
// long the run is), then with every frame of the animation drawn into the file. The animation shows at 15
// frames a second, the run sped up so that it lasts at most 30 s, with the last frame held two seconds.
// This class keeps the plan, the passes, the palette's histogram and the file; the session plays the run and
// draws the frames (see AnimationSession). Nothing here touches the renderer.
#pragma once

#include <chrono>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/ColourQuantiser.h"
#include "render/GifAnimation.h"

namespace th {

struct RgbaImage;

inline constexpr int kAnimationFps = 15;
inline constexpr int kAnimationMaxSeconds = 30;
inline constexpr int kAnimationHold = 200;                         // the last frame's extra hundredths
inline constexpr float kPaletteSampleMs = 1500;                    // game time between the palette pass's frames
inline constexpr float kAnimationLongestRunMs = 40 * 60 * 1000.0f; // a run played back no longer than this
// The strip under the picture, in the 640 x 480 units of the drawn frame.
inline constexpr float kAnimationStripHeight = 30;

// The part of a screen-sized picture that becomes the animation: the largest 4:3 rectangle in its middle.
struct AnimationCrop {
    int x = 0, y = 0, width = 0, height = 0;
};
AnimationCrop CropFor(int screenWidth, int screenHeight);

// Scales a region of a picture to `width` x `height` (RGBA, top row first), averaging every source pixel
// that falls in a target pixel when it shrinks.
void ScaleRegion(const RgbaImage& from, const AnimationCrop& region, int width, int height, std::vector<uint8_t>& to);

// The folder a player's animations go to: `$XDG_PICTURES_DIR` when it names an absolute folder, else the
// one the desktop's user-dirs.dirs names (`fromUserDirs`, see UserDirsPictures), else the game's own
// screenshot folder on disk.
std::string PicturesFolder(const char* xdgPictures, const std::string& fromUserDirs, const std::string& screenshotFolder);
// The pictures folder a user-dirs.dirs file names (`~/.config/user-dirs.dirs`): its last line
// `XDG_PICTURES_DIR="$HOME/Pictures"` or `XDG_PICTURES_DIR="/absolute/folder"`, with `$HOME` expanded to
// `home` (which must be absolute) and backslash escapes undone; "" when there is none of that form.
std::string UserDirsPictures(std::string_view text, const std::string& home);
inline constexpr size_t kMaxUserDirsBytes = 64 * 1024;
// UserDirsPictures of `$XDG_CONFIG_HOME/user-dirs.dirs` (`configHome` when absolute, else `$HOME/.config`), at
// most kMaxUserDirsBytes of it; "" when there is no such file or line.
std::string DesktopPicturesFolder(const char* configHome, const char* home);
// "Tarnholt 01 First Turn 00m59s.gif" (a survival run: "... 17 cars.gif"): of the mission's name only
// letters, digits and '-' are kept, anything else becoming a space. A file of that name already in `folder`
// gets " (2)", " (3)" ...
std::string AnimationPath(const std::string& folder, const std::string& mission, bool survival, int seconds, int cars);

// Removes what killed exports left in `folder`: the game's own partial files ("Tarnholt ... .gif.part") not
// written to for kStalePartAge (a younger one may be another copy of the game's export going on), nothing
// else. The number removed.
inline constexpr std::chrono::minutes kStalePartAge{10};
int RemoveStaleAnimationParts(const std::string& folder);

class AnimationExport {
public:
    enum class Pass { None, Palette, Frames };

    // Starts the palette pass of an animation of `width` x `height` to be written to `path`, for a run
    // expected to last about `expectedMs` of game time (for the progress bar). False with a message a
    // player understands when the folder cannot take the file; nothing is left in it.
    bool Begin(const std::string& path, int width, int height, float expectedMs, std::string& error);
    bool Active() const { return m_pass != Pass::None; }
    Pass CurrentPass() const { return m_pass; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::string& Path() const { return m_path; }

    // The game time the run moves on between two frames of the current pass.
    float StepMs() const;
    // The frame the pass takes now: its picture at the animation's size. False with a message when the
    // file cannot take it.
    bool Take(const uint8_t* rgba, float gameMs, std::string& error);
    // The run has ended. The palette pass builds the palette, opens the file and hands over to the frame
    // pass (true: play the run again); the frame pass closes the file, which then appears under its name
    // (false: done). `error` is set when the file could not be written; the export is then over.
    bool EndPass(std::string& error);
    // Stops where it is; a partial file is removed.
    void Cancel();
    // How far the whole export is, from 0 to 1 (the palette pass is its first fifth).
    float Progress() const;
    // The frames taken so far by the frame pass, and those of the file (a frame like the one before is
    // folded into it).
    int FramesTaken() const { return m_frame; }
    int FramesWritten() const { return m_gif.Frames(); }
    // The frames the frame pass will write, about (known once the palette pass has measured the run).
    int FrameCount() const { return m_frameCount; }

private:
    Pass m_pass = Pass::None;
    std::string m_path;
    int m_width = 0, m_height = 0;
    float m_expectedMs = 0, m_runMs = 0, m_stepMs = 0, m_lastMs = 0;
    int m_frame = 0, m_frameCount = 0;
    ColourHistogram m_histogram;
    GifAnimation m_gif;
};

} // namespace th
