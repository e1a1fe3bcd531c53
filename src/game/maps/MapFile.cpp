// Map files: bounded reading (a record never reads past the end of the file), writing, the save checks.
#include "game/maps/MapFile.h"

#include <cmath>

#include "core/math/MathLib.h"
#include "fs/BinaryIO.h"
#include "fs/IFileSystem.h"
#include "game/objects/CNode.h"

namespace th {

// Moves maps between their binary form and MapEntity records, and decides which names, positions
// and records count as valid. The header comes first and then as many records as its entityCount
// says, read one after another from the current file position; WriteMap produces the same order.
// ReadMapRecord checks only that the bytes are there, so a caller runs CheckMapRecord, which uses
// CellIndex, on a record before relying on its fields. No state is kept between calls.
std::string MissionName(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }

bool ListMissionNames(IFileSystem& fs, const char* folder, std::vector<std::string>& names) {
    names.clear();
    IFileList* files = fs.ListDirectory(folder, kMapExtension);
    if (!files) return false;
    for (int i = 0; i < files->GetCount(); ++i) {
        const char* entry = files->GetEntry(i);
        if (!entry) continue;
        std::string name = MissionName(entry);
        // "a.b.fct" is cut to "a", and "a.fct" does not equal the entry, so it is skipped.
        if (!name.empty() && name + ".fct" == entry) names.push_back(std::move(name));
    }
    fs.FreeList(files);
    return true;
}

int CellIndex(float coordinate) {
    // Positions come from map files: NaN, infinities and far-off values get an index off the grid before
    // any conversion, which would be undefined for them.
    if (!(std::fabs(coordinate) <= kMaxCoordinate)) return -1;
    // A cell's centre gives its exact index: -387.5 gives 0 / 25 = 0, -362.5 gives 1, and 412.5
    // gives 32, off the grid. Truncation goes toward zero, so values just above -412.5 give 0 as
    // well, not -1.
    return static_cast<int>(std::trunc((400.0f + coordinate - 12.5f) / 25.0f));
}

bool TimeLimitSeconds(float minutes, int& seconds) {
    // The negated range also refuses NaN, which fails both comparisons; seconds is then left
    // alone. 2.5 minutes gives 150.
    if (!(minutes >= 0.0f && minutes <= kMaxReadMinutes)) return false;
    seconds = static_cast<int>(std::trunc(minutes * 60));
    return true;
}

bool IsCellIndex(int index) { return index >= 0 && index < 32; }

// The kind is tested first because the expected size follows from it; reason is set only on
// failure.
bool CheckMapRecord(const MapEntity& e, std::string& reason) {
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
    // A machine is centred on the corner its four cells share, so points 12.5 to either side fall
    // on the centres of those cells. At x = 400 the far point is 412.5, index 32, and the record
    // is refused.
    const float half = big ? 12.5f : 0.0f;
    for (const float dz : {-half, half})
        for (const float dx : {-half, half})
            if (!IsCellIndex(CellIndex(e.x + dx)) || !IsCellIndex(CellIndex(e.z + dz))) {
                reason = "it lies off the grid";
                return false;
            }
    return true;
}

// Undoes CellIndex for a whole index: 31 gives 387.5, which maps back to 31. Results on the grid
// are multiples of 0.5, which a float holds exactly, so positions can be compared with ==.
float CellCentre(int index) { return static_cast<float>(index) * 25.0f - 387.5f; }

bool ReadMapHeader(IFile& file, MapHeader& header) {
    // Filled apart and copied last, so a short file leaves the caller's header as it was.
    MapHeader h;
    if (!ReadFloat(file, h.timeLimitMinutes) || !ReadI32(file, h.carTarget) || !ReadI32(file, h.entityCount))
        return false;
    if (h.entityCount < 0) h.entityCount = 0;
    header = h;
    return true;
}

bool ReadMapRecord(IFile& file, MapEntity& entity) {
    MapEntity e;
    if (!ReadI32(file, e.kind) || !ReadI32(file, e.size) || !ReadI32(file, e.rotation) || !ReadFloat(file, e.x) ||
        !ReadFloat(file, e.z) || !ReadString(file, e.modelPath))
        return false;
    // Copied field by field: assigning the whole struct would also reset descriptor, sceneEntry
    // and sceneObject, which the file does not hold.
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
    return WriteI32(file, e.kind) && WriteI32(file, e.size) && WriteI32(file, e.rotation) && WriteFloat(file, e.x) &&
           WriteFloat(file, e.z) && WriteString(file, e.modelPath);
}

bool WriteMap(IFile& file, float timeLimitMinutes, int32_t carTarget, const std::vector<MapEntity>& entities) {
    bool ok = WriteMapHeader(file, MapHeader{timeLimitMinutes, carTarget, static_cast<int32_t>(entities.size())});
    // After a failed write the && skips the remaining records. The header already carries the full
    // count by then, so a false result means the file is incomplete.
    for (const MapEntity& e : entities)
        ok = ok && WriteMapRecord(file, e);
    return ok;
}

// Only the first failing check is reported, so the order decides which message appears.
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
    if (car <= 0) return "Car <= 0\n";
    if (car > kMaxCarTarget) return "Car > 100\n";
    if (!IsSafeMapName(name)) return "Invalid map name: " + name + "\n";
    // The name becomes NAME.fct: a dot in it would turn part of the name into the extension (or hide the
    // file), and the map would never be listed.
    if (name.find('.') != std::string::npos) return "A map name cannot contain '.': " + name + "\n";
    return {};
}

bool IsSafeMapName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // With a signed char, bytes from 128 up would be negative, fall below 32 and refuse names with
    // non-ASCII letters.
    for (unsigned char c : name)
        if (c < 32 || c == '/' || c == '\\' || c == 127) return false;
    return true;
}

} // namespace th
