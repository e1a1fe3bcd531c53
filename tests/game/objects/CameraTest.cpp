// Camera: zoom steps and their timer, scrolling at the option speeds with the bound, rotation, default
// orientation, drag, and the view matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/SmallAlloc.h"
#include "game/objects/CCameraView.h"
#include "support/ScopedGlobal.h"
#include "support/Stubs.h"

namespace th {
namespace {

class OptionsGame final : public StubIFactoryHost {
public:
    GameOptions& GetGameOptions() override { return options; }
    GameOptions options;
};

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        ViewRecord view;
        view.eye = {0, 300, std::tan(40 * 3.14159265f / 180) * 300 * 0.70710677f};
        camera.SetView(view);
        camera.Reset();
        game.options.mouseSpeed = 2;
        game.options.keyboardSpeed = 5;
    }
    void Run(float from, float to, int mouseX = 0, int mouseY = 0) {
        for (float t = from; t <= to; t += 10)
            camera.Update(mouseX, mouseY, t);
    }

    OptionsGame game;
    ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &game};
    CCameraView camera;
};

TEST_F(CameraTest, ViewMatrixMapsEyeToOriginAndTargetAhead) {
    const ViewRecord& v = *camera.GetViewRecord();
    auto toView = [&](const Vector3& p) {
        Vector3 r;
        r.x = p.x * v.view.At(0, 0) + p.y * v.view.At(1, 0) + p.z * v.view.At(2, 0) + v.view.At(3, 0);
        r.y = p.x * v.view.At(0, 1) + p.y * v.view.At(1, 1) + p.z * v.view.At(2, 1) + v.view.At(3, 1);
        r.z = p.x * v.view.At(0, 2) + p.y * v.view.At(1, 2) + p.z * v.view.At(2, 2) + v.view.At(3, 2);
        return r;
    };
    const Vector3 eye = toView(v.eye), target = toView(v.target);
    EXPECT_NEAR(eye.x, 0, 1e-3f);
    EXPECT_NEAR(eye.z, 0, 1e-3f);
    EXPECT_NEAR(target.x, 0, 1e-3f);
    EXPECT_NEAR(target.y, 0, 1e-3f);
    EXPECT_LT(target.z, 0); // right-handed: the camera looks along -z
    EXPECT_NEAR(v.right.x, 1, 1e-6f);
}

TEST_F(CameraTest, ThreeZoomStepsOfSixtyUnitsAndTheTimerCarriesOver) {
    const Vector3 eye0 = *camera.GetEye();
    float t = 0;
    for (int step = 0; step < 4; ++step) {
        camera.OnWheel(0);
        while (camera.IsZooming())
            camera.Update(0, 0, t += 25);
    }
    EXPECT_EQ(camera.ZoomLevel(), 3);
    // 120 units a second for 500 ms, less the 25 ms frame that ends each step and moves nothing.
    const float dx = camera.GetEye()->y - eye0.y, dz = camera.GetEye()->z - eye0.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 3 * 120 * 0.475f, 0.01f);

    // A frame that crosses 500 ms moves nothing; the overshoot counts towards the next step.
    camera.OnWheel(1);
    camera.Update(0, 0, t += 300);
    const float y = camera.GetEye()->y;
    camera.Update(0, 0, t += 300); // 600: ends the step, 100 ms carried over
    EXPECT_EQ(camera.GetEye()->y, y);
    camera.OnWheel(1);
    camera.Update(0, 0, t += 400); // 100 + 400 = 500: this frame ends the step at once
    EXPECT_FALSE(camera.IsZooming());
    EXPECT_EQ(camera.GetEye()->y, y);
}

TEST_F(CameraTest, WheelIsIgnoredWhileScrolling) {
    camera.OnScrollStart(2, 5);
    camera.OnWheel(0);
    EXPECT_FALSE(camera.IsZooming());
    EXPECT_EQ(camera.ZoomLevel(), 0);
}

TEST_F(CameraTest, ScrollSpeedAndBound) {
    camera.OnScrollStart(2, game.options.keyboardSpeed);
    const float x0 = camera.GetTarget()->x;
    camera.Update(0, 0, 0);
    camera.Update(0, 0, 1000);
    EXPECT_NEAR(camera.GetTarget()->x - x0, 50, 1e-3f); // 10 x speed 5 units a second

    // At x = 399 a diagonal scroll loses its x part and its z part speeds up by the square root of two.
    camera.SetEye({399, 300, 178});
    camera.SetTarget({399, 0, 0});
    camera.OnScrollStart(2 | 8, 5);
    const Vector3 v = camera.Velocity();
    const float z0 = camera.GetTarget()->z;
    camera.Update(0, 0, 1100);
    EXPECT_EQ(camera.GetTarget()->x, 399);
    EXPECT_NEAR(camera.GetTarget()->z - z0, v.z * 0.1f * 1.4142135f, 1e-3f);
    camera.OnStopMove();
    EXPECT_FALSE(camera.IsMoving());
}

TEST_F(CameraTest, RotationTurnsHalfADegreePerPixelAndDefaultLooksDownZAgain) {
    const Vector3 eye = *camera.GetEye();
    camera.OnRotation(1, 400);
    camera.Update(220, 0, 10); // 180 pixels to the left: 90 degrees
    const Vector3 d{camera.GetTarget()->x - eye.x, 0, camera.GetTarget()->z - eye.z};
    EXPECT_NEAR(d.z, 0, 1e-2f);
    EXPECT_NEAR(std::fabs(d.x), 178.0f, 1.0f);
    camera.OnRotation(0, 220);
    EXPECT_FALSE(camera.IsRotating());

    camera.OnDefault();
    EXPECT_NEAR(camera.GetTarget()->x, camera.GetEye()->x, 1e-4f);
    EXPECT_NEAR(camera.GetEye()->z - camera.GetTarget()->z, 177.9976f, 1e-2f);
    EXPECT_NEAR(camera.GetViewRecord()->forward.x, 0, 1e-6f);
}

TEST_F(CameraTest, DragMovesOneUnitPerPixelAndStaysInBounds) {
    const Vector3 target = *camera.GetTarget();
    camera.OnDrag(1, 100, 100);
    camera.Update(90, 100, 10); // 10 pixels left: the view moves 10 units to the right
    EXPECT_NEAR(camera.GetTarget()->x - target.x, 10, 1e-3f);
    camera.Update(-2000, 100, 20);
    EXPECT_FLOAT_EQ(camera.GetTarget()->x, 400);
    camera.OnDrag(0, 0, 0);
    EXPECT_FALSE(camera.IsDragging());
    camera.OnScrollStart(1, 5);
    camera.OnDrag(1, 0, 0); // no drag while scrolling
    EXPECT_FALSE(camera.IsDragging());
}

} // namespace
} // namespace th
