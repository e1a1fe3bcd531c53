// What the viewer tools (thview, uiview) share: the game's resolution table by size, and a private program
// folder that links to a game folder's files but has a Config.cfg of its own, so a viewer can choose the
// screen size and quality without touching the player's settings.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/RendererCommon.h"

namespace th {

// The index of a width x height in the game's resolution table, or -1.
inline int ResolutionIndex(int width, int height) {
    for (int i = 0; i < kResolutionCount; ++i) {
        int w = 0, h = 0;
        ResolutionSize(i, w, h);
        if (w == width && h == height) return i;
    }
    return -1;
}

// A new folder under /tmp named after `tool`, linking to every entry of `root` except Config.cfg, which
// holds `config` instead. Empty when the folder cannot be made; the caller removes it when done.
inline std::string MakeViewerFolder(const std::string& root, const std::string& tool, const std::string& config) {
    std::string pattern = "/tmp/" + tool + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().filename() != "Config.cfg")
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                            std::filesystem::path(pattern) / entry.path().filename());
    std::ofstream(pattern + "/Config.cfg") << config;
    return pattern;
}

} // namespace th
