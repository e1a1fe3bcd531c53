// The menus' backdrop: an official mission, played by the turn-point strategy, seen through the menus and
// the mission lists under a camera that circles it slowly. It has no mode, no clock on show, no sound, no
// help cards and no records; it stands still when nobody looks (after a minute without input, while the
// window is hidden or not focused, and at the lowest effect setting), and is taken down when a mission or
// the editor opens. This class keeps its state, picks its mission and moves its camera; the session loads
// and steps the factory it shows.
#pragma once

#include <cstdint>
#include <string>

#include "core/math/MathTypes.h"

namespace th {

class CCameraView;
class IFileSystem;

// One turn round the factory every kBackdropOrbitMs; a new mission after kBackdropRunMs of game time or its
// cars; it starts kBackdropWarmUpMs into its run, and stands still after kBackdropIdleMs without input.
inline constexpr float kBackdropOrbitMs = 150000;
inline constexpr int kBackdropRunMs = 240000;
inline constexpr int kBackdropWarmUpMs = 20000;
// The warm-up is stepped in slices of at most this much processor time a frame.
inline constexpr double kBackdropWarmUpSliceMs = 8;
inline constexpr double kBackdropIdleMs = 60000;

class MenuBackdrop {
public:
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

    bool m_enabled = false, m_running = false, m_finished = false, m_failed = false;
    std::string m_mission;
    float m_lastTime = 0;
    float m_angle = 0;        // the camera's turn round the factory, in radians
    Vector3 m_target, m_offset; // what the camera looks at, and its eye from there at angle 0
};

} // namespace th
