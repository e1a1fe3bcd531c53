// The entities placed in the editor on its 32 x 32 grid of 25-unit cells: the edited run's entity list, each
// record with its model and body in the scene, and which record covers each cell (a big entity four, a small
// one one). A placement on a covered cell or off the grid is refused.
#pragma once

#include <array>
#include <list>
#include <utility>
#include <vector>

#include "core/math/MathTypes.h"
#include "game/maps/MapFile.h"

namespace th {

class EditGrid {
public:
    static constexpr int kSize = 32;
    static constexpr float kCell = 25;
    static constexpr float kHalfCell = 12.5f;

    explicit EditGrid(std::list<MapEntity>& entities) : m_entities(entities) {}

    // The record's model and body in the scene at its place and rotation; false (with "Can't create model"
    // for a model) when one cannot be made. ReleaseFromScene (game/maps/MapScene.h) takes them out.
    static bool MakeEntity(MapEntity& record);

    // The record covering a cell, or null (also for a cell off the grid).
    const MapEntity* CellAt(int row, int column) const;
    // A record placed on free cells: appended to the list with its own scene object.
    bool Place(const MapEntity& record);
    // Takes the entity covering the cell of (x, z) out of the list, its record as it was in `removed` if
    // given; false when the cell is free.
    bool RemoveAt(float x, float z, MapEntity* removed);
    // Every entity out of the scene and the list; the grid empty.
    void Clear();

private:
    bool Footprint(float x, float z, bool big, std::vector<std::pair<int, int>>& cells) const;
    void Rebuild();

    std::list<MapEntity>& m_entities;
    std::array<MapEntity*, kSize * kSize> m_cells{};
};

} // namespace th
