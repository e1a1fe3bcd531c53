// What saving an animation asks of the game session: the best run of a list's row, the mission opened and
// stopped for each pass, the state of the run being played, the map framed in the picture, the scene's
// overlays and the windows a run's opening shows. Implemented by the session (CGame); AnimationSession is
// given it, so that the export reaches nothing else of the session.
#pragma once

#include <string>

#include "game/progress/Replay.h"

namespace th {

struct ViewRecord;

class AnimationHost {
public:
    virtual ~AnimationHost() = default;

    // The mode of the lists and of the run (GameModeNormal or GameModeSurvival, none in the menus), and
    // setting it: a list left with nothing saved goes back to none, a run stopped for the next pass keeps its.
    virtual int RunMode() const = 0;
    virtual void SetRunMode(int mode) = 0;
    // Row `row`'s best run in the current mode and its mission's name; false when there is none or it is
    // refused, with the reason for a window in `why` (or none).
    virtual bool BestRunOf(int row, Replay& run, std::string& name, std::string& why) = 0;

    // Whether a mission's map is up (the Win window's; the menus' backdrop is none).
    virtual bool MissionOnShow() const = 0;
    // Opens row `row`'s mission and plays `run` back from the start of its run; false when it does not open.
    virtual bool OpenRun(int row, const Replay& run) = 0;
    // Takes the mission down, back to the list it came from.
    virtual void StopRun() = 0;

    // The run under way: whether the factory works (not won, lost or paused), whether its win is being
    // celebrated and for how long that lasts, its time limit in seconds and its clock on the screen.
    virtual bool RunWorking() const = 0;
    virtual bool Celebrating() const = 0;
    virtual float CelebrationMs() const = 0;
    virtual int RunTimeLimit() const = 0;
    virtual int ClockSeconds() const = 0;

    // Frames the map in the middle of a part of the screen, in device coordinates.
    virtual void FrameMapCentredIn(float left, float right, float bottom, float top) = 0;
    // The camera's view, and the signs the session draws over the factory (the hint, the losses, the turn
    // points) into the current target.
    virtual const ViewRecord* RunView() = 0;
    virtual void DrawRunOverlay(const ViewRecord* camera) = 0;
    // Hides the windows a mission's opening and loading show (the list, the Start and Win windows, the
    // game's bar, the menu): only the export's own stays on the screen.
    virtual void HideRunWindows() = 0;
};

} // namespace th
