// Fuzzes the WAVE reader: the input is the file's bytes.
#include <cstdint>
#include <string>

#include "sound/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::WavData wav;
    std::string error;
    if (th::ReadWav({data, size}, wav, error)) {
        // What a good file hands on must lie inside it and hold whole frames.
        if (wav.samples.size() > size) __builtin_trap();
        if (wav.samples.size() % static_cast<size_t>(wav.channels * wav.bitsPerSample / 8) != 0) __builtin_trap();
    }
    return 0;
}
