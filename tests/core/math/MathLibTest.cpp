// Math library: inversion, quaternions, interpolation, culling tests and the decimal parsers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/MathLib.h"

namespace th {
namespace {

constexpr float kEps = 1e-5f;

Matrix4 Make(std::initializer_list<float> values) {
    Matrix4 m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

TEST(Matrix4InverseTest, SingularMatrixGivesAllZeros) {
    const Matrix4 twoEqualRows = Make({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 5, 6, 7, 8});
    const Matrix4 inverse = Matrix4Inverse(twoEqualRows);
    for (float e : inverse.m)
        EXPECT_EQ(e, 0.0f);
}

TEST(Matrix4InverseTest, TimesOriginalIsIdentity) {
    // Rotation about y plus a translation, with a scale: an affine transform like the camera's.
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    const Matrix4 m = Make({2 * c, 0, -2 * s, 0, 0, 3, 0, 0, 2 * s, 0, 2 * c, 0, 10, -4, 7, 1});
    const Matrix4 product = Matrix4Multiply(m, Matrix4Inverse(m));
    const Matrix4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], identity.m[i], kEps) << "element " << i;
}

TEST(QuaternionTest, ToMatrix3OfQuarterTurnAboutY) {
    const float h = std::sqrt(0.5f);
    const Matrix3 r = QuaternionToMatrix3({h, 0, h, 0});
    const float expected[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(r.m[i], expected[i], kEps) << "element " << i;
}

TEST(QuaternionTest, SlerpHalfwayToQuarterTurnIsEighthTurn) {
    const Quaternion q = QuaternionSlerp({1, 0, 0, 0}, {0.7071068f, 0, 0.7071068f, 0}, 0.5f);
    EXPECT_NEAR(q.w, 0.9238795f, kEps);
    EXPECT_NEAR(q.x, 0, kEps);
    EXPECT_NEAR(q.y, 0.3826834f, kEps);
    EXPECT_NEAR(q.z, 0, kEps);
}

TEST(QuaternionTest, SlerpOfNearlyEqualQuaternionsUsesLinearWeights) {
    // a.b = 0.9999995: too close for the sine formula, so the weights are 1 - t and t.
    const Quaternion a{1, 0, 0, 0};
    const Quaternion b{0.9999995f, 0, 0.001f, 0};
    const Quaternion q = QuaternionSlerp(a, b, 0.25f);
    EXPECT_FLOAT_EQ(q.w, 0.75f * a.w + 0.25f * b.w);
    EXPECT_FLOAT_EQ(q.y, 0.25f * b.y);
}

TEST(QuaternionTest, SlerpClampsAndKeepsSignOfB) {
    const Quaternion a{1, 0, 0, 0}, b{-0.7071068f, 0, -0.7071068f, 0};
    EXPECT_EQ(QuaternionSlerp(a, b, -1).w, a.w);
    EXPECT_EQ(QuaternionSlerp(a, b, 2).w, b.w);
    // b is not negated when a.b < 0: the halfway point leans towards -y.
    EXPECT_LT(QuaternionSlerp(a, b, 0.5f).y, 0);
}

TEST(LerpTest, ClampsToEndsExactly) {
    const Vector3 a{1, 2, 3}, b{4.1f, 5.3f, 6.7f};
    const Vector3 past = Vector3Lerp(a, b, 1.5f);
    EXPECT_EQ(past.x, b.x);
    EXPECT_EQ(past.z, b.z);
    EXPECT_EQ(Vector3Lerp(a, b, -0.5f).y, a.y);
    const Color mid = Vector4Lerp(Color{0, 0, 0, 1}, Color{1, 0.5f, 0, 0}, 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

struct ParseCase {
    const char* text;
    float value;
};

TEST(ParseTest, ParseFloatCases) {
    const ParseCase cases[] = {
        {"  -12.50xyz", -12.5f}, {".5", 0.5f},  {"7.", 7.0f}, {"1e5", 1.0f},
        {"+3.25", 3.25f},        {"abc", 0.0f}, {"\t42", 42}, {"", 0.0f},
    };
    for (const ParseCase& c : cases)
        EXPECT_FLOAT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseFloat(nullptr), 0.0f);
}

TEST(ParseTest, ParseIntCases) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"+42abc", 42}, {"no digits", 0}, {"  -17", -17}, {"12.9", 12}, {"-", 0}, {"007", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST(BoxPlaneTest, SidesOfAUnitBox) {
    const Aabb box{0, 0, 0, 1, 1, 1};
    EXPECT_EQ(BoxPlaneSide(box, {1, 0, 0, 0}), kBoxInside);   // touches x = 0 from the positive side
    EXPECT_EQ(BoxPlaneSide(box, {1, 0, 0, -2}), kBoxOutside); // keeps x >= 2
    EXPECT_EQ(BoxPlaneSide(box, {1, 0, 0, -0.5f}), kBoxCut);
    EXPECT_EQ(BoxPlaneSide(box, {-1, 0, 0, 1}), kBoxInside); // touches x = 1 from the negative normal side
}

TEST(PlaneIntersectGroundTest, ParallelPlanesLeaveOutputUntouched) {
    GroundLine line{{9, 9, 9}, {8, 8, 8}};
    EXPECT_FALSE(PlaneIntersectGround({1, 0, 0, 1}, {2, 0, 0, 5}, line));
    EXPECT_EQ(line.point.x, 9);
    EXPECT_EQ(line.direction.z, 8);
}

TEST(PlaneIntersectGroundTest, CrossingPlanesMeetGroundAtTheirCommonPoint) {
    GroundLine line;
    // x = 3 and z = -2 (both vertical) meet the ground at (3, 0, -2) along the y axis.
    ASSERT_TRUE(PlaneIntersectGround({1, 0, 0, -3}, {0, 0, 1, 2}, line));
    EXPECT_NEAR(line.point.x, 3, kEps);
    EXPECT_NEAR(line.point.z, -2, kEps);
    EXPECT_EQ(line.point.y, 0);
    EXPECT_NEAR(std::fabs(line.direction.y), 1, kEps);
}

// A camera straight above the origin looking down, with an orthographic-like projection that maps
// x and z in [-10, 10] to the clip cube: its four side planes are x = +-10 and z = +-10.
TEST(FrustumTest, GroundEdgesOfAViewFromAbove) {
    Matrix4 vp = Make({0.1f, 0, 0, 0, 0, 0, -0.01f, 0, 0, 0.1f, 0, 0, 0, 0, 1, 1});
    Frustum f;
    FrustumFromMatrix(vp, 0, f);
    FrustumGroundEdges(f);
    // Planes come out with unit normals.
    for (const Plane& p : f.planes)
        EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1, kEps);
    for (const GroundLine& e : f.edges) {
        EXPECT_NEAR(std::fabs(e.point.x), 10, 1e-3f);
        EXPECT_NEAR(std::fabs(e.point.z), 10, 1e-3f);
    }
    EXPECT_TRUE(BoxInFrustum(f, Aabb{-1, 0, -1, 1, 1, 1}));
    EXPECT_FALSE(BoxInFrustum(f, Aabb{20, 0, 20, 21, 1, 21}));
    EXPECT_TRUE(BoxInFrustum(f, Aabb{9, 0, 9, 11, 1, 11})); // cut by two planes: still drawn
}

} // namespace
} // namespace th
