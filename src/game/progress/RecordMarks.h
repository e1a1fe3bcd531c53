// Which records were set with help (hints, or the strategy playing by "autoplay"): the mission lists mark
// them with "*". Kept in ".\Helped.txt", a file of its own beside the save file, whose format stays as it
// is: a header line, then one line a helped record, "normal NAME" or "survival NAME". The file is the
// player's, so nothing in it is trusted; a broken file gives no marks and a message.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace th {

class IFileSystem;

inline constexpr const char* kRecordMarksPath = ".\\Helped.txt";
inline constexpr size_t kMaxRecordMarksBytes = 256 * 1024;

struct RecordMarks {
    std::set<std::pair<int, std::string>> helped; // (GameModeNormal or GameModeSurvival, mission name)

    bool Helped(int mode, const std::string& mission) const { return helped.count({mode, mission}) > 0; }
    // A new record of the mission in the mode, set with help or not; true when that changed anything.
    bool Set(int mode, const std::string& mission, bool withHelp);
    // The mission's records are gone (its map was replaced or deleted); true when that changed anything.
    bool Forget(const std::string& mission);
};

std::string FormatRecordMarks(const RecordMarks& marks);
// False with a one-line reason ("line 3: bad mission name", ...) for anything but a well-formed file.
bool ParseRecordMarks(std::string_view text, RecordMarks& marks, std::string& error);

// Reads ".\Helped.txt": missing, no marks (true); refused, no marks and false with the reason.
bool LoadRecordMarks(IFileSystem& fs, RecordMarks& marks, std::string& error);
// Writes it whole or not at all.
bool SaveRecordMarks(IFileSystem& fs, const RecordMarks& marks);

} // namespace th
