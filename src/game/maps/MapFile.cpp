// Map files: bounded reading (a record never reads past the end of the file), writing, the save checks.
#include "game/maps/MapFile.h"

#include <cmath>
#include <cstdio>

#include "core/math/MathLib.h"
#include "fs/BinaryIO.h"
#include "fs/IFileSystem.h"
#include "game/objects/CNode.h"
#include "game/progress/MissionName.h"

namespace th {

// Turns map files into records and back, and holds the rules a map must meet. Reading and writing
// handle the same fields in the same order, a header first and then one record after another, and
// stop at the first failure. Positions become cells through CellIndex, which the record check uses
// for each corner of a footprint. Time limits go through TimeLimitSeconds, shared by the check on
// a header's minutes and the check on the editor's texts, so both truncate to whole seconds alike.
// A check answers with a reason in words, and an empty string means no objection where the string
// itself is returned.
std::string MissionName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

bool ListMissionNames(IFileSystem& fs, const char* folder, std::vector<std::string>& names, std::vector<std::string>* refused) {
    names.clear();
    IFileList* files = fs.ListDirectory(folder, kMapExtension);
    if (!files) return false;
    for (int i = 0; i < files->GetCount(); ++i) {
        const char* entry = files->GetEntry(i);
        if (!entry) continue;
        std::string name = MissionName(entry);
        // The name stops at the first dot, so putting the extension back shows whether the entry
        // had exactly that form: "a.b.fct" gives "a", and "a.fct" does not match.
        if (name.empty() || name + ".fct" != entry) continue;
        // A name the player's files could not keep (too long, Latin-1 bytes...) would have results that never
        // read back: such a map is not a mission until it is renamed.
        const std::string problem = MissionNameProblem(name);
        if (problem.empty()) names.push_back(std::move(name));
        else if (refused) refused->push_back(std::string(folder) + "\\" + entry + ": " + problem);
    }
    // The entries belong to the list, so it is freed only after the names have been copied out.
    fs.FreeList(files);
    return true;
}

int CellIndex(float coordinate) {
    // Positions come from map files: NaN, infinities and far-off values get an index off the grid before
    // any conversion, which would be undefined for them.
    if (!(std::fabs(coordinate) <= kMaxCoordinate)) return -1;
    // The centre of a cell maps back to its own index: 12.5 gives 400 / 25 = 16, and
    // CellCentre(16) is 12.5 again.
    return static_cast<int>(std::trunc((400.0f + coordinate - 12.5f) / 25.0f));
}

bool TimeLimitSeconds(float minutes, int& seconds) {
    // Written as a negated range test because NaN fails both comparisons and so is refused here,
    // before the conversion to int.
    if (!(minutes >= 0.0f && minutes <= kMaxReadMinutes)) return false;
    // Part seconds are dropped: 0.125 minutes is 7.5 seconds and becomes 7.
    seconds = static_cast<int>(std::trunc(minutes * 60));
    return true;
}

std::string TimeLimitProblem(float minutes) {
    char text[96];
    int seconds = 0;
    // Zero has to be refused here, since TimeLimitSeconds accepts it, and its upper bound is far
    // above the 60 minutes allowed for play.
    if (!(minutes > 0 && minutes <= kMaxTimeMinutes) || !TimeLimitSeconds(minutes, seconds)) {
        std::snprintf(text, sizeof text, "time limit of %f minutes is not within 0-60", static_cast<double>(minutes));
        return text;
    }
    if (seconds < kMinTimeLimitSeconds) {
        std::snprintf(text, sizeof text, "time limit of %d s is under %d s", seconds, kMinTimeLimitSeconds);
        return text;
    }
    return {};
}

bool IsCellIndex(int index) { return index >= 0 && index < 32; }

bool CheckMapRecord(const MapEntity& e, std::string& reason) {
    // Worked out before the kind is known to be valid; an unknown kind counts as big for a moment,
    // but the next test returns before the value is used.
    const bool big = e.kind != KindPath && e.kind != KindTurn;
    if (e.kind < KindPath || e.kind > KindAssembly) {
        reason = "kind " + std::to_string(e.kind) + " is not an entity of the game";
        return false;
    }
    if (e.size != (big ? 1 : 0)) {
        reason = big ? "a machine of one cell" : "a path or turn point bigger than a cell";
        return false;
    }
    if (e.rotation < 1 || e.rotation > 4) {
        reason = "rotation " + std::to_string(e.rotation) + " is not within 1-4";
        return false;
    }
    // A big record is tested half a cell out on both axes, so its centre alone being on the grid
    // is not enough: at x = 400 the corner at 412.5 gives index 32 and is refused.
    const float half = big ? 12.5f : 0.0f;
    for (const float dz : {-half, half})
        for (const float dx : {-half, half})
            if (!IsCellIndex(CellIndex(e.x + dx)) || !IsCellIndex(CellIndex(e.z + dz))) {
                reason = "it lies off the grid";
                return false;
            }
    return true;
}

float CellCentre(int index) { return static_cast<float>(index) * 25.0f - 387.5f; }

bool ReadMapHeader(IFile& file, MapHeader& header) {
    // Read into a local first, so a short file leaves the caller's header as it was.
    MapHeader h;
    if (!ReadFloat(file, h.timeLimitMinutes) || !ReadI32(file, h.carTarget) || !ReadI32(file, h.entityCount)) return false;
    if (h.entityCount < 0) h.entityCount = 0;
    header = h;
    return true;
}

bool ReadMapRecord(IFile& file, MapEntity& entity) {
    MapEntity e;
    if (!ReadI32(file, e.kind) || !ReadI32(file, e.size) || !ReadI32(file, e.rotation) || !ReadFloat(file, e.x) ||
        !ReadFloat(file, e.z) || !ReadString(file, e.modelPath))
        return false;
    // Only the fields stored in the file are assigned; the descriptor and the scene members of the
    // caller's record keep their values.
    entity.kind = e.kind;
    entity.size = e.size;
    entity.rotation = e.rotation;
    entity.x = e.x;
    entity.z = e.z;
    entity.modelPath = std::move(e.modelPath);
    return true;
}

bool WriteMapHeader(IFile& file, const MapHeader& h) {
    return WriteFloat(file, h.timeLimitMinutes) && WriteI32(file, h.carTarget) && WriteI32(file, h.entityCount);
}

bool WriteMapRecord(IFile& file, const MapEntity& e) {
    // This order is the file layout and must match ReadMapRecord field for field.
    return WriteI32(file, e.kind) && WriteI32(file, e.size) && WriteI32(file, e.rotation) && WriteFloat(file, e.x) &&
           WriteFloat(file, e.z) && WriteString(file, e.modelPath);
}

bool WriteMap(IFile& file, float timeLimitMinutes, int32_t carTarget, const std::vector<MapEntity>& entities) {
    bool ok = WriteMapHeader(file, MapHeader{timeLimitMinutes, carTarget, static_cast<int32_t>(entities.size())});
    // After a failed write the && skips the remaining records, so nothing is appended behind a
    // gap.
    for (const MapEntity& e : entities)
        ok = ok && WriteMapRecord(file, e);
    return ok;
}

std::string CheckMapForSave(const std::string& name, const std::string& timeText, const std::string& carText,
                            const std::vector<std::string>& existingNames) {
    if (name.empty()) return "-";
    for (const std::string& existing : existingNames)
        if (existing == name) return "A file named '" + name + "' already exists\n";
    if (timeText.empty()) return "Time is empty\n";
    if (carText.empty()) return "Car is empty\n";
    const float time = ParseFloat(timeText.c_str());
    const int car = ParseInt(carText.c_str());
    if (time <= 0.0f) return "Time <= 0.0\n";
    if (time > kMaxTimeMinutes) return "Time > 60.0\n";
    int seconds = 0;
    // Also catches NaN, which passes both comparisons above because each of them is false for it.
    // A time such as 0.1 minutes, about 6 seconds, ends here too.
    if (!TimeLimitSeconds(time, seconds) || seconds < kMinTimeLimitSeconds)
        return "Time < " + std::to_string(kMinTimeLimitSeconds) + " seconds\n";
    if (car <= 0) return "Car <= 0\n";
    if (car > kMaxCarTarget) return "Car > 100\n";
    // The name becomes NAME.fct in the custom map folder and the key of the player's results (MissionName.h).
    if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return "Invalid map name: " + name + "\n";
    // A dot would turn part of the name into the extension (or hide the file), and the map would never be listed.
    if (name.find('.') != std::string::npos) return "A map name cannot contain '.': " + name + "\n";
    if (name.size() > kMaxMissionNameBytes)
        return "A map name is at most " + std::to_string(kMaxMissionNameBytes) + " characters long (this one has " +
               std::to_string(name.size()) + ")\n";
    // Comes last so that the commoner faults get their own message first; this one covers whatever
    // else the name rule refuses.
    if (!IsMissionName(name)) return "Invalid map name: " + name + "\n";
    return {};
}

} // namespace th
