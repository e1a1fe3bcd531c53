// The sound system: settings, the device, WAVE files into buffers, sources and their playing.
// Builds on the file system (sounds may lie in packs) and OpenAL Soft.
#include "sound/CSound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "sound/WavReader.h"

namespace th {
namespace {

// 64 MiB (67108864 bytes), the largest file LoadSound will allocate memory for.
constexpr int kMaxSoundBytes = 64 << 20;

// Anything but one channel counts as stereo, and anything but 8 bits as 16, so the result is right
// only for mono or stereo data of 8 or 16 bits.
ALenum FormatOf(const WavData& wav) {
    if (wav.channels == 1) return wav.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return wav.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

} // namespace

CSound::~CSound() { Shutdown(); }

bool CSound::Init() {
    if (g_engine) g_engine->Print("Initializing Sound...\n");
    // No device is called "DirectSound" here, so the default device serves.
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    // The members are set only once device, context and making it current have all succeeded. That
    // is why the other methods need to test m_device alone before calling OpenAL.
    if (context && alcMakeContextCurrent(context)) {
        m_device = device;
        m_context = context;
    } else {
        // Undoes a partial start, the context before the device it belongs to.
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    // A machine without sound still plays the game: silently, with a warning.
    if (!m_device && g_engine) g_engine->Warning("No audio device could be opened; the game runs without sound\n");
    return true;
}

// The order matters: sources and buffers are deleted while their context is still current, then
// the context is detached, destroyed, and the device closed. Clearing the pointers lets the
// destructor run this again after an explicit call.
void CSound::Shutdown() {
    ReleaseAllSounds();
    if (!m_device) return;
    alcMakeContextCurrent(nullptr);
    if (m_context) alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
    m_context = nullptr;
    m_device = nullptr;
}

// Only the setting changes here; a source that is already playing keeps its gain until the next
// Play or SetSourceFade computes it anew.
void CSound::SetSoundVolume(int volume) { m_settings.soundVolume = std::clamp(volume, 0, 100); }
void CSound::SetMusicVolume(int volume) { m_settings.musicVolume = std::clamp(volume, 0, 100); }

// Without an audio device the game runs silently: sounds are still read and checked and get handles, and
// sources keep their states, but nothing reaches OpenAL. The session then behaves as it does with sound.
int CSound::LoadSound(const char* path, int kind) {
    if (!path || !g_fileSystem) return -1;
    // The slot's index becomes the sound's handle. The slot is filled only at the very end, so
    // every failure on the way leaves it free.
    const auto free = std::find_if(m_sounds.begin(), m_sounds.end(), [](const Sound& s) { return !s.inUse; });
    if (free == m_sounds.end()) return -1;
    IFile* file = g_fileSystem->Open(path, FileRead);
    if (!file) return -1;
    const int size = file->GetSize();
    std::string bytes;
    // The size is checked before the buffer is allocated, and a short read counts as a failure.
    bool ok = size > 0 && size <= kMaxSoundBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = file->Read(bytes.data(), size) == size;
    }
    g_fileSystem->Close(file);
    WavData wav;
    std::string error = ok ? "" : "the file cannot be read";
    if (!ok || !ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, wav, error)) {
        if (g_engine) g_engine->Warning("Failed to load sound %s: %s\n", path, error.c_str());
        return -1;
    }
    if (!m_device) {
        *free = Sound{kind, 1, 0};
        return static_cast<int>(free - m_sounds.begin());
    }
    // Clears any older error, so that the check below reports on alGenBuffers alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return -1;
    // OpenAL copies the samples, so wav may go out of scope afterwards.
    alBufferData(buffer, FormatOf(wav), wav.samples.data(), static_cast<ALsizei>(wav.samples.size()), wav.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return -1;
    }
    *free = Sound{kind, 1, buffer};
    return static_cast<int>(free - m_sounds.begin());
}

void CSound::ReleaseSound(int sound) {
    if (!ValidSound(sound)) return;
    // Sources go first, because OpenAL refuses to delete a buffer that is still attached to one.
    // Their handles end with the sound, and CreateSource may give the same numbers out again.
    for (Source& s : m_sources) {
        if (s.state == SourceFree || s.sound != sound) continue;
        if (m_device) {
            alSourceStop(s.source);
            alDeleteSources(1, &s.source);
        }
        s = Source{};
    }
    Sound& record = m_sounds[static_cast<size_t>(sound)];
    if (m_device) alDeleteBuffers(1, &record.buffer);
    record = Sound{};
}

void CSound::ReleaseAllSounds() {
    for (int i = 0; i < kSoundCount; ++i)
        ReleaseSound(i);
}

// Several sources may share one sound. The sound's kind is copied into the source, so Play can
// choose the volume without looking the sound up.
int CSound::CreateSource(int sound) {
    if (!ValidSound(sound)) return -1;
    const auto free = std::find_if(m_sources.begin(), m_sources.end(), [](const Source& s) { return s.state == SourceFree; });
    if (free == m_sources.end()) return -1;
    if (!m_device) {
        *free = Source{m_sounds[static_cast<size_t>(sound)].kind, SourceReady, sound, 0};
        return static_cast<int>(free - m_sources.begin());
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return -1;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(m_sounds[static_cast<size_t>(sound)].buffer));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        return -1;
    }
    *free = Source{m_sounds[static_cast<size_t>(sound)].kind, SourceReady, sound, source};
    return static_cast<int>(free - m_sources.begin());
}

void CSound::Play(int source, bool loop) {
    if (!ValidSource(source)) return;
    Source& s = m_sources[static_cast<size_t>(source)];
    if (!m_device) {
        s.state = SourcePlaying;
        return;
    }
    // Only a playing source is stopped first, to start again from the beginning; a paused one
    // resumes where it was.
    if (s.state == SourcePlaying) alSourceStop(s.source);
    const int volume = s.kind == SoundEffect ? m_settings.soundVolume : m_settings.musicVolume;
    // The volume is a percentage scaled by the fade: volume 50 with fade 0.5 gives a gain of 0.25.
    alSourcef(s.source, AL_GAIN, static_cast<float>(volume) / 100.0f * s.fade);
    alSourcei(s.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(s.source);
    s.state = SourcePlaying;
}

void CSound::Pause(int source) {
    if (!ValidSource(source)) return;
    Source& s = m_sources[static_cast<size_t>(source)];
    if (m_device) alSourcePause(s.source);
    s.state = SourcePaused;
}

void CSound::Stop(int source) {
    if (!ValidSource(source)) return;
    Source& s = m_sources[static_cast<size_t>(source)];
    if (m_device) alSourceStop(s.source);
    s.state = SourceStopped;
}

void CSound::SetSourceFade(int source, float fade) {
    // Written as a negation so that NaN is turned away along with negative fades.
    if (!ValidSource(source) || !(fade >= 0)) return;
    Source& s = m_sources[static_cast<size_t>(source)];
    // The fade is kept in the source, so a later Play starts with it too; 1.5 is stored as 1.
    s.fade = std::min(fade, 1.0f);
    const int volume = s.kind == SoundEffect ? m_settings.soundVolume : m_settings.musicVolume;
    if (m_device) alSourcef(s.source, AL_GAIN, static_cast<float>(volume) / 100.0f * s.fade);
}

// Reports the state last recorded by the calls above, without asking OpenAL. Only the range is
// checked, so a free slot answers with its own state and a bad index with 0.
int CSound::GetSourceState(int source) {
    return source >= 0 && source < kSourceCount ? m_sources[static_cast<size_t>(source)].state : 0;
}

} // namespace th
