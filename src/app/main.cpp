// The entry function: read the command line, make sure there is a desktop to show the game on, enter the
// program folder, then run the engine's endless main loop.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/ProgramFolder.h"
#include "game/session/Version.h"

namespace {

constexpr const char* kUsage =
    "usage: tarnholt [--help] [--version]\n"
    "Tarnholt, a factory puzzle game. Started without options it opens its window on the desktop.\n"
    "  --help     this text\n"
    "  --version  the game's version\n"
    "It needs a desktop session (X11 or Wayland); SDL_VIDEODRIVER chooses a video driver by hand.\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Tarnholt %s\n", th::ProgramVersion());
            return 0;
        }
        std::fprintf(stderr, "tarnholt: unknown option \"%s\" (tarnholt --help lists the options)\n", argv[i]);
        return 2;
    }
    std::string reason;
    if (!th::DesktopDisplayAvailable(reason)) {
        std::fprintf(stderr, "tarnholt: %s\n", reason.c_str());
        return 1;
    }
    if (!th::EnterProgramFolder()) std::fprintf(stderr, "Cannot enter the program folder; using the current one\n");
    th::RunMainLoop();
}
