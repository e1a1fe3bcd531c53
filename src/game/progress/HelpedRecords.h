// Which records were set with help (hints, or the strategy playing by "autoplay"): the mission lists show
// them with "*". Kept in ".\Helped.txt", a file of its own beside the save file, whose format stays as it
// is: a header line, then one line a helped record, "normal NAME" or "survival NAME". The file is the
// player's, so nothing in it is trusted: a line that does not read is left out with a message, and the file
// as it was is kept aside before the next write replaces it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace th {

class IFileSystem;

inline constexpr const char* kHelpedRecordsPath = ".\\Helped.txt";
inline constexpr size_t kMaxHelpedRecordsBytes = 256 * 1024;

struct HelpedRecords {
    std::set<std::pair<int, std::string>> helped; // (GameModeNormal or GameModeSurvival, mission name)

    bool Helped(int mode, const std::string& mission) const { return helped.count({mode, mission}) > 0; }
    // A new record of the mission in the mode, set with help or not; true when that changed anything.
    bool Set(int mode, const std::string& mission, bool withHelp);
    // The mission's records are gone (its map was replaced or deleted); true when that changed anything.
    bool Forget(const std::string& mission);
};

std::string FormatHelpedRecords(const HelpedRecords& helped);
// A line that does not read is left out: true, with `error` naming the lines left out ("line 3: bad
// mission name"; empty when there are none). False with the reason, `helped` as it was, for a file that is
// not one of helped records at all (its first line) or is too large.
bool ParseHelpedRecords(std::string_view text, HelpedRecords& helped, std::string& error);

// Reads ".\Helped.txt": missing, none helped and no problem. A file with lines left out, or refused whole
// (false: none helped), is kept aside first (KeepAside) and `problem` says so in a sentence for the player.
bool LoadHelpedRecords(IFileSystem& fs, HelpedRecords& helped, std::string& problem);
// Writes it whole or not at all; false with the message in `failure` when given.
bool SaveHelpedRecords(IFileSystem& fs, const HelpedRecords& helped, std::string* failure = nullptr);

} // namespace th
