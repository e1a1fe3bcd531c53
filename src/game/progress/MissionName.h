// What a mission's name may be: the one rule shared by every place a name comes from (the map folders'
// listing, the editor's and Paste's name boxes) and every file that keeps one (best runs, marks, par times).
// A name that passes it is a file name that stays in its folder, reads back from each of those files, and is
// UTF-8 text on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace th {

inline constexpr size_t kMaxMissionNameBytes = 64;

// Why `name` cannot be a mission's name, or empty when it can: 1 to kMaxMissionNameBytes bytes of UTF-8 text
// without control characters, "/", "\", "|" (the par file's separator) or "." (a map file's name ends at its
// first "."). The reasons: "it is empty", "it is longer than 64 bytes", "it is not UTF-8 text", "it holds a
// control character", "it holds a '/', '\' or '|'", "it holds a '.'".
std::string MissionNameProblem(std::string_view name);
inline bool IsMissionName(std::string_view name) { return MissionNameProblem(name).empty(); }

// A name as the player gave it, as UTF-8: the interface's text boxes hold one-byte Latin-1 characters when
// typed but UTF-8 when pasted, so text that is not UTF-8 already is read as Latin-1 and encoded.
std::string TypedMissionName(std::string_view text);

} // namespace th
