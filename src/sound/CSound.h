// The sound system on OpenAL Soft: up to 16 decoded sounds and 128 sources, effect and music volumes and
// their switches as handed on at start-up. Included only inside sound/, by the program's wiring and its tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/ISound.h"

namespace th {

class CSound final : public ISound {
public:
    static constexpr int kSoundCount = 16;
    static constexpr int kSourceCount = 128;

    ~CSound() override;

    bool Init() override;
    void Shutdown() override;
    bool IsSoundEnabled() override { return m_settings.soundOn; }
    bool IsMusicEnabled() override { return m_settings.musicOn; }
    void SetSoundEnabled(bool enabled) override { m_settings.soundOn = enabled; }
    void SetMusicEnabled(bool enabled) override { m_settings.musicOn = enabled; }
    int GetSoundVolume() override { return m_settings.soundVolume; }
    int GetMusicVolume() override { return m_settings.musicVolume; }
    void SetSoundVolume(int volume) override;
    void SetMusicVolume(int volume) override;
    int LoadSound(const char* path, int kind) override;
    void ReleaseSound(int sound) override;
    void ReleaseAllSounds() override;
    int CreateSource(int sound) override;
    void Play(int source, bool loop) override;
    void Pause(int source) override;
    void Stop(int source) override;
    int GetSourceState(int source) override;
    void SetSourceFade(int source, float fade) override;
    SoundSettings GetSettings() override { return m_settings; }
    void UseSettings(const SoundSettings& settings) override { m_settings = settings; }

    // False when no audio device could be opened: the game then runs silently.
    bool HasDevice() const { return m_device != nullptr; }

private:
    struct Sound {
        int kind = 0;
        int32_t inUse = 0;
        uint32_t buffer = 0;
    };
    struct Source {
        int kind = 0;
        int state = SourceFree;
        int sound = -1;
        uint32_t source = 0;
        float fade = 1;
    };

    bool ValidSound(int sound) const {
        return sound >= 0 && sound < kSoundCount && m_sounds[static_cast<std::size_t>(sound)].inUse;
    }
    bool ValidSource(int source) const {
        return source >= 0 && source < kSourceCount && m_sources[static_cast<std::size_t>(source)].state != SourceFree;
    }

    void* m_device = nullptr;  // the ALCdevice
    void* m_context = nullptr; // the ALCcontext
    std::array<Sound, kSoundCount> m_sounds{};
    std::array<Source, kSourceCount> m_sources{};
    SoundSettings m_settings;
};

} // namespace th
