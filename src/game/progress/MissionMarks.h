// The three marks of an official mission: won, within par, and its second goal (see ParTimes.h). Earned
// marks add up over runs and are kept in ".\Marks.txt", a file of its own beside the save file: a header
// line, then one line a mission, "WPG NAME", each of W, P and G "1" when earned and "0" when not. The file is
// the player's, so nothing in it is trusted: a line that does not read is left out with a message, and the
// file as it was is kept aside before the next write replaces it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "game/progress/ParTimes.h"

namespace th {

class IFileSystem;

inline constexpr const char* kMissionMarksPath = ".\\Marks.txt";
inline constexpr size_t kMaxMissionMarksBytes = 256 * 1024;
inline constexpr int kMarkCount = 3;

enum Mark : unsigned { kMarkWon = 1, kMarkPar = 2, kMarkGoal = 4, kAllMarks = 7 };

// What a won run did, as far as the marks ask.
struct WonRun {
    int seconds = 0;       // the clock at the win
    int clicks = 0;        // turn points clicked
    int lost = 0;          // parts lost
    int hints = 0;         // hints asked for
    bool autoplay = false; // the strategy played some of it
};

// A time in seconds as the lists, the Win window and the animations show it: "01:30".
std::string ClockText(int seconds);
// The marks a won run earns against the mission's par (null: a mission without one earns none). A run the
// strategy played earns none.
unsigned EarnMarks(const ParTime* par, const WonRun& run);
// Whether the run reached the goal; a mission with no goal has none to reach.
bool GoalReached(const MissionGoal& goal, const WonRun& run);
// The mission list's cell: "2/3".
std::string MarksCell(unsigned marks);
// The Win window's line, for the marks this run earned and those earned before: "Marks 2 of 3: won, within
// par 01:30. Not yet: at most 20 clicks (24 this run)."
std::string MarksLine(const ParTime& par, unsigned earnedNow, unsigned earnedBefore, const WonRun& run);
// The mission list's line of what the marks ask: "Marks: win, par 01:30, at most 20 clicks (2 of 3 earned)".
std::string MarksGoalsLine(const ParTime& par, unsigned earned);

struct MissionMarks {
    std::map<std::string, unsigned> earned; // mission name -> Mark bits

    unsigned Of(const std::string& mission) const;
    // Adds what a run earned; true when that changed anything.
    bool Add(const std::string& mission, unsigned marks);
};

std::string FormatMissionMarks(const MissionMarks& marks);
// A line that does not read is left out: true, with `error` naming the lines left out ("line 3: bad
// marks"; empty when there are none). False with the reason, `marks` as they were, for a file that is not
// one of mission marks at all (its first line) or is too large.
bool ParseMissionMarks(std::string_view text, MissionMarks& marks, std::string& error);

// Reads ".\Marks.txt": missing, no marks and no problem. A file with lines left out, or refused whole (false:
// no marks), is kept aside first (KeepAside) and `problem` says so in a sentence for the player.
bool LoadMissionMarks(IFileSystem& fs, MissionMarks& marks, std::string& problem);
// Writes it whole or not at all; false with the message in `failure` when given.
bool SaveMissionMarks(IFileSystem& fs, const MissionMarks& marks, std::string* failure = nullptr);

} // namespace th
