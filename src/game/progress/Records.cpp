// Save file reading and writing, and the record rules for normal and survival games.
#include "game/progress/Records.h"

#include <algorithm>

#include "fs/BinaryIO.h"
#include "fs/IFileSystem.h"

namespace th {

void MissionRecords::Read(IFile& file) {
    if (file.IsEOF()) return;
    int32_t savedProgress = 0, count = 0;
    if (!ReadI32(file, savedProgress)) return;
    // Progress only grows: after a save that failed, the file on disk is older than what is in memory. It
    // never passes the official missions once they are counted (the lists count them).
    savedProgress = std::max(savedProgress, 0);
    if (officialCount > 0) savedProgress = std::min(savedProgress, officialCount);
    progress = std::max(progress, savedProgress);
    if (!ReadI32(file, count)) return;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t time = 0, cars = 0;
        if (!ReadString(file, name) || !ReadI32(file, time) || !ReadI32(file, cars)) return;
        records.emplace(std::move(name), MissionRecord{time, cars});
    }
}

bool MissionRecords::Write(IFile& file) const {
    bool ok = WriteI32(file, progress) && WriteI32(file, static_cast<int32_t>(records.size()));
    for (const auto& [name, r] : records)
        ok = ok && WriteString(file, name) && WriteI32(file, r.bestTime) && WriteI32(file, r.bestCars);
    return ok;
}

bool MissionRecords::RecordNormalWin(const std::string& name, int officialRow, int elapsed) {
    if (officialRow >= 0 && officialRow >= progress) progress = std::max(progress, std::min(officialRow + 1, officialCount));
    auto it = records.find(name);
    if (it == records.end()) {
        records.emplace(name, MissionRecord{elapsed, 0});
        return true;
    }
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
    if (it->second.bestCars >= cars) return false;
    it->second.bestCars = cars;
    return true;
}

} // namespace th
