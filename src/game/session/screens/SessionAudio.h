// The session's sound: the machines' effects loaded for a mission, the clock's tick, the win's chime and the
// loss's sound, the mission's music and the menus' music, which fades out under a mission's as it starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace th {

// The menus' music into a mission's, in milliseconds.
inline constexpr float kCrossfadeMs = 2500;

class SessionAudio {
public:
    // Loads every effect of a mission (a path already known takes its new handle) and makes the sources of
    // the tick, the chime and the loss.
    void LoadEffects();
    // A new source for the effect loaded under `path`, or -1.
    int CreateEffectSource(const char* path) const;
    // The mission's music from its start, when music is on; the menus' fades out under it.
    void StartMusic();
    // Stops the mission's music (the mission ended); holds or resumes it with the game.
    void StopMusic();
    void HoldMusic();
    void ResumeMusic();
    // Each frame: the cross-fade goes on; the menus' music plays while `inMenus` and music is on, and stops
    // when music is switched off.
    void Update(float time, bool inMenus);
    void PlayTick() const;
    void PlayWin() const;
    void PlayLose() const;
    // Every sound is released (a mission stops): the menus' music starts again in the menus.
    void ReleaseAll();

private:
    std::vector<std::pair<std::string, int>> m_effects; // path -> sound handle, in load order
    int m_music = -1;
    int m_musicSource = -1;
    int m_tickSource = -1, m_winSource = -1, m_loseSource = -1;
    int m_menuMusic = -1, m_menuSource = -1; // the menus' loop, from the menu until a mission's music takes over
    float m_crossfadeStart = 0;              // engine time the cross-fade began; 0 when none
};

} // namespace th
