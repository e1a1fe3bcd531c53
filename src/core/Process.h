// Starting another program: posix_spawn with an argument vector, never a shell, so no text handed in can
// change what runs. Used by the script functions that restart the game and open the web page.
#pragma once

#include <string>
#include <vector>

namespace th {

// Starts `program` (a path, or a name looked up in PATH when `searchPath`) with `arguments` after the program
// name, in the current working folder. The child is reaped in the background. True when it started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath);

} // namespace th
