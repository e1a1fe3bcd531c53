// The player's progress and best results, the save file ".\Save.save" that holds them, and the two
// mission lists built from the map folders.
#pragma once

#include <map>
#include <string>

namespace th {

class IFile;
class IFileSystem;
class List;

inline constexpr const char* kSavePath = ".\\Save.save";
// The list columns after the save file's own: the record, then the par the build worked out.
inline constexpr int kRecordColumn = 3;
inline constexpr int kParColumn = 4;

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

    // Rebuilds both lists from ".\Map" and ".\CustomMap" with the current progress and records. False when
    // the official folder cannot be listed (the lists then hold only their columns).
    bool BuildLists(IFileSystem& fs, List* normal, List* survival);

    // A normal mission won in `elapsed` seconds: true when that is a new record (progress counts an official
    // mission's first win, never past the number of official maps).
    bool RecordNormalWin(const std::string& name, bool official, int elapsed);
    // A survival game ended with `cars` cars: true when that is a new record.
    bool RecordSurvival(const std::string& name, int cars);

    int progress = 0;
    int officialCount = 0;
    std::map<std::string, MissionRecord> records;
};

// A map file's mission name: the file name without everything from its first ".".
std::string MissionName(const std::string& fileName);

} // namespace th
