// Par times: for each official mission the strategy's winning time and its number of cars in survival,
// worked out by the build with the solver, and the line the mission list shows for it (what is new in it),
// shipped as ".\Map\Par.txt", a file of its own. The reader trusts nothing in it; a broken file gives no par
// times, with a message, and the game goes on.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace th {

inline constexpr const char* kParPath = ".\\Map\\Par.txt";
inline constexpr size_t kMaxParBytes = 64 * 1024;
inline constexpr size_t kMaxNoteLength = 120;

struct ParTime {
    int seconds = 0; // the strategy's winning time in normal play
    int cars = 0;    // the strategy's cars in survival
    std::string note; // the mission list's line for it; empty for none
    bool operator==(const ParTime&) const = default;
};

using ParTable = std::map<std::string, ParTime>;

// One "par SECONDS CARS NAME" line a mission, then any "note NAME|TEXT" lines for missions already named;
// blank lines and lines starting with "#" are skipped. False with "line N: reason" at the first bad line (the
// table is then left empty).
bool ParseParTimes(std::string_view text, ParTable& table, std::string& error);
std::string FormatParTimes(const ParTable& table);

} // namespace th
