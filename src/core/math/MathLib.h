// Numeric routines shared by several subsystems: inversion, interpolation, culling tests, decimal parsers.
// All work on values in place and never allocate; single precision unless stated.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

// Below this absolute determinant a matrix counts as singular and inverts to all zeros.
inline constexpr double kSingularDeterminant = 1e-14;

// Inverse by adjugate; a singular matrix gives the zero matrix (not the identity, not the input).
Matrix4 Matrix4Inverse(const Matrix4& m);

// Product a x b (a applied first under the row-vector convention).
Matrix4 Matrix4Multiply(const Matrix4& a, const Matrix4& b);

// The point p as a row vector (w = 1) times m, divided by the resulting w; the origin when that w is 0.
Vector3 TransformPoint(const Vector3& p, const Matrix4& m);

// Rotation for q = (w, x, y, z), not normalised first.
Matrix3 QuaternionToMatrix3(const Quaternion& q);

// Spherical interpolation; t is clamped to [0, 1]; b keeps its sign even when a.b < 0.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// Component-wise a + t (b - a); t <= 0 gives a and t >= 1 gives b exactly.
Vector3 Vector3Lerp(const Vector3& a, const Vector3& b, float t);
Vector4 Vector4Lerp(const Vector4& a, const Vector4& b, float t);
Color Vector4Lerp(const Color& a, const Color& b, float t);

// Where two planes meet the ground y = 0. False (and `out` untouched) when the planes are parallel.
bool PlaneIntersectGround(const Plane& p1, const Plane& p2, GroundLine& out);

// Five normalised planes from a view x projection matrix; the depth plane keeps normalised depth >= depthX.
// The four ground edges of `out` are left as they were.
void FrustumFromMatrix(const Matrix4& viewProjection, float depthX, Frustum& out);

// Edge 0 = top/left, 1 = right/top, 2 = left/bottom, 3 = bottom/right; a parallel pair keeps its old edge.
void FrustumGroundEdges(Frustum& frustum);

enum BoxSide { kBoxInside = 0, kBoxOutside = 1, kBoxCut = 3 };

// 0: whole box on the positive side; 1: whole box on the negative side; 3: the plane cuts it.
int BoxPlaneSide(const Aabb& box, const Plane& plane);

// False as soon as one of the five planes has the box wholly on its negative side.
bool BoxInFrustum(const Frustum& frustum, const Aabb& box);

// Decimal parsers of the program's text formats: leading white space, optional sign, digits; no exponent,
// no overflow check, stop at the first character that does not fit. A null text reads as 0.
int ParseInt(const char* text);
float ParseFloat(const char* text);

} // namespace th
