// What a run of the factory is for. One line, one set of parts and one clock serve five kinds of run; what
// each may do (keep a record, earn the goals, make a sound, answer the player's clicks) is asked here and
// nowhere else.
#pragma once

namespace th {

enum class RunPurpose {
    Play,       // the player plays a mission
    Replay,     // a best run plays itself back on the screen
    EditorTest, // the editor's Test run of the map being made
    Backdrop,   // the factory behind the menus, steered by the strategy, unseen by the records
    Export,     // a best run played off screen, frame by frame, into an animation
};

// A win sets the mission's record and keeps the run as its best run.
constexpr bool KeepsRecords(RunPurpose p) { return p == RunPurpose::Play; }
// A win of an official mission can earn its goals.
constexpr bool EarnsGoals(RunPurpose p) { return p == RunPurpose::Play; }
// The run is a named mission's (the editor's map has no name yet).
constexpr bool HasMission(RunPurpose p) { return p != RunPurpose::EditorTest && p != RunPurpose::Backdrop; }
// The machines, the clock and the win make their sounds.
constexpr bool PlaysSound(RunPurpose p) { return p != RunPurpose::Backdrop; }
// The player's clicks on turn points and asks for hints are taken.
constexpr bool TakesInput(RunPurpose p) { return p == RunPurpose::Play || p == RunPurpose::EditorTest; }
// The clicks come from a recorded run.
constexpr bool PlaysBack(RunPurpose p) { return p == RunPurpose::Replay || p == RunPurpose::Export; }
// The strategy steers every part.
constexpr bool SteersItself(RunPurpose p) { return p == RunPurpose::Backdrop; }
// Help panels and rule cards come up and hold the factory.
constexpr bool ShowsCards(RunPurpose p) { return p == RunPurpose::Play || p == RunPurpose::EditorTest; }
// The mission's clock, its time limit and its windows: everything but the menus' backdrop, which counts up,
// unseen and without end, and loses nothing anybody keeps.
constexpr bool IsSeen(RunPurpose p) { return p != RunPurpose::Backdrop; }
// The run moves on by one frame of the animation each time that frame is drawn, not by real time, and its
// marks and celebration are timed by its own clock.
constexpr bool PacedByFrames(RunPurpose p) { return p == RunPurpose::Export; }
// Stopping it goes back to the editor rather than to a mission list.
constexpr bool ReturnsToEditor(RunPurpose p) { return p == RunPurpose::EditorTest; }

} // namespace th
