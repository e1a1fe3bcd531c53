// Value types shared by every subsystem: vectors, colours, matrices, quaternions, planes, boxes, frustum.
// Plain structures without behaviour; the routines that work on them live in MathLib.h.
#pragma once

namespace th {

struct Vector2 {
    float x = 0, y = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Same layout as Vector4; each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

// Row-major, points are row vectors (p x M), translation in elements 12, 13, 14; A x B applies A first.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int col) { return m[4 * row + col]; }
    float At(int row, int col) const { return m[4 * row + col]; }
};

// 3 x 3 rotation, row-major, as used for physics bodies and quaternion conversion.
struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// Stored scalar first.
struct Quaternion {
    float w = 1, x = 0, y = 0, z = 0;
};

// A point p is on the positive (inner) side when a*x + b*y + c*z + d >= 0.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

struct Aabb {
    float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
};

// A line on the ground plane: a point with y = 0 and a direction.
struct GroundLine {
    Vector3 point;
    Vector3 direction;
};

enum FrustumPlane { kFrustumLeft = 0, kFrustumRight, kFrustumTop, kFrustumBottom, kFrustumDepth, kFrustumPlaneCount };

struct Frustum {
    GroundLine edges[4];
    Plane planes[kFrustumPlaneCount];
};

// Fixed colours, read-only after static construction.
namespace colors {
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kGrey{0.7f, 0.7f, 0.7f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kYellow{1, 1, 0, 1};
inline constexpr Color kCyan{0, 1, 1, 1};
inline constexpr Color kMagenta{1, 0, 1, 1};
} // namespace colors

} // namespace th
