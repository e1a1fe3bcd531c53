// The sound system's interface: up to 16 loaded sounds and 128 sources, effect and music volumes.
// Handles are small integers; -1 means none and every operation accepts it. Reached through g_sound.
#pragma once

#include "core/SettingsValues.h"

namespace th {

enum SoundKind { SoundEffect = 1, SoundMusic = 2 };
enum SourceState { SourceFree = 0, SourceReady = 1, SourcePlaying = 2, SourcePaused = 3, SourceStopped = 4 };

class ISound {
public:
    virtual ~ISound() = default;

    // Opens the audio device (the settings are handed on through UseSettings); false is fatal for the engine.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsSoundEnabled() = 0;
    virtual bool IsMusicEnabled() = 0;
    virtual void SetSoundEnabled(bool enabled) = 0;
    virtual void SetMusicEnabled(bool enabled) = 0;
    virtual int GetSoundVolume() = 0;
    virtual int GetMusicVolume() = 0;
    // Clamped to 0..100.
    virtual void SetSoundVolume(int volume) = 0;
    virtual void SetMusicVolume(int volume) = 0;
    // A sound handle, or -1 when the file cannot be read or all 16 records are in use.
    virtual int LoadSound(const char* path, int kind) = 0;
    virtual void ReleaseSound(int sound) = 0;
    virtual void ReleaseAllSounds() = 0;
    // A source handle playing the sound, or -1.
    virtual int CreateSource(int sound) = 0;
    virtual void Play(int source, bool loop) = 0;
    virtual void Pause(int source) = 0;
    virtual void Stop(int source) = 0;
    virtual int GetSourceState(int source) = 0;
    // Scales a source's volume by `fade` (0 to 1) from now on, while it plays and when it plays again: the
    // cross-fade between the menus' music and a mission's.
    virtual void SetSourceFade(int source, float fade) = 0;
    // The volumes and switches as the settings file keeps them: taken as they stand at start-up (a volume
    // out of 0..100 is not clamped), collected again when Options saves.
    virtual SoundSettings GetSettings() = 0;
    virtual void UseSettings(const SoundSettings& settings) = 0;
};

// The one ISound of the program (see core/Globals.cpp).
extern ISound* g_sound;

} // namespace th
