// The menus' backdrop: an official mission, played by the turn-point strategy, seen through the menus and
// the mission lists under a camera that circles it slowly. It has no mode, no clock on show, no sound, no
// help cards and no records; it stands still when nobody looks (after a minute without input, while the
// window is hidden or not focused, and at the lowest effect setting), and is taken down when a mission or
// the editor opens. It owns the run it shows: it picks the mission, loads it at once, steps it and moves the
// camera round it; the session hands it the camera and asks it to start, step and stop.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

#include "core/math/MathTypes.h"
#include "game/session/run/FactoryRun.h"

namespace th {

class CCameraView;
class IFileSystem;
class TurnPointLook;

// One turn round the factory every kBackdropOrbitMs; a new mission after kBackdropRunMs of game time or its
// cars; it starts kBackdropWarmUpMs into its run, and stands still after kBackdropIdleMs without input.
inline constexpr float kBackdropOrbitMs = 150000;
inline constexpr int kBackdropRunMs = 240000;
inline constexpr int kBackdropWarmUpMs = 20000;
// The warm-up is stepped in slices of at most this much processor time a frame.
inline constexpr double kBackdropWarmUpSliceMs = 8;
inline constexpr double kBackdropIdleMs = 60000;

class MenuBackdrop final : private RunSignals {
public:
    // Frames the camera on a map's entities as the opening view of a mission does.
    using FrameMap = std::function<void(const std::list<MapEntity>&)>;

    // Loads a random official mission at once (another than the last one; `pick` draws it and the camera's
    // angle), builds its line with merges dressed by `look`, frames it from `camera` and warms it up; false
    // (after a warning) when none loads, and nothing is left of it.
    bool Start(CCameraView* camera, uint32_t pick, TurnPointLook& look, const FrameMap& frame);
    // One frame in the menus at engine time `time`: a backdrop wanted is started, a warming one stepped on,
    // a live one moved by the frame's time and orbited, one whose run is over taken down (the next frame
    // starts another). `inMenus`: the game is paused with no mission.
    void Update(float time, bool inMenus, CCameraView* camera, uint32_t pick, TurnPointLook& look, const FrameMap& frame);
    // Takes it all down (a mission or the editor opens, or its run is over), the camera back to the default
    // view.
    void Stop(CCameraView* camera);
    // Whether it moves now: running, the game in its menus, and somebody watching.
    bool Live(bool inMenus) const { return m_running && inMenus && Watched(); }
    // The factory it shows.
    FactoryRun& Run() { return m_run; }
    // A red car of its run: another mission follows once the target is reached.
    void OnCarBuilt() {
        if (m_run.CountCar() >= m_run.CarTarget()) m_finished = true;
    }

    // The program shows a live factory behind its menus; tests and tools leave it off.
    void Enable(bool on) { m_enabled = on; }
    // Whether the menus want a backdrop started now: on, none running, and none failed before.
    bool Wanted() const { return m_enabled && !m_failed && !m_running; }
    // Its mission is loaded and plays while the menus are up.
    bool Running() const { return m_running; }
    // Its cars are built: another mission follows after this frame's steps.
    bool Finished() const { return m_finished; }
    void Finish() { m_finished = true; }
    // The mission behind the menus ("" when none).
    const std::string& Mission() const { return m_mission; }
    // Whether somebody can see it move: effects above the lowest, the window shown and focused, and input
    // within the last minute.
    static bool Watched();

    // The path of an official map to show, another than the last one when there is another; "" when none.
    std::string PickMap(IFileSystem& fs, uint32_t pick) const;
    // The map at `path` is loading: it runs from now on.
    void Begin(const std::string& path);
    // No official mission loads: the menus stay plain rather than retry every frame.
    void Fail() { m_failed = true; }
    // Taken down; the mission is remembered so that the next one differs.
    void End() { m_running = m_finished = false; }

    // Frames the factory from `camera`'s whole-map view (a little nearer) at an angle drawn from `pick`.
    void Frame(CCameraView& camera, uint32_t pick);
    // The engine time of this frame: the real time since the last one, at most `maxMs`.
    float Elapse(float time, float maxMs);
    // Turns the camera on by `elapsedMs`' share of its orbit.
    void Orbit(CCameraView& camera, float elapsedMs);

private:
    void PlaceCamera(CCameraView& camera) const;
    // Steps the first seconds of its run at once, a slice a frame.
    void WarmUp();
    // Its run never ends by the clock and moves in every step.
    bool Moving() override { return true; }
    void OnSecond() override {}
    void OnTimeOver() override {}
    void OnPlayedClick(const ReplayClick&, int) override {}
    void OnStepEnd() override {}

    FactoryRun m_run;
    int m_warmUp = 0; // ms of its run still to step before it moves at its own pace

    bool m_enabled = false, m_running = false, m_finished = false, m_failed = false;
    std::string m_mission;
    float m_lastTime = 0;
    float m_angle = 0;          // the camera's turn round the factory, in radians
    Vector3 m_target, m_offset; // what the camera looks at, and its eye from there at angle 0
};

} // namespace th
