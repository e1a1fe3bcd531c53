// Fuzzes the reader of the desktop's user-dirs.dirs (the pictures folder of the animation export): whatever
// the file holds, the folder given is absolute or none, and never longer than a path can be.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/session/export/AnimationExport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > th::kMaxUserDirsBytes) return 0;
    const std::string folder = th::UserDirsPictures(std::string_view(reinterpret_cast<const char*>(data), size), "/home/player");
    if (!folder.empty() && (folder[0] != '/' || folder.size() > 4096 + 12)) __builtin_trap();
    if (folder.find('\0') != std::string::npos) __builtin_trap();
    return 0;
}
