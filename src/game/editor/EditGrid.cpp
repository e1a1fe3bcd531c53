// The editor's grid (see EditGrid.h).
#include "game/editor/EditGrid.h"

#include <algorithm>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "game/objects/Grid.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"

namespace th {
namespace {

constexpr float kPi = 3.14159265f;

} // namespace

float EditGrid::AngleOf(int rotation) { return static_cast<float>(rotation - 1) * kPi / 2; }

Matrix3 EditGrid::TurnMatrix(float angle) {
    const Matrix4 r = RotationY(angle);
    return Matrix3{{r.At(0, 0), r.At(0, 1), r.At(0, 2), r.At(1, 0), r.At(1, 1), r.At(1, 2), r.At(2, 0), r.At(2, 1), r.At(2, 2)}};
}

bool EditGrid::MakeEntity(MapEntity& e) {
    e.sceneObject.visible = true;
    e.sceneObject.model = g_sceneManager->CreateModel(e.modelPath.c_str());
    if (!e.sceneObject.model) {
        g_engine->Error("Can't create model: %s\n", e.modelPath.c_str());
        return false;
    }
    e.sceneObject.physics = g_sceneManager->CreatePhysics();
    if (!e.sceneObject.physics) return false;
    e.sceneObject.physics->SetPosition({e.x, 0, e.z});
    e.sceneObject.physics->SetRotation(TurnMatrix(AngleOf(e.rotation)));
    e.sceneEntry = g_sceneManager->AddObject(&e.sceneObject);
    return e.sceneEntry != nullptr;
}

void EditGrid::ReleaseEntity(MapEntity& e) {
    if (e.sceneEntry) g_sceneManager->RemoveObject(e.sceneEntry);
    if (e.sceneObject.model) g_sceneManager->DeleteModel(e.sceneObject.model);
    if (e.sceneObject.physics) g_sceneManager->DeletePhysics(e.sceneObject.physics);
    e.sceneEntry = nullptr;
    e.sceneObject = SceneObject{};
}

const MapEntity* EditGrid::CellAt(int row, int column) const {
    if (!IsCellIndex(row) || !IsCellIndex(column)) return nullptr;
    return m_cells[static_cast<size_t>(row * kSize + column)];
}

// The cells an entity at (x, z) covers; false when one of them lies off the grid (a big entity snapped to
// the map's edge), which refuses the placement rather than reaching outside the grid.
bool EditGrid::Footprint(float x, float z, bool big, std::vector<std::pair<int, int>>& cells) const {
    cells.clear();
    const float half = big ? kHalfCell : 0;
    for (float dz : {-half, half})
        for (float dx : {-half, half}) {
            const int row = CellIndex(z + dz), column = CellIndex(x + dx);
            if (!IsCellIndex(row) || !IsCellIndex(column)) return false;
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
    MapEntity& e = m_entities.emplace_back();
    e.kind = record.kind, e.size = record.size, e.rotation = record.rotation;
    e.x = record.x, e.z = record.z;
    e.descriptor = record.descriptor, e.modelPath = record.modelPath;
    if (!MakeEntity(e)) {
        ReleaseEntity(e);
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
        removed->kind = it->kind, removed->size = it->size, removed->rotation = it->rotation;
        removed->x = it->x, removed->z = it->z;
        removed->descriptor = it->descriptor, removed->modelPath = it->modelPath;
    }
    ReleaseEntity(*it);
    m_entities.erase(it);
    Rebuild();
    return true;
}

void EditGrid::Clear() {
    for (MapEntity& e : m_entities)
        ReleaseEntity(e);
    m_entities.clear();
    m_cells.fill(nullptr);
}

} // namespace th
