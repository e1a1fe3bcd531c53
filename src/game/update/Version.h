// Version numbers: up to four decimal parts separated by dots, compared part by part. The program's own
// version is a marked string inside the executable file, so it can be read from the file itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace th {

// The parts of a version text; false for a malformed one (a character other than a digit or a dot, a part
// too large, or more than four parts). Empty pieces are skipped; missing parts are 0.
bool ParseVersion(std::string_view text, std::array<unsigned, 4>& parts);
// True when `server` is a well-formed version higher than the well-formed `local` one.
bool IsNewerVersion(std::string_view server, std::string_view local);

// This program's version, as the build sets it.
const char* ProgramVersion();
// The version marked inside an executable's bytes; empty when there is none.
std::string FindVersionMark(std::string_view bytes);
// The version marked inside the executable file at `path`; empty when it cannot be read or has no mark.
std::string ReadExecutableVersion(const std::string& path);

} // namespace th
