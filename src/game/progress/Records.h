// The progress room (game/progress): the player's files. Records and Save.save (here), its backups
// (SaveBackups), par times (ParTimes), best runs (Replay), the settings files (Settings) and keys
// (KeyBindings). It knows the file system only: no interface, no session, no maps.
//
// The player's progress and best results, and the save file ".\Save.save" that holds them.
#pragma once

#include <map>
#include <string>

namespace th {

class IFile;

inline constexpr const char* kSavePath = ".\\Save.save";

struct MissionRecord {
    int bestTime = 0; // seconds of the fastest normal win; 0 = none
    int bestCars = 0; // most cars of a survival game; 0 = none
};

class MissionRecords {
public:
    // Reads the save file into progress and records; a name already known keeps its record. The file is
    // trusted when read, so counts and strings that run past its end stop the reading there.
    void Read(IFile& file);
    bool Write(IFile& file) const;

    // A normal mission won in `elapsed` seconds: true when that is a new record. `officialRow` is the
    // mission's row among the official ones (-1 for a custom mission): winning the row that progress has
    // reached unlocks the next one (never past the number of official maps), whatever the records say, since
    // a record of the same name may come from elsewhere (an older version of the map, a survival game).
    bool RecordNormalWin(const std::string& name, int officialRow, int elapsed);
    // A survival game ended with `cars` cars: true when that is a new record.
    bool RecordSurvival(const std::string& name, int cars);

    int progress = 0;
    int officialCount = 0; // the official maps listed, which progress never passes
    std::map<std::string, MissionRecord> records;
};

} // namespace th
