// Par times: for each official mission the strategy's winning time and its number of cars in survival,
// worked out by the build with the solver, the line the mission list shows for it (what is new in it) and
// its second goal (the third mark, which the build proves the strategy earns), shipped as ".\Map\Par.txt",
// a file of its own. The reader trusts nothing in it; a broken file gives no par
// times, with a message, and the game goes on.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace th {

inline constexpr const char* kParPath = ".\\Map\\Par.txt";
inline constexpr size_t kMaxParBytes = 64 * 1024;
inline constexpr size_t kMaxNoteLength = 120;

// A mission's second goal, beside winning and beating par.
enum class GoalKind { None, Clicks, NoLoss, NoHints };
struct MissionGoal {
    GoalKind kind = GoalKind::None;
    int clicks = 0; // GoalKind::Clicks: at most this many clicks
    bool operator==(const MissionGoal&) const = default;
};
inline constexpr int kMaxGoalClicks = 10000;

// "clicks N", "nolost" or "nohints"; false for anything else.
bool ParseMissionGoal(std::string_view text, MissionGoal& goal);
std::string FormatMissionGoal(const MissionGoal& goal);
// For a player: "At most 20 clicks", "No part lost", "No hints"; "" for none.
std::string DescribeMissionGoal(const MissionGoal& goal);

// The card a mission shows once its first part is on the floor: what is new in it, with a picture of the
// thing it names (".\UIFiles\Rule" PICTURE ".tga" in the card's window).
struct RuleCardText {
    std::string picture; // letters only; empty for no card
    std::string text;
    bool operator==(const RuleCardText&) const = default;
};
inline constexpr size_t kMaxCardLength = 200;
inline constexpr size_t kMaxCardPictureLength = 24;

struct ParTime {
    int seconds = 0;   // the strategy's winning time in normal play
    int cars = 0;      // the strategy's cars in survival
    std::string note;  // the mission list's line for it; empty for none
    MissionGoal goal;  // its second goal; GoalKind::None for none
    RuleCardText card; // its card; none when the picture is empty
    bool operator==(const ParTime&) const = default;
};

using ParTable = std::map<std::string, ParTime>;

// One "par SECONDS CARS NAME" line a mission, then any "note NAME|TEXT", "goal NAME|GOAL" and
// "card NAME|PICTURE|TEXT" lines for missions already named (a goal as ParseMissionGoal reads it); blank lines and lines starting
// with "#" are skipped. False with "line N: reason" at the first bad line (the table is then left empty).
bool ParseParTimes(std::string_view text, ParTable& table, std::string& error);
std::string FormatParTimes(const ParTable& table);

} // namespace th
