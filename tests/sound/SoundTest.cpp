// The sound system on real OpenAL Soft: the wave driver writes what was mixed to a file, which the tests
// measure (volumes, looping, silence after a stop); the null driver runs without a sound card. Also the
// settings, the tables' limits, handles of -1, and the WAVE reader's formats and malformed files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "fs/FileSystem.h"
#include "sound/CSound.h"
#include "sound/WavReader.h"
#include "support/FakeSubsystems.h"
#include "support/TempDir.h"

namespace th {
namespace {

using testing::_;

// A RIFF WAVE file: the format chunk (of `fmtSize` bytes), optional extra chunks, then the samples.
std::string Wav(int channels, int bits, int rate, const std::string& samples, int fmtSize = 16, int tag = 1,
                const std::string& extra = "") {
    // RIFF numbers are stored low byte first: 0x01020304 becomes 04 03 02 01. The braces build the
    // string from a list of characters, so zero bytes are kept.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The last three fields follow from the arguments: stereo 16-bit at 44100 gives 176400 bytes a
    // second, 4 bytes a frame and 16 bits.
    std::string fmt = u16(static_cast<uint16_t>(tag)) + u16(static_cast<uint16_t>(channels)) + u32(static_cast<uint32_t>(rate)) +
                      u32(static_cast<uint32_t>(rate * channels * bits / 8)) + u16(static_cast<uint16_t>(channels * bits / 8)) +
                      u16(static_cast<uint16_t>(bits));
    // A size of 12 cuts off the frame size and the bit depth, and 18 appends two zero bytes, so
    // the declared chunk size matches its contents in both cases.
    fmt.resize(static_cast<size_t>(fmtSize), '\0');
    // Nothing is padded here, so extra chunks of odd length must bring their own padding byte. The
    // RIFF size counts from "WAVE" on, without the first 8 bytes.
    const std::string body = "WAVE" + std::string("fmt ") + u32(static_cast<uint32_t>(fmtSize)) + fmt + extra + "data" +
                             u32(static_cast<uint32_t>(samples.size())) + samples;
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// A sine tone of 16-bit mono samples.
std::string Tone(int rate, double seconds, double frequency = 440) {
    std::string s;
    const int n = static_cast<int>(rate * seconds);
    for (int i = 0; i < n; ++i) {
        // The peak of 12000 out of 32768 gives an RMS of about 0.26 before any volume is applied,
        // far above the 0.01 that the tests count as loud.
        const auto v = static_cast<int16_t>(std::lround(12000 * std::sin(2 * 3.14159265358979 * frequency * i / rate)));
        // Masking yields the two's complement bytes of negative samples too: -2 is written as FE
        // FF.
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    }
    return s;
}

struct WavCase {
    const char* name;
    std::string file;
    bool ok;
    const char* reason; // part of the error for a refused file
};

TEST(WavReaderTest, ReadsEverySupportedFormatAndRefusesEachKindOfBrokenFile) {
    const std::string pcm16 = Wav(1, 16, 22050, std::string(8, '\x10'));
    const WavCase cases[] = {
        {"mono 8", Wav(1, 8, 11025, "abcd"), true, ""},
        {"mono 16", pcm16, true, ""},
        {"stereo 8", Wav(2, 8, 8000, "abcd"), true, ""},
        {"stereo 16", Wav(2, 16, 44100, std::string(8, '\x01')), true, ""},
        {"18-byte format", Wav(1, 16, 8000, "abcd", 18), true, ""},
        {"fact and odd list chunks", Wav(1, 8, 8000, "ab", 16, 1, std::string("fact\4\0\0\0abcdLIST\3\0\0\0xyz\0", 24)), true,
         ""},
        {"not riff", "RIFX" + pcm16.substr(4), false, "not a RIFF"},
        {"not wave", pcm16.substr(0, 8) + "AVI " + pcm16.substr(12), false, "not WAVE"},
        {"header cut", pcm16.substr(0, 10), false, "not a RIFF"},
        {"data cut short", pcm16.substr(0, pcm16.size() - 3), false, "past the end"},
        {"lying format size", Wav(1, 16, 8000, "abcd", 16, 1, std::string("junk\xff\xff\xff\x7f")), false, "past the end"},
        {"six channels", Wav(6, 16, 8000, std::string(12, '\0')), false, "6 channels"},
        {"24 bits", Wav(1, 24, 8000, std::string(6, '\0')), false, "24 bits"},
        {"float samples", Wav(1, 16, 8000, "abcd", 16, 3), false, "not PCM"},
        {"short format", Wav(1, 16, 8000, "abcd", 12), false, "shorter than 16"},
        {"no samples", pcm16.substr(0, 12 + 8 + 16), false, "no samples"},
    };
    for (const WavCase& c : cases) {
        WavData wav;
        std::string error;
        const bool ok = ReadWav({reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()}, wav, error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        }
    }
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav({reinterpret_cast<const uint8_t*>(pcm16.data()), pcm16.size()}, wav, error));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.sampleRate, 22050);
    EXPECT_EQ(wav.samples.size(), 8u);
}

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        using testing::_;
        ON_CALL(fakes.engine, WarningText(_)).WillByDefault([this](const std::string& t) { warnings.push_back(t); });
        // The volumes and switches as the start-up hands them on from the settings file.
        sound.UseSettings(SoundSettings{.soundVolume = 80, .musicVolume = 150, .soundOn = true, .musicOn = false});
        dir.Write("Sound/tone.wav", Wav(1, 16, 44100, Tone(44100, 0.5)));
        dir.Write("Sound/short.wav", Wav(1, 16, 44100, Tone(44100, 0.1, 441)));
        dir.Write("Sound/broken.wav", "RIFF\x04\0\0\0WAVE");
    }
    void UseDriver(const std::string& driver) {
        setenv("ALSOFT_DRIVERS", driver.c_str(), 1);
        output = dir.Path() + "/mixed.wav";
        dir.Write("alsoft.conf", "[general]\ndrivers = " + driver + "\n[wave]\nfile = " + output + "\n");
        setenv("ALSOFT_CONF", (dir.Path() + "/alsoft.conf").c_str(), 1);
        ASSERT_TRUE(fs.Mount());
    }

    // OpenAL Soft reads its driver choice once per process: a case that opens a device does it in a process
    // of its own, so no case depends on which ran before it in the same run.
    void InOwnProcess(const std::function<void()>& body) {
        // Text still buffered at the fork would exist in both processes and be printed twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child works on its own copy of the fixture, so warnings, handles and volumes changed
        // by the body never reach the parent. Only the exit status does, and a failed ASSERT in
        // the body merely returns from it to here.
        if (child == 0) {
            body();
            std::fflush(nullptr);
            // _exit runs no destructors and no exit handlers, so the cleanup of the fixture is
            // left to the parent. It does not flush the streams either, hence the flush before it.
            _exit(testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal has not exited normally, so a crash counts as a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed in its own process (see above)";
    }

    FakeSubsystems fakes;
    TempDir dir;
    FileSystem fs{dir.Path()};
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    CSound sound;
    std::vector<std::string> warnings;
    std::string output;
};

// The RMS of each 20 ms window of the written file (all channels), read as 16-bit or 32-bit float PCM.
std::vector<double> WindowLoudness(const std::string& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> windows;
    if (bytes.size() < 44) return windows;
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
    size_t at = 12, data = 0, dataSize = 0;
    int tag = 1, channels = 2, bits = 16;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            tag = u16(at + 8), channels = u16(at + 10), rate = static_cast<int>(u32(at + 12)), bits = u16(at + 22);
            if (tag == 0xFFFE) tag = u16(at + 32);
        }
        if (id == "data") {
            data = at + 8;
            dataSize = std::min<size_t>(size, bytes.size() - data);
            break;
        }
        at += 8 + size;
    }
    const size_t frameBytes = static_cast<size_t>(channels * bits / 8);
    const size_t window = static_cast<size_t>(rate / 50);
    for (size_t frame = 0; (frame + window) * frameBytes <= dataSize; frame += window) {
        double sum = 0;
        for (size_t i = 0; i < window * static_cast<size_t>(channels); ++i) {
            const size_t p = data + frame * frameBytes + i * static_cast<size_t>(bits / 8);
            double v = 0;
            if (bits == 16) v = static_cast<int16_t>(u16(p)) / 32768.0;
            else if (bits == 32 && tag == 3) {
                float f = 0;
                std::memcpy(&f, bytes.data() + p, 4);
                v = f;
            } else if (bits == 8) v = (static_cast<uint8_t>(bytes[p]) - 128) / 128.0;
            sum += v * v;
        }
        windows.push_back(std::sqrt(sum / static_cast<double>(window * static_cast<size_t>(channels))));
    }
    return windows;
}

// Runs of loud windows: (first window, length, median loudness).
struct LoudRun {
    // Both are counted in windows of 20 ms, so a length of 25 is half a second.
    size_t first = 0, length = 0;
    double median = 0;
};
std::vector<LoudRun> LoudRuns(const std::vector<double>& w, double threshold) {
    std::vector<LoudRun> runs;
    for (size_t i = 0; i < w.size();) {
        if (w[i] < threshold) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < w.size() && w[j] >= threshold)
            ++j;
        std::vector<double> inner(w.begin() + static_cast<std::ptrdiff_t>(i), w.begin() + static_cast<std::ptrdiff_t>(j));
        std::sort(inner.begin(), inner.end());
        runs.push_back(LoudRun{i, j - i, inner[inner.size() / 2]});
        i = j;
    }
    return runs;
}

TEST_F(SoundTest, VolumesScaleWhatIsPlayedMusicLoopsAndAStoppedSourceIsSilent) {
    InOwnProcess([&] {
        UseDriver("wave");
        ASSERT_TRUE(sound.Init());
        ASSERT_TRUE(sound.HasDevice()) << "the wave driver did not open";
        EXPECT_EQ(sound.GetSoundVolume(), 80);
        EXPECT_EQ(sound.GetMusicVolume(), 150); // read as it stands
        sound.SetMusicVolume(100);
        const int tone = sound.LoadSound(".\\Sound\\tone.wav", SoundEffect);
        const int loop = sound.LoadSound(".\\Sound\\short.wav", SoundMusic);
        ASSERT_GE(tone, 0);
        ASSERT_GE(loop, 0);
        const int a = sound.CreateSource(tone);
        const int b = sound.CreateSource(tone);
        const int m = sound.CreateSource(loop);
        using namespace std::chrono_literals;
        std::this_thread::sleep_for(300ms);
        sound.Play(a, false); // at 80
        // The tone lasts 500 ms, so some 300 ms of silence follow it. Without that gap LoudRuns
        // would join this tone and the next into one run.
        std::this_thread::sleep_for(800ms);
        sound.SetSoundVolume(40);
        sound.Play(b, false); // at 40
        std::this_thread::sleep_for(800ms);
        sound.Play(m, true); // a 0.1 s sound, looping
        std::this_thread::sleep_for(700ms);
        sound.Stop(m);
        EXPECT_EQ(sound.GetSourceState(m), SourceStopped);
        std::this_thread::sleep_for(500ms);
        // The device is shut down before the file is measured, so that the driver has finished
        // writing it.
        sound.Shutdown();

        int rate = 0;
        const std::vector<double> w = WindowLoudness(output, rate);
        ASSERT_GT(w.size(), 50u) << "nothing written to " << output;
        const std::vector<LoudRun> runs = LoudRuns(w, 0.01);
        // One run each for a, b and m. A gap inside the looped sound or a tone that failed to play
        // would change the count.
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_NEAR(runs[0].median / runs[1].median, 2.0, 0.1); // volume 80 against 40
        // Half a second is 25 windows; three are allowed for the edges. The loop plays for 700 ms,
        // about 35 windows, of which 25 are required.
        EXPECT_GE(runs[0].length, 22u);                         // the half-second tone
        EXPECT_GE(runs[2].length, 25u);                         // far longer than its 0.1 s sound: it looped
        // After the stop nothing sounds.
        EXPECT_GE(w.size() - (runs[2].first + runs[2].length), 15u);
    });
}

TEST_F(SoundTest, RunsWithoutASoundCardAndHandlesEveryLimit) {
    InOwnProcess([&] {
        UseDriver("null");
        ASSERT_TRUE(sound.Init());
        ASSERT_TRUE(sound.HasDevice()) << "the null driver did not open";
        EXPECT_TRUE(sound.IsSoundEnabled());
        EXPECT_FALSE(sound.IsMusicEnabled());
        sound.SetSoundVolume(150);
        EXPECT_EQ(sound.GetSoundVolume(), 100);
        sound.SetMusicVolume(-5);
        EXPECT_EQ(sound.GetMusicVolume(), 0);
        // -1 everywhere does nothing.
        sound.Play(-1, true);
        sound.Pause(-1);
        sound.Stop(-1);
        sound.ReleaseSound(-1);
        EXPECT_EQ(sound.GetSourceState(-1), 0);
        EXPECT_EQ(sound.CreateSource(-1), -1);
        // A broken file is refused with a message naming it; a missing one quietly.
        EXPECT_EQ(sound.LoadSound(".\\Sound\\broken.wav", SoundEffect), -1);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings.back().find(".\\Sound\\broken.wav"), std::string::npos) << warnings.back();
        EXPECT_EQ(sound.LoadSound(".\\Sound\\missing.wav", SoundEffect), -1);
        // Sixteen sounds at most; releasing one frees its sources.
        int sounds[16];
        for (int& s : sounds)
            ASSERT_GE(s = sound.LoadSound(".\\Sound\\short.wav", SoundEffect), 0);
        EXPECT_EQ(sound.LoadSound(".\\Sound\\short.wav", SoundEffect), -1);
        const int source = sound.CreateSource(sounds[3]);
        sound.Play(source, false);
        EXPECT_EQ(sound.GetSourceState(source), SourcePlaying);
        sound.Play(source, false); // restarts
        sound.Pause(source);
        EXPECT_EQ(sound.GetSourceState(source), SourcePaused);
        sound.ReleaseSound(sounds[3]);
        EXPECT_EQ(sound.GetSourceState(source), SourceFree);
        sound.Play(source, false); // a released handle is ignored
        EXPECT_GE(sound.LoadSound(".\\Sound\\short.wav", SoundMusic), 0);
        // 128 sources at most.
        int made = 0;
        while (sound.CreateSource(sounds[0]) >= 0 && made < 200)
            ++made;
        EXPECT_EQ(made, 128);
        sound.Shutdown();
    });
}

TEST_F(SoundTest, WithoutAnyAudioDeviceTheGameRunsSilently) {
    InOwnProcess([&] {
        UseDriver("nosuchdriver");
        // Init succeeds even when no device opens; HasDevice is what tells the two situations
        // apart.
        ASSERT_TRUE(sound.Init());
        ASSERT_FALSE(sound.HasDevice());
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings.back().find("without sound"), std::string::npos) << warnings.back();
        // Sounds still load (and are checked) and sources keep their states, so the session runs as with sound
        // and logs no errors; only nothing is heard.
        const int effect = sound.LoadSound(".\\Sound\\tone.wav", SoundEffect);
        ASSERT_GE(effect, 0);
        const int source = sound.CreateSource(effect);
        ASSERT_GE(source, 0);
        // Looping keeps the expected state from depending on the length of the tone.
        sound.Play(source, true);
        EXPECT_EQ(sound.GetSourceState(source), SourcePlaying);
        sound.Pause(source);
        EXPECT_EQ(sound.GetSourceState(source), SourcePaused);
        sound.Stop(source);
        EXPECT_EQ(sound.GetSourceState(source), SourceStopped);
        sound.ReleaseAllSounds();
        EXPECT_EQ(sound.GetSourceState(source), SourceFree);
        sound.Shutdown();
    });
}

// Sound never reads the settings file: it starts without one, keeps the values handed on through Init as
// they stand, and gives them back whole for Options to save.
TEST_F(SoundTest, TheSettingsHandedOnAreKeptAndGivenBackWithoutAFile) {
    UseDriver("null");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_EQ(fs.Open(".\\Config.cfg", FileRead), nullptr);
    EXPECT_CALL(fakes.engine, Shutdown()).Times(0);
    ASSERT_TRUE(sound.Init());
    const SoundSettings back = sound.GetSettings();
    EXPECT_EQ(back.soundVolume, 80);
    EXPECT_EQ(back.musicVolume, 150);
    EXPECT_TRUE(back.soundOn);
    EXPECT_FALSE(back.musicOn);
    sound.SetMusicVolume(30);
    sound.SetMusicEnabled(true);
    EXPECT_EQ(sound.GetSettings().musicVolume, 30);
    EXPECT_TRUE(sound.GetSettings().musicOn);
    sound.Shutdown();
}

} // namespace
} // namespace th
