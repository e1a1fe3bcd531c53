// The bounds-checked WAVE reader (see WavReader.h).
#include "sound/WavReader.h"

#include <cstring>

namespace th {
namespace {

// Assembles four little-endian bytes by shifts, so it works at any alignment and on any host byte
// order. The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
// would overflow a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

} // namespace

bool ReadWav(std::span<const uint8_t> file, WavData& out, std::string& error) {
    // Clears what an earlier call left in the struct. The samples are filled only on success, but
    // the format fields may already be set when a later check fails.
    out = WavData{};
    const size_t size = file.size();
    if (size < 12 || std::memcmp(file.data(), "RIFF", 4) != 0) return error = "not a RIFF file", false;
    if (std::memcmp(file.data() + 8, "WAVE", 4) != 0) return error = "a RIFF file but not WAVE", false;
    bool haveFormat = false;
    uint16_t tag = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = file.data() + at;
        const uint32_t length = U32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition guarantees body <= size, so the subtraction cannot wrap, whereas
        // adding an untrusted length to body could where size_t is 32 bits wide.
        if (length > size - body) return error = "a chunk runs past the end of the file", false;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return error = "the format chunk is shorter than 16 bytes", false;
            const uint8_t* f = file.data() + body;
            tag = U16(f);
            out.channels = U16(f + 2);
            // Masking the top bit keeps the int from going negative; a stored rate of 0x80000000
            // becomes 0 and is refused below.
            out.sampleRate = static_cast<int>(U32(f + 4) & 0x7FFFFFFF);
            out.bitsPerSample = U16(f + 14);
            // An extensible header names its own sample kind: the first two bytes of its sub-format.
            if (tag == kExtensible && length >= 26) tag = U16(f + 24);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return error = "the samples come before the format", false;
            if (tag != kPcm) return error = "not PCM samples (format " + std::to_string(tag) + ")", false;
            const bool supported =
                (out.channels == 1 || out.channels == 2) && (out.bitsPerSample == 8 || out.bitsPerSample == 16);
            if (!supported)
                return error = std::to_string(out.channels) + " channels of " + std::to_string(out.bitsPerSample) +
                               " bits is not mono or stereo 8 or 16 bit",
                       false;
            if (out.sampleRate <= 0) return error = "no sample rate", false;
            // Bytes per sample frame, 4 for 16 bit stereo. A data chunk of 10 bytes then keeps 8,
            // so no partial frame reaches the caller.
            const size_t frame = static_cast<size_t>(out.channels * out.bitsPerSample / 8);
            out.samples.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                               file.begin() + static_cast<std::ptrdiff_t>(body + length - length % frame));
            return true;
        }
        // Other chunks ("fact", "LIST", ...) are skipped by their size; odd sizes carry a pad byte.
        at = body + length + (length & 1);
    }
    error = haveFormat ? "no samples" : "no format chunk";
    return false;
}

} // namespace th
