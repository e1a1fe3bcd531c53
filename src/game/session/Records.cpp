// Save file reading and writing, the mission lists, and the record rules for normal and survival games.
#include "game/session/Records.h"

#include <algorithm>
#include <cstdio>

#include "fs/BinaryIO.h"
#include "fs/IFileSystem.h"
#include "game/session/MapFile.h"
#include "ui/Widgets.h"

namespace th {

namespace {

// Keeps each mission's best time and best car count together with the unlock progress, moves them
// to and from the save file, and shows them in the two lists. Read and Write must agree on the
// order: progress, record count, then name, time and cars for each record. BuildLists also sets
// officialCount, which RecordNormalWin uses as the limit when a first win raises progress. In a
// record, 0 means that the mission has no result of that kind yet.
constexpr const char* kMapPicture = ".\\UIFiles\\Map.tga";

struct Column {
    const char* title;
    int width;
};
constexpr Column kColumns[] = {{"Level", 40}, {"Name", 125}, {"Type", 45}, {"Record", 60}, {"Par", 50}};

void ResetList(List* list) {
    if (!list) return;
    list->ClearItems();
    list->InsertPicture(kMapPicture);
    for (const Column& c : kColumns)
        list->InsertColumn(c.title, c.width);
}

void AddRow(List* list, int row, const std::string& name, const char* type, bool disabled) {
    if (!list) return;
    char level[16];
    std::snprintf(level, sizeof level, "%d", row + 1);
    for (const char* cell : {static_cast<const char*>(level), name.c_str(), type, "", ""})
        list->InsertItem(row, cell, 0);
    if (disabled) list->SetItemDisabled(row, true);
}

// Adds every map of a folder; the number of rows added, or -1 when the folder cannot be listed.
int AddFolder(IFileSystem& fs, const char* folder, const char* type, int firstRow, int progress, List* normal,
              List* survival) {
    IFileList* files = fs.ListDirectory(folder, kMapExtension);
    if (!files) return -1;
    // Only official maps can be locked; custom rows pass false whatever the progress.
    const bool official = firstRow == 0 && std::string(type) == "Official";
    const int count = files->GetCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = MissionName(files->GetEntry(i));
        AddRow(normal, firstRow + i, name, type, official && i > progress);
        AddRow(survival, firstRow + i, name, type, official && i >= progress);
    }
    // The list came from fs and goes back to it once the names are taken; the early return above
    // has nothing to free.
    fs.FreeList(files);
    return count;
}

} // namespace

// Cuts at the first dot; without one, find gives npos and the whole name is kept. The rows show
// this name, and it is the key their records are looked up by.
std::string MissionName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

void MissionRecords::Read(IFile& file) {
    if (file.IsEOF()) return;
    int32_t savedProgress = 0, count = 0;
    if (!ReadI32(file, savedProgress)) return;
    // Progress only grows: after a save that failed, the file on disk is older than what is in memory.
    progress = std::max(progress, savedProgress);
    if (!ReadI32(file, count)) return;
    // A count of zero or less reads nothing. An entry already in memory is kept by emplace, so of
    // two records with one name the first stays, and a file that ends early keeps those read so
    // far.
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t time = 0, cars = 0;
        if (!ReadString(file, name) || !ReadI32(file, time) || !ReadI32(file, cars)) return;
        records.emplace(std::move(name), MissionRecord{time, cars});
    }
}

bool MissionRecords::Write(IFile& file) const {
    // Once one write fails, ok stops the rest from being tried.
    bool ok = WriteI32(file, progress) && WriteI32(file, static_cast<int32_t>(records.size()));
    for (const auto& [name, r] : records)
        ok = ok && WriteString(file, name) && WriteI32(file, r.bestTime) && WriteI32(file, r.bestCars);
    return ok;
}

bool MissionRecords::BuildLists(IFileSystem& fs, List* normal, List* survival) {
    ResetList(normal);
    ResetList(survival);
    const int official = AddFolder(fs, kOfficialMapFolder, "Official", 0, progress, normal, survival);
    // Returns before officialCount is touched, so a failed listing keeps the last count.
    if (official < 0) return false;
    officialCount = official;
    AddFolder(fs, kCustomMapFolder, "Custom", official, progress, normal, survival);

    char text[32];
    auto fill = [&](List* list, bool normalList) {
        if (!list) return;
        for (int row = 0; row < list->GetItemCount(); ++row) {
            // A locked row shows no record even when one is stored.
            if (list->IsItemDisabled(row)) continue;
            const char* name = list->GetItemText(row, 1);
            auto it = records.find(name ? name : "");
            if (it == records.end()) continue;
            const MissionRecord& r = it->second;
            if (normalList && r.bestTime >= 1) {
                std::snprintf(text, sizeof text, "%.2d:%.2d", r.bestTime / 60, r.bestTime % 60);
                list->SetItemText(row, kRecordColumn, text);
            } else if (!normalList && r.bestCars >= 1) {
                std::snprintf(text, sizeof text, "%.2d", r.bestCars);
                list->SetItemText(row, kRecordColumn, text);
            }
        }
        list->SetCurSel(0);
    };
    fill(normal, true);
    fill(survival, false);
    return true;
}

bool MissionRecords::RecordNormalWin(const std::string& name, bool official, int elapsed) {
    auto it = records.find(name);
    if (it == records.end()) {
        records.emplace(name, MissionRecord{elapsed, 0});
        // Only a mission without a record raises progress, so winning it again does not. Going
        // from 3 to 4 opens normal row 4 at the next rebuild.
        if (official) progress = std::min(progress + 1, officialCount);
        return true;
    }
    // An equal time is no improvement. A bestTime of 0 belongs to a mission with only a survival
    // record, and any time replaces it.
    if (it->second.bestTime != 0 && elapsed >= it->second.bestTime) return false;
    it->second.bestTime = elapsed;
    return true;
}

bool MissionRecords::RecordSurvival(const std::string& name, int cars) {
    auto it = records.find(name);
    if (it == records.end()) {
        records.emplace(name, MissionRecord{0, cars});
        return true;
    }
    // A tie keeps the old record, and progress is left alone by survival games.
    if (it->second.bestCars >= cars) return false;
    it->second.bestCars = cars;
    return true;
}

} // namespace th
