// The values of the player's settings as the parts that use them take them: the renderer its video
// settings, the render configuration its quality settings, sound its volumes and switches. They are plain
// records handed on at start-up and collected again when Options saves; the file they are kept in (its path,
// keys and order) belongs to the settings reader and writer in game/progress.
#pragma once

#include <cstdint>

namespace th {

// The renderer's video settings; callers change them in place through the renderer.
struct VideoSettings {
    bool fullscreen = false;
    bool verticalSync = false;
    int32_t resolution = 1;   // index into the resolution table
    int32_t antialiasing = 0; // 0, 2, 4 or 8 samples
    float brightness = 1.0f;  // gamma exponent base, 0.6..3
};

// The render configuration's quality settings.
struct RenderSettings {
    int32_t shadow = 0;            // 0 off, 1 on
    int32_t textureResolution = 0; // 0 low, 1 mid, 2 high
    int32_t textureFilter = 0;     // 0, 1, 2 (anisotropic)
    int32_t material = 0;          // 0 low, 1 mid, 2 high
    int32_t effect = 0;            // quality level of the post-processing chain
};

// Sound's volumes (0..100 when set by Options; a file's values are taken as they stand) and switches.
struct SoundSettings {
    int soundVolume = 100;
    int musicVolume = 100;
    bool soundOn = false;
    bool musicOn = false;
};

} // namespace th
