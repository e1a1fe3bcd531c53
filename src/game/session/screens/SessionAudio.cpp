// The session's sound (see SessionAudio.h).
#include "game/session/screens/SessionAudio.h"

#include <algorithm>

#include "core/IEngine.h"
#include "sound/ISound.h"

namespace th {

namespace {

// The tick, win and loss paths are named because LoadEffects uses each twice: once in the list to
// load, then to look up its handle for a source. A path missing from kEffectPaths would never
// enter m_effects, and its source would be -1.
constexpr const char* kTickPath = ".\\Sound\\Tick.wav";
constexpr const char* kWinPath = ".\\Sound\\Win.wav";
constexpr const char* kLosePath = ".\\Sound\\Lose.wav";
constexpr const char* kEffectPaths[] = {".\\Sound\\Assembly.wav",
                                        ".\\Sound\\Body.wav",
                                        ".\\Sound\\Color.wav",
                                        ".\\Sound\\End.wav",
                                        ".\\Sound\\Engine.wav",
                                        kTickPath,
                                        kWinPath,
                                        kLosePath};
constexpr const char* kMusicPath = ".\\Sound\\BGM.wav";
constexpr const char* kMenuMusicPath = ".\\Sound\\Menu.wav";

} // namespace

void SessionAudio::LoadEffects() {
    for (const char* path : kEffectPaths) {
        const int sound = g_sound->LoadSound(path, SoundEffect);
        // A failed load is reported and skipped, so one missing file does not stop the rest; a
        // path that never loaded gets -1 from CreateEffectSource.
        if (sound < 0) {
            g_engine->Error("Failed to create sound: %s\n", path);
            continue;
        }
        // A path already known takes the new handle: the handles after a release depend on what else was
        // loaded first (the menu's music, when it is on).
        bool known = false;
        for (auto& effect : m_effects)
            if (effect.first == path) effect.second = sound, known = true;
        if (!known) m_effects.emplace_back(path, sound);
    }
    // These follow the loop because CreateEffectSource searches m_effects, which the loop fills.
    m_tickSource = CreateEffectSource(kTickPath);
    m_winSource = CreateEffectSource(kWinPath);
    m_loseSource = CreateEffectSource(kLosePath);
}

// Compares the path's text, not its pointer, and makes another source on each call. A null or
// unknown path gives -1.
int SessionAudio::CreateEffectSource(const char* path) const {
    for (const auto& [known, sound] : m_effects)
        if (path && known == path) return g_sound->CreateSource(sound);
    return -1;
}

void SessionAudio::StartMusic() {
    if (!g_sound->IsMusicEnabled()) return;
    // The old handle is released before the next line overwrites it.
    g_sound->ReleaseSound(m_music);
    m_music = g_sound->LoadSound(kMusicPath, SoundMusic);
    m_musicSource = g_sound->CreateSource(m_music);
    // Out of the menus, their music fades out as this one fades in.
    const bool fade = m_menuSource >= 0 && g_sound->GetSourceState(m_menuSource) == SourcePlaying;
    // Silent before Play, so the music is not heard at full level before the first Update.
    if (fade && m_musicSource >= 0) g_sound->SetSourceFade(m_musicSource, 0);
    g_sound->Play(m_musicSource, true);
    // Kept at 1 or more because 0 means no cross-fade.
    if (fade) m_crossfadeStart = std::max(g_engine->GetTime(), 1.0f);
}

void SessionAudio::StopMusic() { g_sound->Stop(m_musicSource); }

void SessionAudio::HoldMusic() {
    // Only playing music is paused, so ResumeMusic, which acts only on a paused source, leaves
    // stopped music stopped.
    if (g_sound->GetSourceState(m_musicSource) == SourcePlaying) g_sound->Pause(m_musicSource);
}

void SessionAudio::ResumeMusic() {
    if (g_sound->GetSourceState(m_musicSource) == SourcePaused) g_sound->Play(m_musicSource, true);
}

void SessionAudio::Update(float time, bool inMenus) {
    if (m_crossfadeStart > 0) {
        // Begun at 10000, the fade at 11250 has k = 1250 / 2500 = 0.5, both musics at half.
        const float k = std::clamp((time - m_crossfadeStart) / kCrossfadeMs, 0.0f, 1.0f);
        g_sound->SetSourceFade(m_menuSource, 1 - k);
        g_sound->SetSourceFade(m_musicSource, k);
        if (k >= 1) {
            g_sound->Stop(m_menuSource);
            m_crossfadeStart = 0;
        }
        // The menu rules below wait until the fade is over, or they could restart the menus' music
        // under it.
        return;
    }
    const bool playing = m_menuSource >= 0 && g_sound->GetSourceState(m_menuSource) == SourcePlaying;
    const bool wanted = g_sound->IsMusicEnabled() && inMenus;
    if (playing && !g_sound->IsMusicEnabled()) {
        // Leaving the menus alone does not stop their music; StartMusic fades it out.
        g_sound->Stop(m_menuSource);
    } else if (!playing && wanted) {
        if (m_menuSource < 0) {
            m_menuMusic = g_sound->LoadSound(kMenuMusicPath, SoundMusic);
            m_menuSource = g_sound->CreateSource(m_menuMusic);
        }
        if (m_menuSource < 0) return;
        // A finished cross-fade left this source at 0, so it is raised again before playing.
        g_sound->SetSourceFade(m_menuSource, 1);
        g_sound->Play(m_menuSource, true);
    }
}

void SessionAudio::PlayTick() const {
    if (m_tickSource >= 0) g_sound->Play(m_tickSource, false);
}

void SessionAudio::PlayWin() const {
    if (m_winSource >= 0) g_sound->Play(m_winSource, false);
}

void SessionAudio::PlayLose() const {
    if (m_loseSource >= 0) g_sound->Play(m_loseSource, false);
}

void SessionAudio::ReleaseAll() {
    // The handles kept here are void after this, hence the resets to -1. m_effects keeps its
    // entries until LoadEffects gives them new handles, so that must run before CreateEffectSource
    // is used again.
    g_sound->ReleaseAllSounds();
    m_music = m_musicSource = -1;
    m_tickSource = m_winSource = m_loseSource = -1;
    m_menuMusic = m_menuSource = -1; // released too: it starts again in the menus
    m_crossfadeStart = 0;
}

} // namespace th
