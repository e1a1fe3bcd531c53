// Fuzzes the settings reader (".\Config.cfg", the player's to edit) through the file system, as the start-up
// reads it: any bytes are read to the end without reading past a line, and the same bytes give the same values.
#include <cstdint>
#include <cstring>
#include <vector>

#include "MemoryFileSystem.h"
#include "game/progress/Settings.h"

namespace {

bool Same(const th::ConfigValues& a, const th::ConfigValues& b) {
    const auto& v = a.video;
    const auto& w = b.video;
    return v.fullscreen == w.fullscreen && v.verticalSync == w.verticalSync && v.resolution == w.resolution &&
           v.antialiasing == w.antialiasing && std::memcmp(&v.brightness, &w.brightness, sizeof v.brightness) == 0 &&
           a.audio.soundVolume == b.audio.soundVolume && a.audio.musicVolume == b.audio.musicVolume &&
           a.audio.soundOn == b.audio.soundOn && a.audio.musicOn == b.audio.musicOn && a.quality.shadow == b.quality.shadow &&
           a.quality.textureResolution == b.quality.textureResolution && a.quality.textureFilter == b.quality.textureFilter &&
           a.quality.material == b.quality.material && a.quality.effect == b.quality.effect;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::MemoryFileSystem fs;
    fs.files[th::kConfigPath] = std::vector<uint8_t>(data, data + size);
    th::ConfigValues once, twice;
    if (!th::ReadConfigFile(fs, once) || !th::ReadConfigFile(fs, twice)) __builtin_trap();
    if (once.quality.shadow != 0 && once.quality.shadow != 1) __builtin_trap();
    if (!Same(once, twice)) __builtin_trap();
    return 0;
}
