// The end of a run, decided in one place: whether it is won, whether it sets a record and keeps its run as
// the mission's best, what the par says of it and which of an official mission's marks it earns. It writes
// the player's files through the progress writers (the save file, the best run, the helped records, the
// marks) and says what the Win and Lose windows must show; the session shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/progress/MissionMarks.h"
#include "game/progress/ParTimes.h"

namespace th {

class IFileSystem;
class LossTally;
class MissionRecords;
class Notices;
struct Replay;

// The Win window's line after a best run was watched: nothing it does is the player's record.
inline constexpr const char* kReplayNoRecord = "A replay: no record is set";
// After the Win window's "New record: ..." when the save file could not be written (the notice says why).
inline constexpr const char* kRecordNotSaved = " (not saved)";
// After "New record: 01:30" when the record before it was set on an older version of the map.
inline constexpr const char* kRecordOfChangedMap = " (map changed)";

// The run that ended, as far as its outcome asks.
struct EndedRun {
    int mode = 0;             // GameModeNormal or GameModeSurvival
    std::string listName;     // the mission's name in the mode's list: its record is kept under it
    bool official = false;    // an official mission, which has a par and marks (the editor's test is none)
    int officialRow = -1;     // its row among the official missions; -1 for a custom one
    uint32_t mapChecksum = 0; // of the map file the run was played on; 0 when it could not be read
    int clock = 0, cars = 0, carTarget = 0, lost = 0;
    bool replay = false;       // a best run watched: the Win window says it sets no record
    bool keepsRecords = false; // the player's own run: it may set a record and keep its run
    bool earnsMarks = false;   // the player's own run: it may earn an official mission's marks
};

// What the Win window says of a won run.
struct WinLines {
    std::string record;        // "New record: 01:30", kReplayNoRecord, or nothing
    std::string par;           // "Par 01:30: beaten by 5 s!   2 hints", or nothing
    std::string marks;         // the marks earned and held (MarksLine), or nothing
    bool marksChanged = false; // the marks held grew: the lists show them again
};

// How a run whose time ran out ended: a survival game with a car built is won, anything else lost.
struct TimeOverResult {
    bool won = false;
    WinLines win;
    std::string lost; // why, for the Lose window (LoseSummary)
};

class RunOutcome {
public:
    // `records`: the player's records, written to ".\Save.save"; `marks`: the official missions' marks as
    // the mission lists hold them; `pars`: the par times; `notices`: where a file that cannot be written (or
    // was read only in part) is told; `recordsSaved`: the save file was written, so the lists read it again.
    RunOutcome(MissionRecords& records, MissionMarks& marks, const ParTable& pars, Notices& notices,
               std::function<void()> recordsSaved);

    // The last car of a normal game was built; `run` is the run's recording (its mission, clicks and hints),
    // which becomes the best run when it sets a record.
    WinLines NormalWon(const EndedRun& ended, Replay& run, IFileSystem& fs);
    // The clock ran out; `losses` say where parts went, for a loss.
    TimeOverResult TimeOver(const EndedRun& ended, Replay& run, const LossTally& losses, IFileSystem& fs);

    // The Win window's par line for a run of `mode` with `clock` seconds and `cars` cars against `par`
    // (null: none), and the hints it took: "Par 01:30: beaten by 5 s!   2 hints".
    static std::string ParLine(const ParTime* par, int mode, int clock, int cars, int hints);

private:
    // The record line of a run that keeps records, the record and its best run written; empty when the run
    // is no record.
    std::string RecordNormal(const EndedRun& ended, Replay& run, IFileSystem& fs);
    std::string RecordSurvival(const EndedRun& ended, Replay& run, IFileSystem& fs);
    // When the best run kept for the mission in the mode was made on another version of its map (an update
    // changed it), the record of that mode goes with it and true is returned: the run being ended sets the
    // record of the map as it is now.
    bool DropRecordOfAnotherMap(const EndedRun& ended, IFileSystem& fs);
    // A record was set: the run becomes the mission's best run, written beside the save file, and whether it
    // was helped is kept too.
    void KeepBestRun(const EndedRun& ended, Replay& run, IFileSystem& fs);
    bool SaveRecords(IFileSystem& fs);
    // The par and marks lines of a won run; the marks earned are added to ".\Marks.txt".
    void ParAndMarks(const EndedRun& ended, const Replay& run, IFileSystem& fs, WinLines& lines);

    MissionRecords& m_records;
    MissionMarks& m_marks;
    const ParTable& m_pars;
    Notices& m_notices;
    std::function<void()> m_recordsSaved;
};

} // namespace th
