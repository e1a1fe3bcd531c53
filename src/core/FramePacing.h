// Frame pacing: how long the main loop waits between frames, and the player's frame-rate setting, which is
// kept in ".\FrameRate.cfg" (a file of its own beside the settings files, one "key value" line each).
#pragma once

#include <string>
#include <string_view>

namespace th {

inline constexpr const char* kFrameRatePath = ".\\FrameRate.cfg";
inline constexpr int kDefaultFrameCap = 60;
inline constexpr int kMaxFrameCap = 1000;
// A window nobody can see, and a paused game nobody has touched for kIdleAfterMs, draw this often.
inline constexpr double kBackgroundFps = 1;
inline constexpr double kIdleAfterMs = 1000;
// The menus' live backdrop draws at most this often: it is scenery, not play.
inline constexpr double kBackdropFps = 30;

struct FrameRateSettings {
    int frameCap = kDefaultFrameCap; // frames a second at most; 0 = no cap
};

// Reads the file's text: "framecap N" lines (CR LF or LF), N from 0 to kMaxFrameCap. The file is the player's,
// so nothing in it is trusted: anything else is refused with a message naming the line, and `out` is then
// left at the defaults.
bool ParseFrameRateSettings(std::string_view text, FrameRateSettings& out, std::string& error);
std::string FormatFrameRateSettings(const FrameRateSettings& settings);

// Reads ".\FrameRate.cfg" through the file system. Missing: the defaults, and false in `exists`. Broken: the
// defaults and a warning on the console. Never fails.
FrameRateSettings LoadFrameRateSettings(bool& exists);
// (The settings are written with the other settings by the script function "SaveConfig".)
// Whether the player has saved settings of their own: the file is there (Options writes it with the others).
// Looked up each time, so settings saved since start count at once.
bool PlayerSettingsSaved();

struct PacingState {
    bool windowShown = true; // not minimised or hidden
    bool idle = false;       // a paused game (the menus too) with no input for kIdleAfterMs
    int frameCap = kDefaultFrameCap;
    bool backdrop = false;     // the menus' backdrop moves (a paused game that is not idle)
    bool verticalSync = false; // the display's refresh already paces each swap, so the cap does not apply
    bool exporting = false;    // an animation is being saved: its frames come at the cap, seen or not
};

// The shortest time from the start of one frame to the start of the next, in milliseconds (0: at once).
double FramePeriodMs(const PacingState& state);
// Whether the wait before the next frame should end early when input arrives (a paused or unseen game
// waits long; the first key or pointer move must still be answered at once).
inline bool WaitEndsOnInput(const PacingState& state) { return !state.exporting && (state.idle || !state.windowShown); }

} // namespace th
