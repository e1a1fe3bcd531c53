// Numeric routines of the math library: inversion, quaternions, lerp, plane/box/frustum tests, parsers.
// Builds on MathTypes.h only.
#include "core/math/MathLib.h"

#include <cctype>
#include <cmath>

namespace th {

namespace {

// Determinant of the 3 x 3 minor of m that leaves out row r and column c.
double Minor(const Matrix4& m, int r, int c) {
    // The kept indices stay in ascending order, which the cofactor signs rely on: leaving out row
    // 1 gives rows 0, 2, 3.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c) cols[k++] = i;
    auto e = [&](int i, int j) { return static_cast<double>(m.At(rows[i], cols[j])); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

float Dot(const Quaternion& a, const Quaternion& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }

// Scaling d along with the normal keeps the plane where it is and makes a*x + b*y + c*z + d a true
// distance. A zero normal is returned unchanged.
Plane Normalised(Plane p) {
    const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len > 0) {
        p.a /= len;
        p.b /= len;
        p.c /= len;
        p.d /= len;
    }
    return p;
}

// With points as row vectors, column j dotted with (x, y, z, 1) is the j-th clip coordinate, so it
// can be handled as a plane.
Plane Column(const Matrix4& m, int j) { return {m.At(0, j), m.At(1, j), m.At(2, j), m.At(3, j)}; }

Plane Combine(const Plane& p, float k, const Plane& q) { return {p.a + k * q.a, p.b + k * q.b, p.c + k * q.c, p.d + k * q.d}; }

// The cast matters: isspace is undefined for negative values other than EOF, which a signed char
// can hold.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

Matrix4 Matrix4Inverse(const Matrix4& m) {
    double cofactor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            cofactor[4 * r + c] = (((r + c) & 1) ? -1.0 : 1.0) * Minor(m, r, c);
    // Expanding along row 0 reuses the cofactors already computed.
    double det = 0;
    for (int c = 0; c < 4; ++c)
        det += m.At(0, c) * cofactor[c];

    Matrix4 result;
    // A near-singular matrix yields all zeros rather than an error, so a caller that must know has
    // to check the result.
    if (std::fabs(det) < kSingularDeterminant) {
        for (float& e : result.m)
            e = 0;
        return result;
    }
    const double inv = 1.0 / det;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.At(r, c) = static_cast<float>(cofactor[4 * c + r] * inv); // adjugate = transposed cofactors
    return result;
}

// As points are row vectors, the product applies a first and then b.
Matrix4 Matrix4Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.At(r, k) * b.At(k, c);
            out.At(r, c) = sum;
        }
    return out;
}

Vector3 TransformPoint(const Vector3& p, const Matrix4& m) {
    const float w = p.x * m.At(0, 3) + p.y * m.At(1, 3) + p.z * m.At(2, 3) + m.At(3, 3);
    // A point with w of 0 has no finite image; a default vector comes back instead of a division
    // by zero.
    if (w == 0) return {};
    return {(p.x * m.At(0, 0) + p.y * m.At(1, 0) + p.z * m.At(2, 0) + m.At(3, 0)) / w,
            (p.x * m.At(0, 1) + p.y * m.At(1, 1) + p.z * m.At(2, 1) + m.At(3, 1)) / w,
            (p.x * m.At(0, 2) + p.y * m.At(1, 2) + p.z * m.At(2, 2) + m.At(3, 2)) / w};
}

// Expects a unit quaternion, since nothing here normalises it. A quarter turn about z (w = z =
// 0.7071) gives 0, -1, 0 as the first three elements.
Matrix3 QuaternionToMatrix3(const Quaternion& q) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    return Matrix3{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
                    1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
                    1 - 2 * (x * x + y * y)}};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    if (a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z) return b;

    const float k = std::fabs(Dot(a, b));
    float ka, kb;
    // Nearly equal rotations use linear weights, because sin(theta) close to 0 would spoil the
    // division. A k rounded slightly above 1 also goes that way, so acos never gets it.
    if (1 - k > 1e-6f) {
        const float theta = std::acos(k);
        const float s = 1 / std::sin(theta);
        ka = std::sin((1 - t) * theta) * s;
        kb = std::sin(t * theta) * s;
    } else {
        ka = 1 - t;
        kb = t;
    }
    return {ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
}

// t is clamped by returning an endpoint itself, so the ends are exact, with no rounding.
Vector3 Vector3Lerp(const Vector3& a, const Vector3& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

Vector4 Vector4Lerp(const Vector4& a, const Vector4& b, float t) {
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
}

Color Vector4Lerp(const Color& a, const Color& b, float t) {
    const Vector4 v = Vector4Lerp(Vector4{a.r, a.g, a.b, a.a}, Vector4{b.r, b.g, b.b, b.a}, t);
    return {v.x, v.y, v.z, v.w};
}

// The direction is the cross product of the normals, and the point is where the line meets y = 0.
// Near-parallel planes return false and leave out untouched.
bool PlaneIntersectGround(const Plane& p1, const Plane& p2, GroundLine& out) {
    const Vector3 dir{p1.b * p2.c - p1.c * p2.b, p1.c * p2.a - p1.a * p2.c, p1.a * p2.b - p1.b * p2.a};
    if (std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z) < 1e-6f) return false;

    // Inverse of [[a1, c1], [a2, c2]], zero when singular like the 4 x 4 inverse.
    const double det = static_cast<double>(p1.a) * p2.c - static_cast<double>(p1.c) * p2.a;
    // A zero determinant here means the line runs level; the zero inverse then puts the point at
    // the origin, and the result is still true.
    double i00 = 0, i01 = 0, i10 = 0, i11 = 0;
    if (std::fabs(det) >= kSingularDeterminant) {
        i00 = p2.c / det;
        i01 = -p1.c / det;
        i10 = -p2.a / det;
        i11 = p1.a / det;
    }
    // Solves a*x + c*z = -d for both planes. The planes x = 2 (a 1, d -2) and z = 3 (c 1, d -3)
    // give the point (2, 0, 3).
    out.point = {static_cast<float>(-p1.d * i00 - p2.d * i01), 0, static_cast<float>(-p1.d * i10 - p2.d * i11)};
    out.direction = dir;
    return true;
}

void FrustumFromMatrix(const Matrix4& viewProjection, float depthX, Frustum& out) {
    const Plane c0 = Column(viewProjection, 0), c1 = Column(viewProjection, 1);
    const Plane c2 = Column(viewProjection, 2), c3 = Column(viewProjection, 3);
    // Inside means -w <= x <= w, so c3 + c0 is not negative there; the same holds for y. All the
    // normals therefore point inwards, which BoxInFrustum depends on.
    out.planes[kFrustumLeft] = Normalised(Combine(c3, 1, c0));
    out.planes[kFrustumRight] = Normalised(Combine(c3, -1, c0));
    out.planes[kFrustumTop] = Normalised(Combine(c3, -1, c1));
    out.planes[kFrustumBottom] = Normalised(Combine(c3, 1, c1));
    // Keeps points whose z - depthX * w is not negative, that is, depth z / w of at least depthX
    // where w is positive.
    out.planes[kFrustumDepth] = Normalised(Combine(c2, -depthX, c3));
}

// Needs the planes filled in first. Swapping the two planes of a call would reverse that edge's
// direction.
void FrustumGroundEdges(Frustum& f) {
    const Plane* p = f.planes;
    PlaneIntersectGround(p[kFrustumTop], p[kFrustumLeft], f.edges[0]);
    PlaneIntersectGround(p[kFrustumRight], p[kFrustumTop], f.edges[1]);
    PlaneIntersectGround(p[kFrustumLeft], p[kFrustumBottom], f.edges[2]);
    PlaneIntersectGround(p[kFrustumBottom], p[kFrustumRight], f.edges[3]);
}

int BoxPlaneSide(const Aabb& box, const Plane& plane) {
    // lo and hi become the least and greatest a*x + b*y + c*z over the box, found per axis without
    // visiting eight corners. For the plane x = 2 (a 1, d -2), a box with x from 3 to 5 is inside
    // and one from 1 to 3 is cut.
    float lo = 0, hi = 0;
    auto axis = [&](float k, float mn, float mx) {
        const float u = k * mn, v = k * mx;
        lo += u < v ? u : v;
        hi += u < v ? v : u;
    };
    axis(plane.a, box.minX, box.maxX);
    axis(plane.b, box.minY, box.maxY);
    axis(plane.c, box.minZ, box.maxZ);
    if (lo >= -plane.d) return kBoxInside;
    if (hi <= -plane.d) return kBoxOutside;
    return kBoxCut;
}

// A box is dropped only when it lies wholly behind a single plane, so one just beyond a corner of
// the frustum may still pass.
bool BoxInFrustum(const Frustum& frustum, const Aabb& box) {
    for (const Plane& plane : frustum.planes)
        if (BoxPlaneSide(box, plane) == kBoxOutside) return false;
    return true;
}

// Stops at the first character that is not a digit: " -12abc" gives -12, and text without digits
// gives 0.
int ParseInt(const char* text) {
    if (!text) return 0;
    while (IsSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    unsigned value = 0; // unsigned so that an over-long number wraps instead of being undefined
    for (; IsDigit(*text); ++text)
        value = value * 10u + static_cast<unsigned>(*text - '0');
    // Negating while unsigned lets "-2147483648" through without signed overflow.
    return static_cast<int>(negative ? 0u - value : value);
}

// Digits on both sides of the point collect in one number, divided once at the end: "2.75" becomes
// 275 / 100. Exponents are not read, so "1.5e3" gives 1.5.
float ParseFloat(const char* text) {
    if (!text) return 0;
    while (IsSpace(*text))
        ++text;
    float sign = 1;
    if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1.f : 1.f;
    float value = 0, divisor = 1;
    for (; IsDigit(*text); ++text)
        value = value * 10 + static_cast<float>(*text - '0');
    if (*text == '.') {
        for (++text; IsDigit(*text); ++text) {
            value = value * 10 + static_cast<float>(*text - '0');
            divisor *= 10;
        }
    }
    return sign * value / divisor;
}

} // namespace th
