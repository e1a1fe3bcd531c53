// Sound synthesis (see Sounds.h). Effects are short, with soft attacks and peaks at about -6 dBFS; the factory's
// music is a calm 90 BPM loop in a pentatonic scale over a soft bass and light percussion, quieter than the effects.
// It is mixed into a circular buffer, so notes that ring past the end continue at the start: the loop has no
// seam.
#include "Sounds.h"

#include <algorithm>
#include <cmath>

namespace th::assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kEffectPeak = 0.5f; // about -6 dBFS
constexpr float kMusicPeak = 0.32f; // under the effects

// A small deterministic noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t m_state;
};

// One-pole filters, enough to colour noise and soften edges.
struct LowPass {
    float a, y = 0;
    explicit LowPass(float cutoff) : a(1 - std::exp(-2 * kPi * cutoff / kSoundRate)) {}
    float operator()(float x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass low;
    explicit HighPass(float cutoff) : low(cutoff) {}
    float operator()(float x) { return x - low(x); }
};

size_t Samples(float seconds) { return static_cast<size_t>(seconds * kSoundRate); }
float Time(size_t i) { return static_cast<float>(i) / kSoundRate; }

// A soft attack and an exponential decay.
float Envelope(float t, float attack, float decay) {
    if (t < 0) return 0;
    const float rise = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
    return rise * std::exp(-t / decay);
}

// Ends every effect with a short fade, so it never stops on a click.
void FadeOut(std::vector<float>& s, float seconds) {
    const size_t n = std::min(s.size(), Samples(seconds));
    for (size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// A struck metal part: a few inharmonic partials, each decaying at its own rate.
void Clank(std::vector<float>& s, float start, float base, float loudness, Noise& noise) {
    const float ratios[] = {1.0f, 2.76f, 4.41f, 5.93f};
    const float decays[] = {0.18f, 0.09f, 0.05f, 0.03f};
    HighPass hp(1500);
    for (size_t i = Samples(start); i < s.size(); ++i) {
        const float t = Time(i) - start;
        if (t > 0.6f) break;
        float v = 0;
        for (int p = 0; p < 4; ++p)
            v += std::sin(2 * kPi * base * ratios[p] * t) * Envelope(t, 0.001f, decays[p]) / (p + 1.0f);
        v += hp(noise.Next()) * Envelope(t, 0.0005f, 0.006f) * 0.6f; // the hit
        s[i] += loudness * v;
    }
}

std::vector<float> Engine() {
    // A low hum with a ratchet over it.
    std::vector<float> s(Samples(0.8f));
    Noise noise(11);
    LowPass hum(400);
    HighPass tick(2500);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Time(i);
        float saw = 0;
        for (int h = 1; h <= 6; ++h)
            saw += std::sin(2 * kPi * 55.0f * h * t) / h;
        float v = hum(saw) * 0.7f * Envelope(t, 0.04f, 10);
        const float phase = std::fmod(t, 1.0f / 14); // fourteen clicks a second
        v += tick(noise.Next()) * Envelope(phase, 0.0005f, 0.004f) * 0.8f;
        s[i] = v;
    }
    FadeOut(s, 0.08f);
    return s;
}

std::vector<float> Body() {
    // A press thump: a falling low tone with a short knock on top.
    std::vector<float> s(Samples(0.6f));
    Noise noise(23);
    LowPass knock(900);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Time(i);
        const float frequency = 45 + 75 * std::exp(-t / 0.05f);
        phase += 2 * kPi * frequency / kSoundRate;
        s[i] = std::sin(phase) * Envelope(t, 0.003f, 0.16f) + knock(noise.Next()) * Envelope(t, 0.001f, 0.02f) * 1.5f;
    }
    FadeOut(s, 0.05f);
    return s;
}

std::vector<float> Color() {
    // A spray hiss: noise between about 2 and 7 kHz that swells and fades.
    std::vector<float> s(Samples(0.9f));
    Noise noise(37);
    HighPass hp(2000);
    LowPass lp(7000);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Time(i);
        const float swell = std::min(t / 0.08f, 1.0f) * std::min((0.9f - t) / 0.25f, 1.0f);
        s[i] = lp(hp(noise.Next())) * swell * (1 + 0.15f * std::sin(2 * kPi * 7 * t));
    }
    return s;
}

std::vector<float> Assembly() {
    // Two clanks and a click.
    std::vector<float> s(Samples(0.85f), 0);
    Noise noise(41);
    Clank(s, 0.0f, 420, 1.0f, noise);
    Clank(s, 0.22f, 380, 0.85f, noise);
    HighPass hp(3000);
    for (size_t i = Samples(0.5f); i < s.size(); ++i) {
        const float t = Time(i) - 0.5f;
        s[i] += (hp(noise.Next()) * 0.7f + std::sin(2 * kPi * 2600 * t) * 0.5f) * Envelope(t, 0.0005f, 0.008f);
    }
    FadeOut(s, 0.05f);
    return s;
}

// A bell-like note: a fundamental and a few bright partials.
void Chime(std::vector<float>& s, float start, float frequency, float loudness) {
    const float ratios[] = {1.0f, 2.0f, 3.0f, 4.2f};
    const float gains[] = {1.0f, 0.45f, 0.2f, 0.12f};
    for (size_t i = Samples(start); i < s.size(); ++i) {
        const float t = Time(i) - start;
        float v = 0;
        for (int p = 0; p < 4; ++p)
            v += gains[p] * std::sin(2 * kPi * frequency * ratios[p] * t) * Envelope(t, 0.004f, 0.5f / (p + 1));
        s[i] += loudness * v;
    }
}

std::vector<float> End() {
    // A bright two-note chime, a fourth apart, rising.
    std::vector<float> s(Samples(0.95f), 0);
    Chime(s, 0.0f, 987.77f, 0.8f);  // B5
    Chime(s, 0.18f, 1318.5f, 1.0f); // E6
    FadeOut(s, 0.1f);
    return s;
}

std::vector<float> Tick() {
    // The clock's last seconds: a dry wooden tick, low enough to sit under the machines.
    std::vector<float> s(Samples(0.09f), 0);
    Noise noise(71);
    LowPass lp(3000);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Time(i);
        s[i] = (0.8f * std::sin(2 * kPi * 880 * t) + 0.5f * std::sin(2 * kPi * 1320 * t)) * Envelope(t, 0.0008f, 0.018f) +
               lp(noise.Next()) * Envelope(t, 0.0005f, 0.008f);
    }
    FadeOut(s, 0.02f);
    return s;
}

std::vector<float> Win() {
    // The order is built: a rising major arpeggio of chimes, the last one ringing.
    std::vector<float> s(Samples(1.8f), 0);
    Chime(s, 0.0f, 523.25f, 0.7f);   // C5
    Chime(s, 0.12f, 659.26f, 0.75f); // E5
    Chime(s, 0.24f, 783.99f, 0.8f);  // G5
    Chime(s, 0.38f, 1046.5f, 1.0f);  // C6
    FadeOut(s, 0.3f);
    return s;
}

std::vector<float> Lose() {
    // Time is up: two soft falling tones, a minor third, round and low, never harsh.
    std::vector<float> s(Samples(1.5f), 0);
    for (const auto& [start, f] : {std::pair{0.0f, 392.0f}, std::pair{0.32f, 329.63f}}) // G4, E4
        for (size_t i = Samples(start); i < s.size(); ++i) {
            const float t = Time(i) - start;
            const float p = 2 * kPi * f * t;
            s[i] += (std::sin(p) + 0.3f * std::sin(2 * p) + 0.1f * std::sin(3 * p)) * Envelope(t, 0.02f, 0.45f);
        }
    FadeOut(s, 0.3f);
    return s;
}

std::vector<float> Click() {
    // A short tick for buttons.
    std::vector<float> s(Samples(0.045f));
    Noise noise(53);
    HighPass hp(1800);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = Time(i);
        s[i] = (std::sin(2 * kPi * 1900 * t) * 0.8f + hp(noise.Next()) * 0.4f) * Envelope(t, 0.0008f, 0.006f);
    }
    FadeOut(s, 0.01f);
    return s;
}

// --- The music loop ----------------------------------------------------------------------------------------

constexpr float kBeat = 60.0f / 90; // 90 beats a minute
constexpr int kBars = 24;           // 96 beats: 64 seconds
constexpr int kBeatsPerBar = 4;

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12); }

// Adds a sound into the circular loop buffer at `start` seconds; what rings past the end wraps round. The
// last 30 ms fade out, so a voice cut at its length never clicks.
template <class Voice>
void Place(std::vector<float>& loop, float start, float length, Voice&& voice) {
    const size_t first = Samples(start), count = Samples(length);
    for (size_t k = 0; k < count; ++k) {
        const float t = Time(k);
        loop[(first + k) % loop.size()] += voice(t) * std::min(1.0f, (length - t) / 0.03f);
    }
}

std::vector<float> Music() {
    std::vector<float> loop(Samples(kBars * kBeatsPerBar * kBeat), 0);
    // Chords (roots) of the four-bar progression, and the major pentatonic scale of C.
    const int roots[4] = {36, 33, 41, 43}; // C2, A1, F2, G2
    const int scale[5] = {0, 2, 4, 7, 9};
    Noise noise(97);
    // The bass: a soft round tone on beats one and three, a fifth on three.
    for (int bar = 0; bar < kBars; ++bar) {
        const int root = roots[bar % 4];
        for (int beat : {0, 2}) {
            const float f = Midi(beat == 0 ? root : root + 7);
            Place(loop, (bar * kBeatsPerBar + beat) * kBeat, 2 * kBeat, [f](float t) {
                return 0.55f * (std::sin(2 * kPi * f * t) + 0.25f * std::sin(4 * kPi * f * t)) * Envelope(t, 0.02f, 0.6f);
            });
        }
    }
    // Light percussion: a soft kick on one, brushed ticks on the off-beats.
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        if (beat % kBeatsPerBar == 0)
            Place(loop, beat * kBeat, 0.25f, [](float t) {
                return 0.45f * std::sin(2 * kPi * (50 + 60 * std::exp(-t / 0.03f)) * t) * Envelope(t, 0.002f, 0.08f);
            });
        std::vector<float> tick(Samples(0.06f));
        HighPass hp(6000);
        for (size_t i = 0; i < tick.size(); ++i)
            tick[i] = hp(noise.Next()) * Envelope(Time(i), 0.001f, 0.012f);
        const float gain = beat % 2 ? 0.16f : 0.1f;
        Place(loop, (beat + 0.5f) * kBeat, 0.06f, [&tick, gain](float t) {
            const size_t i = std::min(Samples(t), tick.size() - 1);
            return gain * tick[i];
        });
    }
    // The melody: eighth notes in the pentatonic scale, mostly stepwise, phrased in two-bar halves with rests
    // at their ends; the second half of each four-bar phrase answers the first.
    int degree = 7; // scale steps above C4's octave start
    for (int bar = 0; bar < kBars; ++bar) {
        for (int eighth = 0; eighth < 8; ++eighth) {
            const bool phraseEnd = (bar % 2 == 1) && eighth >= 6;
            const bool rest = phraseEnd || noise.Next() > 0.55f;
            const float r = noise.Next();
            if (rest) continue;
            degree += r < -0.45f ? -2 : r < -0.05f ? -1 : r < 0.35f ? 1 : r < 0.6f ? 0 : 2;
            degree = std::clamp(degree, 3, 12);
            if (eighth == 0 && bar % 4 == 0) degree = 5 + 5 * ((bar / 4) % 2); // land on C or an octave above
            const int note = 60 + 12 * (degree / 5) + scale[degree % 5] - 12;
            const float f = Midi(note);
            const float length = (eighth % 2 == 0 ? 2.0f : 1.2f) * kBeat;
            Place(loop, (bar * kBeatsPerBar + eighth * 0.5f) * kBeat, length, [f](float t) {
                // A soft plucked tone: a triangle-like blend with a gentle vibrato.
                const float vib = 1 + 0.003f * std::sin(2 * kPi * 5 * t);
                const float p = 2 * kPi * f * vib * t;
                return 0.5f * (std::sin(p) + 0.2f * std::sin(3 * p) / 3 + 0.1f * std::sin(2 * p)) * Envelope(t, 0.012f, 0.45f);
            });
        }
    }
    return loop;
}

// The menus' loop: slower and calmer than the factory's, soft pads under a few bell notes, no drums. Eight
// bars at 60 beats a minute: 32 seconds, seamless like the other.
std::vector<float> MenuMusic() {
    constexpr float beat = 1.0f;
    constexpr int bars = 8;
    std::vector<float> loop(Samples(bars * kBeatsPerBar * beat), 0);
    // Am, F, C, G: each chord a bar, held as a pad of three tones with slow swells.
    const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < bars; ++bar)
        for (int note : chords[bar % 4]) {
            const float f = Midi(note);
            Place(loop, bar * kBeatsPerBar * beat, (kBeatsPerBar + 1) * beat, [f](float t) {
                const float swell = std::min(t / 0.9f, 1.0f) * std::exp(-t / 3.5f);
                const float p = 2 * kPi * f * t;
                return 0.22f * swell * (std::sin(p) + 0.3f * std::sin(2 * p * 1.002f) + 0.15f * std::sin(3 * p));
            });
        }
    // A bell on the first and third beat of some bars, from the chord, an octave up.
    Noise noise(131);
    for (int bar = 0; bar < bars; ++bar)
        for (int beatIndex : {0, 2}) {
            if (noise.Next() < -0.2f) continue;
            const int pick = static_cast<int>((noise.Next() + 1) * 1.5f) % 3;
            const float f = Midi(chords[bar % 4][pick] + 12);
            Place(loop, (bar * kBeatsPerBar + beatIndex) * beat, 2.5f, [f](float t) {
                float v = 0;
                const float ratios[] = {1.0f, 2.0f, 3.0f};
                const float gains[] = {1.0f, 0.35f, 0.12f};
                for (int p = 0; p < 3; ++p)
                    v += gains[p] * std::sin(2 * kPi * f * ratios[p] * t) * Envelope(t, 0.006f, 0.9f / (p + 1));
                return 0.3f * v;
            });
        }
    return loop;
}

} // namespace

std::vector<int16_t> Normalise(const std::vector<float>& samples, float peak) {
    float loudest = 0;
    for (float v : samples)
        loudest = std::max(loudest, std::fabs(v));
    const float scale = loudest > 0 ? peak / loudest : 0;
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i] * scale, -1.0f, 1.0f) * 32767));
    return out;
}

std::string EncodeWav(const std::vector<int16_t>& samples) {
    auto u32 = [](uint32_t v) {
        return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF" + u32(36 + bytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(kSoundRate) +
                      u32(kSoundRate * 2) + u16(2) + u16(16) + "data" + u32(bytes);
    for (int16_t s : samples)
        out += u16(static_cast<uint16_t>(s));
    return out;
}

std::vector<std::pair<std::string, std::string>> SoundFiles() {
    return {
        {"Engine.wav", EncodeWav(Normalise(Engine(), kEffectPeak))},
        {"Body.wav", EncodeWav(Normalise(Body(), kEffectPeak))},
        {"Color.wav", EncodeWav(Normalise(Color(), kEffectPeak))},
        {"Assembly.wav", EncodeWav(Normalise(Assembly(), kEffectPeak))},
        {"End.wav", EncodeWav(Normalise(End(), kEffectPeak))},
        {"Click.wav", EncodeWav(Normalise(Click(), kEffectPeak))},
        {"BGM.wav", EncodeWav(Normalise(Music(), kMusicPeak))},
        {"Tick.wav", EncodeWav(Normalise(Tick(), kEffectPeak))},
        {"Win.wav", EncodeWav(Normalise(Win(), kEffectPeak))},
        {"Lose.wav", EncodeWav(Normalise(Lose(), kEffectPeak))},
        {"Menu.wav", EncodeWav(Normalise(MenuMusic(), kMusicPeak))},
    };
}

} // namespace th::assetgen
