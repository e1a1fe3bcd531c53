// The maps room (game/maps): what a map is. The ".fct" file (here), mission codes (MissionCode), the
// editor's entity descriptors (EntityDescriptor) and the line a map builds (MissionLine). It knows the factory
// simulation, the file system and the scene's interface; nothing of the player's files or the session.
//
// Map files (".fct"): the header with the mission's goal and the entity records, the writer's checks and
// the grid convention that turns positions into cells of the 32 x 32 placement grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/SceneTypes.h"

namespace th {

class IFile;

inline constexpr const char* kOfficialMapFolder = ".\\Map";
inline constexpr const char* kCustomMapFolder = ".\\CustomMap";
inline constexpr const char* kMapExtension = "FCT";
inline constexpr float kMaxTimeMinutes = 60.0f;
inline constexpr int kMaxCarTarget = 99;

// The shortest time limit a mission may have, in whole seconds: the editor's save, the mission codes, `mapc
// check` and the mission's start all refuse a shorter one (a limit under a second would end the mission at
// once).
inline constexpr int kMinTimeLimitSeconds = 10;

// A map file's mission name: the file name without everything from its first ".".
std::string MissionName(const std::string& fileName);

class IFileSystem;
// The mission names of a map folder's files, in listing order: only files named exactly "NAME.fct", the name
// every other part of the game opens, saves and deletes (a "NAME.FCT" or "a.b.fct" would be listed and then
// fail to open on a case-sensitive disk), with a NAME that passes the mission name rule (MissionName.h). Each
// "NAME.fct" left out for its name is added to `refused` (when given) as "FILE: REASON". False when the folder
// cannot be listed.
bool ListMissionNames(IFileSystem& fs, const char* folder, std::vector<std::string>& names,
                      std::vector<std::string>* refused = nullptr);

struct MapHeader {
    float timeLimitMinutes = 0;
    int32_t carTarget = 0;
    int32_t entityCount = 0;
};

// One placed entity: what the file holds, plus what the editor and the loader attach to it.
struct MapEntity {
    int32_t kind = 0;     // 0 none, 1 path, 2 turn point ... 8 assembly
    int32_t size = 0;     // 0 one cell, 1 two by two cells
    int32_t rotation = 1; // 1-4: quarter turns; for a path also its direction
    float x = 0, z = 0;
    std::string descriptor; // the editor's descriptor file; empty for loaded maps
    std::string modelPath;
    SceneEntry* sceneEntry = nullptr;
    SceneObject sceneObject;
};

// A whole map: its header and its records.
struct MapDocument {
    MapHeader header;
    std::vector<MapEntity> entities;
};

// The grid cell index of a coordinate: truncate((400 + c - 12.5) / 25). It may lie outside 0-31; callers
// check with IsCellIndex before touching the grid.
int CellIndex(float coordinate);
// Coordinates farther out than this are off the grid whatever the rule says (and NaN is never inside).
inline constexpr float kMaxCoordinate = 1.0e6f;

// The time limit in seconds, truncate(minutes x 60), for a header's minutes. False for a value that is not
// a number or lies outside 0 to a million minutes, where the conversion would be undefined; the writer
// keeps stored values within 0-60, but files are read as they come.
inline constexpr float kMaxReadMinutes = 1.0e6f;
bool TimeLimitSeconds(float minutes, int& seconds);
// Why a header's time limit cannot be played ("" when it can): not a number or not above 0 ("not within
// 0-60"), over 60 minutes, or under kMinTimeLimitSeconds once truncated to whole seconds.
std::string TimeLimitProblem(float minutes);
bool IsCellIndex(int index);

// Whether a record's fields are those of an entity of the game: a kind from path to assembly, the size its
// kind has (one cell for paths and turn points, two by two for machines), a rotation of 1-4, and a footprint
// on the grid. False with the reason. Every reader of outside maps checks this before the record is used.
bool CheckMapRecord(const MapEntity& entity, std::string& reason);
// The centre of a cell index on its axis.
float CellCentre(int index);

// Reads the 12-byte header; false when the file is shorter. A negative entity count reads as 0.
bool ReadMapHeader(IFile& file, MapHeader& header);
// Reads one record; false (the record unchanged) when the file ends inside it.
bool ReadMapRecord(IFile& file, MapEntity& entity);
bool WriteMapHeader(IFile& file, const MapHeader& header);
bool WriteMapRecord(IFile& file, const MapEntity& entity);
// Writes the header (with the list's size as the entity count) and every record in order.
bool WriteMap(IFile& file, float timeLimitMinutes, int32_t carTarget, const std::vector<MapEntity>& entities);

// The writer's checks on the editor's texts, in their order. Empty when the map may be written; otherwise
// the message to report (with its line end), or "-" for an empty name (refused without a message).
// `existingNames` are the names the mission list already shows.
std::string CheckMapForSave(const std::string& name, const std::string& timeText, const std::string& carText,
                            const std::vector<std::string>& existingNames);

} // namespace th
