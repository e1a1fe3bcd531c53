// The entry function: enter the program folder, then run the engine's endless main loop.
// The command line is ignored.
#include <cstdio>

#include "core/CEngine.h"
#include "core/ProgramFolder.h"

int main() {
    if (!th::EnterProgramFolder()) std::fprintf(stderr, "Cannot enter the program folder; using the current one\n");
    th::RunMainLoop();
}
