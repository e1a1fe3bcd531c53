// The map's placement grid and the directions of the ground plane, shared by the simulation, the camera
// and the mission loader.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

inline constexpr float kMapExtent = 800.0f; // the map spans -400..400 in x and z
inline constexpr float kCellSize = 25.0f;
inline constexpr int kGridCells = 32;

// Map directions: 1 towards -x, 2 towards +z, 3 towards +x, 4 towards -z.
enum Direction { DirNone = 0, DirMinusX = 1, DirPlusZ = 2, DirPlusX = 3, DirMinusZ = 4 };

// Rotation about y by `angle` radians, rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
Matrix4 RotationY(float angle);

} // namespace th
