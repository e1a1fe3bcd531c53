// Records shared between entities and the scene manager: an entity's scene object and the scene light.
#pragma once

#include "core/math/MathTypes.h"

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

struct SceneLight {
    bool enabled = true;
    Color color{1, 1, 1, 1};
    Vector4 direction; // xyz direction, w = 0
};

} // namespace th
