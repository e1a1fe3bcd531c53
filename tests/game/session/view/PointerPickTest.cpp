// The pointer: the ray under the mouse meets the ground where the camera's picture shows it, the cell it
// meets is the hovered one, a point of the world goes back to its pixel; and scrolling by the keys held and
// the screen's edges, told to the camera once when it starts and once when it stops.
#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "core/math/SmallAlloc.h"
#include "game/objects/ObjectModel.h"
#include "game/session/view/CameraScroll.h"
#include "game/session/view/PointerPick.h"

namespace th {
namespace {

using PointerPickTest = ViewTest;

TEST_F(PointerPickTest, TheRayUnderAPixelMeetsTheGroundPointDrawnThere) {
    int w = 0, h = 0;
    PointerPick::ScreenSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    for (const Vector3& ground : {Vector3{0, 0, 0}, Vector3{-187.5f, 0, -12.5f}, Vector3{60, 0, 40}}) {
        int x = -1, y = -1;
        ASSERT_TRUE(PointerPick::ScreenPoint(&camera, ground, x, y));
        PickRay ray;
        ASSERT_TRUE(PointerPick::BuildRay(&camera, x, y, ray));
        float gx = 0, gz = 0;
        PointerPick::CutGround(ray, gx, gz);
        EXPECT_NEAR(gx, ground.x, 1.5f) << "pixel " << x << "," << y;
        EXPECT_NEAR(gz, ground.z, 1.5f) << "pixel " << x << "," << y;
    }
    int x = 0, y = 0;
    EXPECT_TRUE(PointerPick::ScreenPoint(&camera, {0, 0, 0}, x, y));
    EXPECT_EQ(x, 400) << "the point looked at is in the middle";
    EXPECT_FALSE(PointerPick::ScreenPoint(&camera, {2000, 0, 0}, x, y)) << "off the screen";
    PickRay ray;
    EXPECT_FALSE(PointerPick::BuildRay(nullptr, 400, 300, ray)) << "no camera";
    EXPECT_FALSE(PointerPick::ScreenPoint(nullptr, {0, 0, 0}, x, y));

    // A ray along the ground or up into the sky meets no ground: (0, 0).
    float gx = 7, gz = 7;
    PointerPick::CutGround({{0, 10, 0}, {1, 0, 0}}, gx, gz);
    EXPECT_EQ(gx, 0);
    PointerPick::CutGround({{5, 10, 5}, {0, 1, 0}}, gx, gz);
    EXPECT_EQ(gz, 0);
}

TEST_F(PointerPickTest, TheHoveredCellIsTheGridCellTheRayMeets) {
    PointerPick pick;
    // Straight down onto (-180, -20): the cell of a 25 grid centred at (-187.5, -12.5).
    const PickRay down{{-180, 100, -20}, {0, -1, 0}};
    const Vector2 ground = pick.Hover(&down, 25);
    EXPECT_FLOAT_EQ(ground.x, -180);
    EXPECT_FLOAT_EQ(ground.y, -20);
    EXPECT_FLOAT_EQ(pick.HoveredCell().x, -187.5f);
    EXPECT_FLOAT_EQ(pick.HoveredCell().y, -12.5f);
    // A grid of 50, and none (the scene without a grid: 25).
    pick.Hover(&down, 50);
    EXPECT_FLOAT_EQ(pick.HoveredCell().x, -175);
    EXPECT_FLOAT_EQ(pick.HoveredCell().y, -25);
    const PickRay up{{30, 10, 30}, {0, 1, 0}};
    pick.Hover(&up, 0);
    EXPECT_FLOAT_EQ(pick.HoveredCell().x, 12.5f) << "no ground met: the cell at the origin";
    EXPECT_FLOAT_EQ(pick.HoveredCell().y, -12.5f);
    pick.FindNode({});
    EXPECT_EQ(pick.HoveredNode(), nullptr);
}

class CameraScrollTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SmallAllocInit();
        BuildDispatchTables();
    }
    void TearDown() override {
        ClearGameEvents();
        FreeDispatchTables();
        SmallAllocRelease();
    }
    // One frame with the pointer at (x, y): how many events it sent the camera, then whether it moves.
    int Frame(int x, int y) {
        scroll.Update(&camera, x, y, 800, 600);
        const int sent = GetQueuedEventCount();
        DispatchGameEvents();
        return sent;
    }
    CameraScroll scroll;
};

TEST_F(CameraScrollTest, KeysAndEdgesStartTheCameraAndStopItOnce) {
    EXPECT_EQ(Frame(400, 300), 0) << "nothing held, the pointer in the middle";
    scroll.Key(true, kScrollRight);
    scroll.Key(true, kScrollUp);
    EXPECT_EQ(Frame(400, 300), 1);
    EXPECT_TRUE(camera.IsMoving());
    scroll.Key(false, kScrollUp);
    EXPECT_EQ(Frame(400, 300), 1) << "still one key held";
    EXPECT_TRUE(camera.IsMoving());
    scroll.Key(false, kScrollRight);
    EXPECT_EQ(Frame(400, 300), 1) << "the stop";
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_EQ(Frame(400, 300), 0) << "told once";

    EXPECT_EQ(Frame(0, 300), 1) << "the left edge";
    EXPECT_TRUE(camera.IsMoving());
    EXPECT_EQ(Frame(799, 599), 1) << "the bottom right corner";
    EXPECT_EQ(Frame(300, 300), 1) << "the stop";
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_EQ(Frame(300, 300), 0);

    // A new run forgets what was held: no stop comes for it.
    scroll.Key(true, kScrollLeft);
    scroll.Clear();
    EXPECT_EQ(Frame(400, 300), 0);
}

} // namespace
} // namespace th
