// What the render side draws a scene from and with: the camera's view record (projection parameters, pose,
// axes, matrices and viewport) and the scene light. The game's camera owns its record, the render side reads
// it every frame through the game's GetCameraView; the scene manager holds the light.
#pragma once

#include <cstdint>

#include "core/math/MathTypes.h"

namespace th {

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minDepth = 0, maxDepth = 1;
};

struct ViewRecord {
    float fieldOfView = 0; // vertical, radians
    float aspect = 1;      // width / height
    float nearPlane = 1;
    float farPlane = 1000;
    Vector3 eye;
    Vector3 target;
    Vector3 forward; // unit, eye - target: the camera looks along -forward
    Vector3 right;
    Vector3 up;
    Matrix4 view;
    Matrix4 projection;
    Viewport viewport;
};

struct SceneLight {
    bool enabled = true;
    Color color{1, 1, 1, 1};
    Vector4 direction; // xyz direction, w = 0
};

} // namespace th
