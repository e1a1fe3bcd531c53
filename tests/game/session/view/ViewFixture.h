// A camera as the session makes it (an 800 x 600 picture, a quarter turn of field of view, looking down at
// 40 degrees) on the session's renderer fake, and where a world point lands on its picture.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/math/MathLib.h"
#include "game/objects/CCameraView.h"
#include "game/session/SessionFakes.h"
#include "support/ScopedGlobal.h"

namespace th {

class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        ViewRecord view;
        view.fieldOfView = std::numbers::pi_v<float> / 4;
        view.aspect = 800.0f / 600.0f;
        view.nearPlane = 1;
        view.farPlane = 1000;
        view.viewport = Viewport{0, 0, 800, 600, 0, 1};
        view.eye = {0, 300, std::tan(40 * std::numbers::pi_v<float> / 180) * 300 * 0.70710677f};
        view.target = {0, 0, 0};
        camera.SetView(view);
        camera.Reset();
    }

    // Device coordinates (x right, y up, -1..1) of a world point; false behind the camera.
    bool Device(const Vector3& p, float& sx, float& sy) const {
        const ViewRecord& v = *camera.GetViewRecord();
        const Matrix4 viewProjection = Matrix4Multiply(v.view, v.projection);
        const float* m = viewProjection.m;
        const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        if (w <= 0) return false;
        sx = (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]) / w;
        sy = (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]) / w;
        return true;
    }

    SessionRenderer renderer;
    SessionSystem system;
    ScopedGlobal<Renderer> rendererSlot{g_renderer, &renderer};
    ScopedGlobal<ISystem> systemSlot{g_system, &system};
    CCameraView camera;
};

} // namespace th
