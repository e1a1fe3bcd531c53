// The world overlay's set-up and its strokes (see WorldOverlay.h).
#include "render/WorldOverlay.h"

#include <cmath>

#include "render/Renderer.h"
#include "render/ViewRecord.h"

namespace th {

namespace {
constexpr float kStrokeStep = 0.25f; // world units between the lines of a stroke
} // namespace

void BeginWorldOverlay(Renderer& r, const ViewRecord& camera, bool overScene) {
    r.SetVertexShader(nullptr);
    r.SetPixelShader(nullptr);
    r.SetWorldMatrix(Matrix4{});
    r.SetViewMatrix(camera.view);
    r.SetProjectionMatrix(camera.projection);
    r.SetLighting(false);
    r.SetTexture(0, nullptr);
    // Opaque: the scene's last pass may leave additive blending on, which would wash a stroke laid over
    // its dark edge out to white.
    r.SetBlending(false);
    if (overScene) r.SetDepthTest(false);
}

void EndWorldOverlay(Renderer& r) { r.SetDepthTest(true); }

void DrawStroke(Renderer& r, const Vector3& from, const Vector3& to, float halfWidth, const Color& colour) {
    float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0) return;
    dx /= length, dz /= length;
    const int lines = static_cast<int>(std::ceil(2 * halfWidth / kStrokeStep));
    for (int i = 0; i <= lines; ++i) {
        const float side = -halfWidth + 2 * halfWidth * static_cast<float>(i) / static_cast<float>(lines > 0 ? lines : 1);
        const float ox = -dz * side, oz = dx * side;
        r.DrawLine3D({from.x + ox, from.y, from.z + oz}, {to.x + ox, to.y, to.z + oz}, colour);
    }
}

void DrawOutlinedStroke(Renderer& r, const Vector3& from, const Vector3& to, float halfWidth, const Color& colour, float edge) {
    float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0) return;
    dx /= length, dz /= length;
    DrawStroke(r, {from.x - dx * edge, from.y, from.z - dz * edge}, {to.x + dx * edge, to.y, to.z + dz * edge}, halfWidth + edge,
               kOverlayOutline);
    DrawStroke(r, from, to, halfWidth, colour);
}

} // namespace th
