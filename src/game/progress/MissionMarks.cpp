// The marks of the official missions (see MissionMarks.h).
#include "game/progress/MissionMarks.h"

#include <cstdio>

#include "core/TextFields.h"
#include "fs/SafeWrite.h"
#include "game/progress/KeptAside.h"
#include "game/progress/MissionName.h"
#include "game/progress/Replay.h"

namespace th {

namespace {

// Works out which marks a won run earns, words them for the player and keeps them as a line of
// digits for each mission. EarnMarks makes a set of Mark bits from one run, MissionMarks::Add
// merges it into what earlier runs earned, and the text functions count and describe such sets.
// Loading goes through LoadLenientFile, so one bad line costs only itself, while a wrong header
// refuses the file. The digit order in the file follows the bit order of Mark, so the two must
// change together.
constexpr std::string_view kHeader = "tarnholt-marks 1";
constexpr size_t kMaxMissions = 4096;

// Each !! turns a bit of any value into 0 or 1 so they can be added: marks 5, won and goal, count
// as 2.
int MarkCount(unsigned marks) { return !!(marks & kMarkWon) + !!(marks & kMarkPar) + !!(marks & kMarkGoal); }

// "at most 20 clicks" inside a sentence.
std::string Lower(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

} // namespace

// Minutes do not roll over into hours: 90 seconds give "01:30" and 3700 give "61:40".
std::string ClockText(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d:%.2d", seconds / 60, seconds % 60);
    return text;
}

bool GoalReached(const MissionGoal& goal, const WonRun& run) {
    switch (goal.kind) {
    case GoalKind::Clicks:
        // The limit itself still counts: 20 clicks reach a goal of 20, 21 do not.
        return run.clicks <= goal.clicks;
    case GoalKind::NoLoss:
        return run.lost == 0;
    case GoalKind::NoHints:
        return run.hints == 0;
    case GoalKind::None:
        break;
    }
    return false;
}

unsigned EarnMarks(const ParTime* par, const WonRun& run) {
    // Played by the strategy even in part, a run earns nothing at all, not even the mark for
    // winning.
    if (!par || run.autoplay) return 0;
    unsigned marks = kMarkWon;
    if (run.seconds <= par->seconds) marks |= kMarkPar;
    if (GoalReached(par->goal, run)) marks |= kMarkGoal;
    return marks;
}

std::string MarksCell(unsigned marks) { return std::to_string(MarkCount(marks)) + "/" + std::to_string(kMarkCount); }

std::string MarksLine(const ParTime& par, unsigned earnedNow, unsigned earnedBefore, const WonRun& run) {
    // A mark earned in an earlier run counts as done even when this run missed it. With the goal
    // of 20 clicks earned before, and now a win in 100 seconds against a par of 90, the line reads
    // "Marks 2 of 3: won, at most 20 clicks. Not yet: within par 01:30 (01:40 this run)."
    const unsigned all = earnedNow | earnedBefore;
    std::string done, open;
    auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
    const std::string parText = "within par " + ClockText(par.seconds);
    const std::string goalText = Lower(DescribeMissionGoal(par.goal));
    if (all & kMarkWon) add(done, "won");
    // How far this run was from a mark it did not earn; a run the strategy played earns none, so it is not
    // measured against them.
    const bool measured = !run.autoplay;
    if (all & kMarkPar) add(done, parText);
    else add(open, parText + (measured ? " (" + ClockText(run.seconds) + " this run)" : ""));
    // A mission without a goal names none in either list, though the count stays out of three. A
    // missed goal of no hints falls to the last branch and shows no figure.
    if (par.goal.kind != GoalKind::None) {
        if (all & kMarkGoal) add(done, goalText);
        else if (measured && par.goal.kind == GoalKind::Clicks)
            add(open, goalText + " (" + std::to_string(run.clicks) + " this run)");
        else if (measured && par.goal.kind == GoalKind::NoLoss)
            add(open, goalText + " (" + std::to_string(run.lost) + " lost this run)");
        else add(open, goalText);
    }
    std::string line = "Marks " + std::to_string(MarkCount(all)) + " of " + std::to_string(kMarkCount);
    if (!done.empty()) line += ": " + done;
    line += ".";
    if (!open.empty()) line += " Not yet: " + open + ".";
    if (run.autoplay) line += " The strategy played this run, so it earns no marks.";
    return line;
}

std::string MarksGoalsLine(const ParTime& par, unsigned earned) {
    std::string line = "Marks: win, par " + ClockText(par.seconds);
    if (par.goal.kind != GoalKind::None) line += ", " + Lower(DescribeMissionGoal(par.goal));
    return line + " (" + std::to_string(MarkCount(earned)) + " of " + std::to_string(kMarkCount) + " earned)";
}

unsigned MissionMarks::Of(const std::string& mission) const {
    // Looks up with find, as operator[] would need a map that can change and would add an entry
    // for each mission asked about.
    const auto it = earned.find(mission);
    return it == earned.end() ? 0 : it->second;
}

bool MissionMarks::Add(const std::string& mission, unsigned marks) {
    marks &= kAllMarks;
    // Leaves before the lookup below, which creates the entry, so a run that earned nothing does
    // not add an empty one.
    if (!marks) return false;
    unsigned& kept = earned[mission];
    const unsigned before = kept;
    kept |= marks;
    // Bits are only ever added: 5 kept and 1 earned stays 5 and gives false, 5 and 2 becomes 7 and
    // gives true.
    return kept != before;
}

std::string FormatMissionMarks(const MissionMarks& marks) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const auto& [mission, bits] : marks.earned) {
        if (!(bits & kAllMarks) || !IsMissionName(mission)) continue; // a name the reader would refuse, never
        // Adds one character for each mark, in the order ParseMissionMarks reads them: bits 5
        // become "101".
        text += bits & kMarkWon ? '1' : '0';
        text += bits & kMarkPar ? '1' : '0';
        text += bits & kMarkGoal ? '1' : '0';
        text += " " + mission + "\r\n";
    }
    return text;
}

bool ParseMissionMarks(std::string_view text, MissionMarks& out, std::string& error) {
    error.clear();
    if (text.size() > kMaxMissionMarksBytes) return error = "too large", false;
    MissionMarks marks;
    SkippedLines skipped;
    const bool read = ForEachLine(text, [&](std::string_view line, int number) {
        // False ends the reading and refuses the whole file, unlike skip below, which returns true
        // to go on with the next line.
        if (number == 1) return line == kHeader;
        if (line.empty()) return true;
        // A line that does not read is left out; the others still count.
        const auto skip = [&](const char* reason) {
            skipped.Add(number, reason);
            return true;
        };
        // Three digits, a space and at least one character of name make five. The check also keeps
        // the indexing below inside the line.
        if (line.size() < 5 || line[3] != ' ') return skip("bad marks");
        unsigned bits = 0;
        for (int i = 0; i < kMarkCount; ++i) {
            if (line[i] != '0' && line[i] != '1') return skip("bad marks");
            // Position i stands for bit i of Mark, so "101" gives 1 + 4 = 5.
            if (line[i] == '1') bits |= 1u << i;
        }
        const std::string_view mission = line.substr(4);
        if (!IsMissionName(mission)) return skip("bad mission name");
        if (marks.earned.count(std::string(mission))) return skip("mission named twice");
        if (marks.earned.size() >= kMaxMissions) return skip("too many missions");
        // A line of "000" is valid but stores nothing, in keeping with Add, so `earned` holds only
        // missions with a mark.
        if (bits) marks.earned.emplace(std::string(mission), bits);
        return true;
    });
    // The empty text is tested by itself because it has no first line that could fail the header
    // check.
    if (!read || text.empty()) return error = "not a file of mission marks", false;
    out = std::move(marks);
    error = skipped.Text();
    return true;
}

bool LoadMissionMarks(IFileSystem& fs, MissionMarks& marks, std::string& problem) {
    // Emptied first, since a missing file never reaches the parser and a refused one leaves
    // `marks` as it was.
    marks = MissionMarks{};
    return LoadLenientFile(fs, kMissionMarksPath, kMaxMissionMarksBytes, problem,
                           [&](const std::string& text, std::string& error) { return ParseMissionMarks(text, marks, error); });
}

bool SaveMissionMarks(IFileSystem& fs, const MissionMarks& marks, std::string* failure) {
    return SafeWriteBytes(fs, kMissionMarksPath, FormatMissionMarks(marks), failure);
}

} // namespace th
