// The editor's grid (see EditGrid.h).
#include "game/editor/EditGrid.h"

#include <algorithm>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "game/maps/MapScene.h"
#include "game/objects/Grid.h"
#include "scene/SceneManager.h"

namespace th {

// Keeps a table of cell pointers into the shared list of placed records. A placement works out
// which cells it would cover, checks that they are free, appends a record, puts it in the scene
// and only then marks the cells. A removal finds the record through the table, takes it out of the
// scene and the list, then builds the table anew. The list owns the records, so a table entry must
// not outlive its record.
bool EditGrid::MakeEntity(MapEntity& e) {
    const ScenePlaceFailure failure = PlaceInScene(e);
    if (failure == ScenePlaceFailure::Model) g_engine->Error("Can't create model: %s\n", e.modelPath.c_str());
    return failure == ScenePlaceFailure::None;
}

const MapEntity* EditGrid::CellAt(int row, int column) const {
    if (!IsCellIndex(row) || !IsCellIndex(column)) return nullptr;
    return m_cells[static_cast<size_t>(row * kSize + column)];
}

// The cells an entity at (x, z) covers; false when one of them lies off the grid (a big entity snapped to
// the map's edge), which refuses the placement rather than reaching outside the grid.
bool EditGrid::Footprint(float x, float z, bool big, std::vector<std::pair<int, int>>& cells) const {
    cells.clear();
    // Half a cell each way from the centre reaches a big entity's four cells: x = 0 tests -12.5
    // and 12.5, which give columns 15 and 16.
    const float half = big ? kHalfCell : 0;
    for (float dz : {-half, half})
        for (float dx : {-half, half}) {
            const int row = CellIndex(z + dz), column = CellIndex(x + dx);
            if (!IsCellIndex(row) || !IsCellIndex(column)) return false;
            // For a small entity half is 0 and the four corners are the same point, so the search
            // keeps its cell from being listed four times.
            if (std::find(cells.begin(), cells.end(), std::make_pair(row, column)) == cells.end())
                cells.emplace_back(row, column);
        }
    return true;
}

void EditGrid::Rebuild() {
    m_cells.fill(nullptr);
    std::vector<std::pair<int, int>> cells;
    for (MapEntity& e : m_entities)
        if (Footprint(e.x, e.z, e.size == 1, cells))
            for (const auto& [row, column] : cells)
                m_cells[static_cast<size_t>(row * kSize + column)] = &e;
}

bool EditGrid::Place(const MapEntity& record) {
    std::vector<std::pair<int, int>> cells;
    if (!Footprint(record.x, record.z, record.size == 1, cells)) return false;
    for (const auto& [row, column] : cells)
        if (CellAt(row, column)) return false;
    // A std::list never moves its elements, so the pointers already in m_cells stay valid, as does
    // e once its cells are marked.
    MapEntity& e = m_entities.emplace_back();
    e.kind = record.kind, e.size = record.size, e.rotation = record.rotation;
    e.x = record.x, e.z = record.z;
    e.descriptor = record.descriptor, e.modelPath = record.modelPath;
    if (!MakeEntity(e)) {
        // Making may stop halfway, so what was made is released before the record holding it goes.
        ReleaseFromScene(e);
        m_entities.pop_back();
        return false;
    }
    for (const auto& [row, column] : cells)
        m_cells[static_cast<size_t>(row * kSize + column)] = &e;
    return true;
}

// The other records stay where they are.
bool EditGrid::RemoveAt(float x, float z, MapEntity* removed) {
    const MapEntity* target = CellAt(CellIndex(z), CellIndex(x));
    if (!target) return false;
    auto it = std::find_if(m_entities.begin(), m_entities.end(), [&](const MapEntity& e) { return &e == target; });
    if (it == m_entities.end()) return false;
    if (removed) {
        *removed = MapEntity{};
        // Copied field by field so that the caller's copy gets no pointer to the scene objects
        // released below.
        removed->kind = it->kind, removed->size = it->size, removed->rotation = it->rotation;
        removed->x = it->x, removed->z = it->z;
        removed->descriptor = it->descriptor, removed->modelPath = it->modelPath;
    }
    ReleaseFromScene(*it);
    m_entities.erase(it);
    // The cells of the erased record still point at it until this runs.
    Rebuild();
    return true;
}

void EditGrid::Clear() {
    for (MapEntity& e : m_entities)
        ReleaseFromScene(e);
    m_entities.clear();
    m_cells.fill(nullptr);
}

} // namespace th
