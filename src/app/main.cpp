// The entry function: read the command line, make sure there is a desktop to show the game on, find where
// the data and the player's files live and enter the data folder, then run the engine's endless main loop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Wiring.h"

#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/ProgramFolder.h"
#include "game/update/Version.h"

#ifndef TH_SHARED_DATA_FROM_PROGRAM
#define TH_SHARED_DATA_FROM_PROGRAM ""
#endif

namespace {

constexpr const char* kUsage = "usage: tarnholt [--help] [--version]\n"
                               "Tarnholt, a factory puzzle game. Started without options it opens its window on the desktop.\n"
                               "  --help     this text\n"
                               "  --version  the game's version\n"
                               "It needs a desktop session (X11 or Wayland); SDL_VIDEODRIVER chooses a video driver by hand.\n"
                               "An installed game keeps settings, saves, custom maps and screenshots in $XDG_DATA_HOME/tarnholt\n"
                               "(~/.local/share/tarnholt); a play folder keeps them beside the program.\n";

} // namespace

int main(int argc, char** argv) {
    // Every path through the body returns, so only the first argument counts: "--version --help"
    // prints the version and exits with 0, while an unknown option in first place exits with 2.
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
    // Comes after the options, so --help and --version answer without a desktop too.
    if (!th::DesktopDisplayAvailable(reason)) {
        std::fprintf(stderr, "tarnholt: %s\n", reason.c_str());
        return 1;
    }
    const std::string program = th::ProgramFolder();
    // With no program folder there is no layout to work out: the working folder stays as it is and
    // UseProgramLayout is not called.
    if (program.empty()) {
        std::fprintf(stderr, "Cannot find the program folder; using the current one\n");
    } else {
        const th::ProgramLayout layout =
            th::FindProgramLayout(program, TH_SHARED_DATA_FROM_PROGRAM, th::IsWritableFolder(program),
                                  std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (const std::string problem = th::UserFolderProblem(layout); !problem.empty()) {
            std::fprintf(stderr, "tarnholt: %s\n", problem.c_str());
            return 1;
        }
        // The wired file system is rooted at ".", so this decides where its ".\" paths lead and
        // has to happen before the engine's start-up mounts it. A failure is only reported; the
        // layout is still handed on.
        if (chdir(layout.dataFolder.c_str()) != 0)
            std::fprintf(stderr, "Cannot enter the data folder %s; using the current one\n", layout.dataFolder.c_str());
        th::UseProgramLayout(layout);
    }
    // The loop inside has no way out, so nothing placed after this call would run. The layout must
    // be set by now, because start-up reads the settings file first thing after mounting.
    th::RunMainLoop();
}
