// Records shared between entities and the scene manager: an entity's scene object (the scene light is the
// renderer's, in render/ViewRecord.h).
#pragma once

#include "core/math/MathTypes.h"
#include "render/ViewRecord.h" // SceneLight

namespace th {

class Model;
class Physics;
struct SceneEntry; // the scene manager's handle for a registered object; opaque outside the scene manager

// What an entity registers with the scene manager.
struct SceneObject {
    bool visible = true;
    Model* model = nullptr;
    Physics* physics = nullptr;
};

} // namespace th
