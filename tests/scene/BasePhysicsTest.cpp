// Physics bodies: the world matrix follows position and rotation independently.
#include <gtest/gtest.h>

#include "scene/BasePhysics.h"

namespace th {
namespace {

// Matrices use row vectors: the translation sits in row 3 and the rotation in the upper left 3 x 3
// part, so each can be replaced alone.
TEST(BasePhysicsTest, WorldMatrixFollowsPositionAndRotation) {
    BasePhysics body;
    const Matrix4 identity;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(body.GetWorldMatrix().m[i], identity.m[i]);
    // Move() adds to the position, so two steps of 1 give 2, whereas SetPosition() replaces it.
    body.Move({1, 0, 0});
    body.Move({1, 0, 0});
    EXPECT_EQ(body.GetWorldMatrix().At(3, 0), 2);
    EXPECT_EQ(body.GetPosition().x, 2);
    body.SetRotation(Matrix3{{0, 0, -1, 0, 1, 0, 1, 0, 0}});
    EXPECT_EQ(body.GetWorldMatrix().At(3, 0), 2); // translation untouched
    EXPECT_EQ(body.GetWorldMatrix().At(0, 2), -1);
    EXPECT_EQ(body.GetWorldMatrix().At(0, 3), 0);
    body.SetPosition({5, 6, 7});
    EXPECT_EQ(body.GetWorldMatrix().At(2, 0), 1); // rotation untouched
    EXPECT_EQ(body.GetWorldMatrix().At(3, 2), 7);
    EXPECT_EQ(body.GetWorldMatrix().At(3, 3), 1);
    // Both accessors must return the same object, not a copy.
    EXPECT_EQ(&body.GetWorldMatrixRef(), &body.GetWorldMatrix());
}

} // namespace
} // namespace th
