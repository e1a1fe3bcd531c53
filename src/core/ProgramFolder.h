// The program folder: the folder that holds the executable, where all data and writable files live.
#pragma once

#include <string>

namespace th {

// The folder of the running executable (from /proc/self/exe), without a trailing slash; empty on failure.
std::string ProgramFolder();

// Makes the program folder the working folder; false when it cannot be found or entered.
bool EnterProgramFolder();

} // namespace th
