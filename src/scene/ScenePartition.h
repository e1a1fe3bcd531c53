// The records of the scene manager's space partition: a cell of the terrain with the entries standing in it
// and the portals to its neighbours, a portal, a node of the partition's tree, and an entry with the cells
// it overlaps. Only the scene manager's own files include it.
#pragma once

#include <memory>
#include <vector>

#include "core/math/MathTypes.h"
#include "scene/SceneManager.h"

namespace th {

struct SceneCell {
    Aabb box;
    int tile = 0;
    std::vector<SceneEntry*> entries;
    std::vector<ScenePortal*> portals;
};

struct ScenePortal {
    bool visited = false;
    Plane plane;
    Aabb box;
    SceneCell* a = nullptr;
    SceneCell* b = nullptr;
    SceneCell* Other(const SceneCell* cell) const { return cell == a ? b : a; }
};

struct PartitionNode {
    Plane plane;
    std::unique_ptr<PartitionNode> front, back;
    SceneCell* cell = nullptr;
};

struct SceneEntry {
    bool queued = false;
    bool released = false, restored = true;
    Aabb box;
    SceneCell* cells[4] = {};
    int cellCount = 0;
    SceneObject* object = nullptr;
};

} // namespace th
