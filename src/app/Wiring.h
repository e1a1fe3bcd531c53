// The program's wiring: the one object of each subsystem and the global pointers to them (Wiring.cpp).
#pragma once

namespace th {

struct ProgramLayout;

// Tells the wired subsystems where the game lives: it becomes the current layout, the file system's user
// folder is set, and the online update may run only in a play folder (never for an installed game).
void UseProgramLayout(const ProgramLayout& layout);

} // namespace th
