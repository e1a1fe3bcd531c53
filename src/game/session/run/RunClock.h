// The run's clock and its record: game time paid for by real time at the chosen speed and spent in fixed
// steps, the seed a run starts from, the clicks and car times it records, and a best run played back in its
// place. Owned by the session; it knows nothing of the factory it times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/Replay.h"

namespace th {

// The simulation's fixed step in milliseconds of game time: at every speed the factory moves in these steps.
inline constexpr int kSimStepMs = 10;
// A frame longer than this (a stall, a dragged window) passes only this much real time to the simulation.
inline constexpr float kMaxFrameMs = 100;

class RunClock {
public:
    // The speed: 0 holds the factory, else 1, 2 or 4 (anything above 2 is 4). The speed before a hold is kept.
    void SetSpeed(int speed);
    int Speed() const { return m_speed; }
    // The speed a hold lets go to.
    int SpeedBeforeHold() const { return m_speedBeforeHold; }

    // Real time the frame paid for, in milliseconds, turned into game time at the chosen speed; `Pay` takes it
    // as game time already.
    void PayAtSpeed(float realMs) { m_stepBudget += realMs * static_cast<float>(m_speed); }
    void Pay(float gameMs) { m_stepBudget += gameMs; }
    // Takes one step's time from what was paid: false when not enough is left.
    bool TakeStep();
    // The game time at the end of the step being taken, and the step done.
    int NextStepTime() const { return m_gameTime + kSimStepMs; }
    void EndStep(int time) { m_gameTime = time; }
    int GameTime() const { return m_gameTime; }

    // A run begins at game time 0 from a seed: the best run's when one is played back, else the one set for
    // it, else `fresh`. The recording starts empty for `mission` in `mode`. Returns the seed.
    uint32_t Begin(const std::string& mission, int mode, uint32_t fresh);
    uint32_t Seed() const { return m_seed; }
    // Whether the next Begin takes the fresh seed (nothing played back, no seed set).
    bool NeedsFreshSeed() const { return !m_watching && !m_nextSeedSet; }
    // The seed the next run starts from instead of a fresh one (tests and the solver, for repeatable runs).
    void SetNextSeed(uint32_t seed) { m_nextSeed = seed, m_nextSeedSet = true; }

    // Plays `replay` back from the next run on, until StopWatching.
    void PlayBack(const Replay& replay);
    void StopWatching() { m_watching = false; }
    bool Watching() const { return m_watching; }
    // The played-back clicks due by game time `time`, each handed to `take` once, in order.
    template <class Take>
    void TakeDueClicks(int time, Take&& take) {
        for (; m_playbackNext < m_playback.clicks.size() && m_playback.clicks[m_playbackNext].timeMs <= time; ++m_playbackNext)
            take(m_playback.clicks[m_playbackNext]);
    }

    // What this run records: its seed, every click (the player's, the strategy's or the best run's), its hints.
    Replay& Recording() { return m_recording; }
    const Replay& Recording() const { return m_recording; }
    void RecordClick(const ReplayClick& click) { m_recording.clicks.push_back(click); }
    // The game time of each red car of this run, in milliseconds.
    void RecordCar() { m_carTimes.push_back(m_gameTime); }
    const std::vector<int>& CarTimes() const { return m_carTimes; }

private:
    int m_speed = 1;
    int m_speedBeforeHold = 1;
    float m_stepBudget = 0; // game time the frames have paid for and no step has used yet
    int m_gameTime = 0;
    uint32_t m_seed = 0;
    uint32_t m_nextSeed = 0;
    bool m_nextSeedSet = false;
    Replay m_recording;
    std::vector<int> m_carTimes;
    bool m_watching = false;
    Replay m_playback;
    size_t m_playbackNext = 0;
};

} // namespace th
