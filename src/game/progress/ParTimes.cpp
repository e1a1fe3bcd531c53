// Par times (see ParTimes.h).
#include "game/progress/ParTimes.h"

#include "core/TextFields.h"
#include "game/progress/MissionName.h"

namespace th {

namespace {

// Reads and writes the table of par times, with a note, a goal and a card that a mission may also
// have. A "par" line creates a mission's entry and the other kinds of line fill it in, so they
// must come after it; FormatParTimes writes them in that order. Parsing is strict: the first bad
// line refuses the whole text and leaves the caller's table empty. The goal has its own small text
// form, read and written by a pair of functions here, and a third words it for the player.
constexpr size_t kMaxEntries = 1000;

// A line of text for a player: 1 to `most` characters, none of them a control character.
bool PrintableText(std::string_view text, size_t most) {
    if (text.empty() || text.size() > most) return false;
    // Bytes are taken as unsigned so that those of UTF-8 letters, 0x80 and up, pass and are not
    // seen as negative. The length limit counts bytes too.
    for (unsigned char c : text)
        if (c < 32 || c == 127) return false;
    return true;
}

} // namespace

bool ParseMissionGoal(std::string_view text, MissionGoal& goal) {
    // Filled apart from `goal`, which stays as it was when the text is refused.
    MissionGoal read;
    size_t pos = 0;
    const std::string_view word = NextWord(text, pos);
    if (word == "nolost") read.kind = GoalKind::NoLoss;
    else if (word == "nohints") read.kind = GoalKind::NoHints;
    else if (word == "clicks") {
        read.kind = GoalKind::Clicks;
        if (!ParseWholeNumber(NextWord(text, pos), 0, kMaxGoalClicks, read.clicks)) return false;
    } else return false;
    // Nothing may follow the goal: "clicks 20" is read, "clicks 20 now" is refused.
    if (!NextWord(text, pos).empty()) return false;
    goal = read;
    return true;
}

// The words must match those ParseMissionGoal knows. No goal gives an empty text, which that
// parser refuses, so FormatParTimes leaves such missions without a goal line.
std::string FormatMissionGoal(const MissionGoal& goal) {
    switch (goal.kind) {
    case GoalKind::Clicks:
        return "clicks " + std::to_string(goal.clicks);
    case GoalKind::NoLoss:
        return "nolost";
    case GoalKind::NoHints:
        return "nohints";
    case GoalKind::None:
        break;
    }
    return "";
}

std::string DescribeMissionGoal(const MissionGoal& goal) {
    switch (goal.kind) {
    case GoalKind::Clicks:
        // The limit of one takes the singular: "At most 1 click". MissionMarks.cpp lowers the
        // first letter to use this inside a sentence.
        return "At most " + std::to_string(goal.clicks) + (goal.clicks == 1 ? " click" : " clicks");
    case GoalKind::NoLoss:
        return "No part lost";
    case GoalKind::NoHints:
        return "No hints";
    case GoalKind::None:
        break;
    }
    return "";
}

bool ParseParTimes(std::string_view text, ParTable& table, std::string& error) {
    // Emptied before any check, so each failure below leaves an empty table and not the one from
    // before.
    table.clear();
    if (text.size() > kMaxParBytes) return error = "too large", false;
    ParTable read;
    const bool parsed = ForEachLine(text, [&](std::string_view line, int lineNumber) {
        if (line.empty() || line[0] == '#') return true;
        auto fail = [&](const char* reason) {
            error = LineError(lineNumber, reason);
            return false;
        };
        size_t pos = 0;
        ParTime par;
        const std::string_view keyword = NextWord(line, pos);
        // The lines after the par lines: "KEYWORD NAME|REST" for a mission named already.
        static constexpr struct {
            std::string_view keyword;
            const char *needs, *noPar;
        } kMore[] = {{"note", "a note needs NAME|TEXT", "a note for a mission with no par line"},
                     {"goal", "a goal needs NAME|GOAL", "a goal for a mission with no par line"},
                     {"card", "a card needs NAME|PICTURE|TEXT", "a card for a mission with no par line"}};
        // A keyword found here is dealt with fully inside the loop, which returns; one that
        // matches none falls through to the par line below.
        for (const auto& more : kMore) {
            if (keyword != more.keyword) continue;
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            // The name ends at the first bar and may hold spaces, which is why a mission name must
            // not contain "|". A note may hold further bars, since the rest of the line is taken
            // whole.
            const size_t bar = line.find('|', pos);
            if (bar == std::string_view::npos) return fail(more.needs);
            const auto entry = read.find(std::string(line.substr(pos, bar - pos)));
            if (entry == read.end()) return fail(more.noPar);
            ParTime& mission = entry->second;
            const std::string_view rest = line.substr(bar + 1);
            if (keyword == "note") {
                if (!PrintableText(rest, kMaxNoteLength)) return fail("bad note");
                // An empty note means none given yet. That works because PrintableText refuses an
                // empty one; the goal's None and the card's empty picture serve the same way.
                if (!mission.note.empty()) return fail("mission noted twice");
                mission.note = rest;
            } else if (keyword == "goal") {
                if (mission.goal.kind != GoalKind::None) return fail("mission given two goals");
                if (!ParseMissionGoal(rest, mission.goal)) return fail("bad goal");
            } else {
                // Only the first bar in the rest divides it: "Mill|A|B" gives the picture "Mill"
                // and the text "A|B".
                const size_t second = rest.find('|');
                if (second == std::string_view::npos) return fail(more.needs);
                if (!mission.card.picture.empty()) return fail("mission given two cards");
                const std::string_view picture = rest.substr(0, second), text = rest.substr(second + 1);
                if (picture.empty() || picture.size() > kMaxCardPictureLength) return fail("bad card picture");
                // ASCII letters only, so a picture name can hold no dot, slash or bar.
                for (unsigned char c : picture)
                    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return fail("bad card picture");
                if (!PrintableText(text, kMaxCardLength)) return fail("bad card text");
                mission.card = {std::string(picture), std::string(text)};
            }
            return true;
        }
        if (keyword != "par") return fail("not a par line");
        // The time runs from one second to a day, 86400 seconds. Zero is refused here, while zero
        // cars are allowed below.
        if (!ParseWholeNumber(NextWord(line, pos), 1, 24 * 3600, par.seconds)) return fail("bad time");
        if (!ParseWholeNumber(NextWord(line, pos), 0, 100000, par.cars)) return fail("bad car count");
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        // The name is what remains of the line, not the next word, so it may have spaces: "par 90
        // 12 Old Mill" gives 90 seconds, 12 cars and "Old Mill".
        const std::string_view name = line.substr(pos);
        if (!IsMissionName(name)) return fail("bad mission name");
        if (read.count(std::string(name))) return fail("mission named twice");
        if (read.size() >= kMaxEntries) return fail("too many missions");
        read.emplace(std::string(name), par);
        return true;
    });
    if (!parsed) return false;
    // Handed over only once every line has been read without an error.
    table = std::move(read);
    return true;
}

std::string FormatParTimes(const ParTable& table) {
    std::string text =
        "# The strategy's winning time (seconds) and survival cars for each official mission, made by the build.\r\n";
    // All par lines go first, since ParseParTimes refuses a note, goal or card whose mission it
    // has not met yet.
    for (const auto& [name, par] : table)
        text += "par " + std::to_string(par.seconds) + " " + std::to_string(par.cars) + " " + name + "\r\n";
    for (const auto& [name, par] : table)
        if (!par.note.empty()) text += "note " + name + "|" + par.note + "\r\n";
    for (const auto& [name, par] : table)
        if (par.goal.kind != GoalKind::None) text += "goal " + name + "|" + FormatMissionGoal(par.goal) + "\r\n";
    for (const auto& [name, par] : table)
        if (!par.card.picture.empty()) text += "card " + name + "|" + par.card.picture + "|" + par.card.text + "\r\n";
    return text;
}

} // namespace th
