// The RIFF WAVE reader: PCM samples, mono or stereo, 8 or 16 bit. It trusts nothing in the file: every chunk
// size is checked against the bytes that are there before anything is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace th {

struct WavData {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::vector<uint8_t> samples;
};

// False with the reason in `error` for a file that is not a supported PCM WAVE file.
bool ReadWav(std::span<const uint8_t> file, WavData& out, std::string& error);

} // namespace th
