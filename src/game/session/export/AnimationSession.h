// Saving a best run as an animated GIF while the game runs: the run is opened and played back off screen for
// each pass of the plan (AnimationExport), one frame of the animation a frame of the game, under a progress
// window. The run moves on by the animation's step each frame, whatever the real time, so the file is the same
// on a fast machine and a slow one; the screen shows the frame being drawn. What it needs of the session comes
// through AnimationHost, the run's clock and the mission lists (for the par and the marks in the strip).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/Replay.h"
#include "game/session/export/AnimationExport.h"
#include "game/session/export/ClickRings.h"
#include "render/PngImage.h"
#include "render/RenderTypes.h"

namespace th {

class AnimationHost;
class MissionLists;
class Progress;
class RunClock;
class Text;
class UI;

class AnimationSession {
public:
    AnimationSession(AnimationHost& host, RunClock& clock, const MissionLists& lists)
        : m_host(host), m_clock(clock), m_lists(lists) {}

    // Finds the progress window and its parts among the interface's widgets.
    void Bind();
    // At start: the partial files of exports that were killed are removed from the animations' folder.
    static void RemoveStaleFiles();

    // Saves the best run of list row `row` in the current mode (-1: the mission just played, row `playedRow`,
    // from the Win window) as an animation `width` wide (640 x 480 from 640 on, else 480 x 360) in the
    // player's pictures folder. A test run of the editor (`editorTest`) is nobody's best run. False, with the
    // reason in the progress window when the player must know it, when the export does not begin.
    bool Save(int row, int width, int playedRow, bool editorTest);
    // Saves `run`, a run of list row `row` in the current mode, as an animation of `width` x `height` to
    // `path`: what Save does once it has read the best run and named the file (the solver gives a run of its
    // own). False with a message when the folder cannot take the file.
    bool Begin(int row, const Replay& run, const std::string& path, int width, int height);
    // Stops the export under way, leaving no file; false when there is none.
    bool Cancel();
    bool Active() const { return m_plan.Active(); }

    // A frame of the game while the export is under way: a pass whose run is over hands over (or ends the
    // export), and the progress window follows it.
    void Update();
    // The mission a pass opened is loaded: the map in the middle of the animation's picture, and only the
    // progress window on the screen.
    void OnRunLoaded();
    // The run moves on by the animation's step once the frame for this moment has been drawn.
    void PayForFrame();
    // A click of the run played back, at the turn point standing at (x, z), at `timeMs` of its game time.
    void RingClick(float x, float z, float timeMs) { m_clickRings.Add(x, z, timeMs); }
    // The clock the signs over the factory are timed by: the engine's in play, the run's while it is saved
    // (so that the signs fall on the same frames at any frame rate).
    float OverlayClock() const;
    // Draws the run's frame for this moment off screen and takes it into the animation, then shows it dimmed
    // on the screen under the progress window; false when no export is under way.
    bool DrawFrame();

    // How the last animation ended: the file it was saved to ("" when it was not), why it was not, and the
    // frames the file holds.
    const std::string& File() const { return m_file; }
    const std::string& Error() const { return m_error; }
    int Frames() const { return m_frames; }

private:
    // Opens the mission again and plays the run from its start, for the pass that begins.
    void PlayRun();
    void EndPass();
    // The export is over (saved, failed with `error`, or cancelled): the run is taken down, the list it came
    // from is back, and the progress window says how it went.
    void Finish(const std::string& error, bool cancelled);
    void HideAllButProgress();
    // The progress window with only its title, a line and OK: how an export ended, or why it could not begin.
    void ShowResult(const char* title, const std::string& text);
    void ShowProgress();
    // The strip under the animation's picture: the mission, its running clock and how the run ended.
    void DrawStrip();

    AnimationHost& m_host;
    RunClock& m_clock;
    const MissionLists& m_lists;

    // The plan's passes and file, the run it plays and the row it came from, the strip's text after the clock.
    AnimationExport m_plan;
    Replay m_played;
    int m_row = -1;
    std::string m_strip, m_file, m_error;
    int m_frames = 0;
    // The off-screen picture (the screen's size) and the frame read from it.
    TextureHandle m_target = nullptr;
    int m_targetWidth = 0, m_targetHeight = 0;
    RgbaImage m_shot;
    std::vector<uint8_t> m_frame;
    // Whether the export opened the mission, whether the run is loaded and playing, its frame for this moment
    // drawn, its end reached; the sound settings it silenced.
    bool m_opened = false, m_playing = false, m_frameDrawn = false, m_runOver = false;
    bool m_sound = false, m_music = false;
    // The run's clicks marked on their turn points, and the run time drawn since its win (the celebration).
    ClickRings m_clickRings;
    float m_afterWinMs = 0;
    bool m_pictureTaken = false; // the off-screen picture holds a frame of the pass under way
    UI *m_window = nullptr, *m_cancel = nullptr, *m_ok = nullptr;
    Text *m_title = nullptr, *m_text = nullptr;
    Progress* m_progress = nullptr;
};

} // namespace th
