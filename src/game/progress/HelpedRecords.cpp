// The records set with help (see HelpedRecords.h).
#include "game/progress/HelpedRecords.h"

#include "core/TextFields.h"
#include "fs/SafeWrite.h"
#include "game/GameTypes.h"
#include "game/progress/KeptAside.h"
#include "game/progress/MissionName.h"
#include "game/progress/Replay.h"

namespace th {

namespace {

// The first line must equal this exactly, so changing it makes files already written unreadable.
constexpr std::string_view kHeader = "tarnholt-helped 1";

} // namespace

// Returns whether the set changed: marking a mission that is already marked, or unmarking one that
// isn't, gives false.
bool HelpedRecords::Set(int mode, const std::string& mission, bool withHelp) {
    if (withHelp) return helped.insert({mode, mission}).second;
    return helped.erase({mode, mission}) > 0;
}

bool HelpedRecords::Forget(const std::string& mission) {
    // The sum makes both erasures run; a short-circuiting || would leave the survival mark
    // whenever a normal one was removed.
    const size_t removed = helped.erase({GameModeNormal, mission}) + helped.erase({GameModeSurvival, mission});
    return removed > 0;
}

std::string FormatHelpedRecords(const HelpedRecords& records) {
    std::string text = std::string(kHeader) + "\r\n";
    // A name the reader would refuse is never written: it would cost every line at the next reading.
    for (const auto& [mode, mission] : records.helped)
        if (IsMissionName(mission)) text += std::string(mode == GameModeSurvival ? "survival " : "normal ") + mission + "\r\n";
    return text;
}

// `out` is replaced only on success. A true result can still come with text in `error`, which then
// describes skipped lines.
bool ParseHelpedRecords(std::string_view text, HelpedRecords& out, std::string& error) {
    error.clear();
    if (text.size() > kMaxHelpedRecordsBytes) return error = "too large", false;
    HelpedRecords records;
    SkippedLines skipped;
    const bool read = ForEachLine(text, [&](std::string_view line, int number) {
        if (number == 1) return line == kHeader;
        if (line.empty()) return true;
        // A line that does not read is left out; the others still count.
        const size_t space = line.find(' ');
        // Splits at the first space, so "survival a b" names the mission "a b". Without a space
        // the whole line is the mode and the mission is empty.
        const std::string_view mode = line.substr(0, space);
        if (mode != "normal" && mode != "survival") return skipped.Add(number, "not normal or survival"), true;
        const std::string_view mission = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (!IsMissionName(mission)) return skipped.Add(number, "bad mission name"), true;
        // The marks form a set, so a repeated line adds nothing.
        records.helped.insert({mode == "survival" ? GameModeSurvival : GameModeNormal, std::string(mission)});
        return true;
    });
    // Empty text is tested separately because it may offer no first line for the header check to
    // refuse.
    if (!read || text.empty()) return error = "not a file of record marks", false;
    out = std::move(records);
    error = skipped.Text();
    return true;
}

bool LoadHelpedRecords(IFileSystem& fs, HelpedRecords& records, std::string& problem) {
    // Cleared first: the parser leaves its output alone on failure, so a refused file results in
    // no marks instead of the previous ones.
    records = HelpedRecords{};
    return LoadLenientFile(fs, kHelpedRecordsPath, kMaxHelpedRecordsBytes, problem,
                           [&](const std::string& text, std::string& error) { return ParseHelpedRecords(text, records, error); });
}

bool SaveHelpedRecords(IFileSystem& fs, const HelpedRecords& records, std::string* failure) {
    return SafeWriteBytes(fs, kHelpedRecordsPath, FormatHelpedRecords(records), failure);
}

} // namespace th
