// The run's clock and record (see RunClock.h).
#include "game/session/run/RunClock.h"

namespace th {

void RunClock::SetSpeed(int speed) {
    // Only a running speed is remembered, so holding twice from speed 4 still lets go to 4.
    if (m_speed > 0) m_speedBeforeHold = m_speed;
    m_speed = speed <= 0 ? 0 : speed == 1 ? 1 : speed == 2 ? 2 : 4;
}

bool RunClock::TakeStep() {
    // What is left carries over to later frames: 25 ms paid gives two steps and keeps 5.
    if (m_stepBudget < kSimStepMs) return false;
    m_stepBudget -= kSimStepMs;
    return true;
}

uint32_t RunClock::Begin(const std::string& mission, int mode, uint32_t fresh) {
    m_gameTime = 0;
    m_stepBudget = 0;
    m_carTimes.clear();
    m_playbackNext = 0;
    // A playback outranks a set seed without using it up; that seed waits for the next unwatched
    // run.
    if (m_watching) {
        m_seed = m_playback.seed;
    } else if (m_nextSeedSet) {
        m_seed = m_nextSeed;
        m_nextSeedSet = false;
    } else {
        m_seed = fresh;
    }
    m_recording = Replay{};
    m_recording.mission = mission;
    m_recording.mode = mode;
    m_recording.seed = m_seed;
    return m_seed;
}

void RunClock::PlayBack(const Replay& replay) {
    m_playback = replay;
    m_watching = true;
}

} // namespace th
