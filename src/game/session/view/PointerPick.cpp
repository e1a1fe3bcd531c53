/*
 * Turns a mouse position into a ground cell and a turn point, and projects world points back to
 * window pixels. BuildRay's ray goes to Hover, which cuts it with the ground and stores the cell;
 * FindNode then matches nodes against that stored cell, so it must run after Hover.
 */
#include "game/session/view/PointerPick.h"

#include <algorithm>
#include <cmath>

#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "game/objects/CCameraView.h"
#include "game/objects/NodeKinds.h"
#include "render/Renderer.h"

namespace th {

void PointerPick::ScreenSize(int& width, int& height) {
    width = height = 0;
    if (g_renderer->IsFullscreen()) g_renderer->GetResolution(width, height);
    else g_system->GetClientSize(width, height);
}

bool PointerPick::BuildRay(const CCameraView* camera, int mouseX, int mouseY, PickRay& ray) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    if (w <= 0 || h <= 0 || !camera) return false;
    const float x = static_cast<float>(std::clamp(mouseX, 0, w)), y = static_cast<float>(std::clamp(mouseY, 0, h));
    const ViewRecord& view = *camera->GetViewRecord();
    const float p00 = view.projection.At(0, 0), p11 = view.projection.At(1, 1);
    if (p00 == 0 || p11 == 0) return false;
    // Undoes the projection: in a picture 800 wide, x = 600 gives 0.5, then divided by p00.
    const float nx = (2 * x / static_cast<float>(w) - 1) / p00;
    const float ny = -(2 * y / static_cast<float>(h) - 1) / p11;
    const Matrix4 inverse = Matrix4Inverse(view.view);
    ray.origin = {inverse.At(3, 0), inverse.At(3, 1), inverse.At(3, 2)};
    // Rotates the view-space direction (nx, ny, -1) into the world; it is not normalised, so
    // CutGround's s is a multiple of it, not a distance.
    ray.direction.x = nx * inverse.At(0, 0) + ny * inverse.At(1, 0) - inverse.At(2, 0);
    ray.direction.y = nx * inverse.At(0, 1) + ny * inverse.At(1, 1) - inverse.At(2, 1);
    ray.direction.z = nx * inverse.At(0, 2) + ny * inverse.At(1, 2) - inverse.At(2, 2);
    return true;
}

void PointerPick::CutGround(const PickRay& ray, float& groundX, float& groundZ) {
    groundX = groundZ = 0;
    if (ray.direction.y == 0) return;
    const float s = -ray.origin.y / ray.direction.y;
    // A negative s puts the ground behind the ray's origin.
    if (s < 0) return;
    groundX = ray.origin.x + s * ray.direction.x;
    groundZ = ray.origin.z + s * ray.direction.z;
}

bool PointerPick::ScreenPoint(const CCameraView* camera, const Vector3& world, int& x, int& y) {
    int w = 0, h = 0;
    ScreenSize(w, h);
    if (w <= 0 || h <= 0 || !camera) return false;
    const ViewRecord& view = *camera->GetViewRecord();
    const Vector3 ndc = TransformPoint(world, Matrix4Multiply(view.view, view.projection));
    if (ndc.x < -1 || ndc.x > 1 || ndc.y < -1 || ndc.y > 1) return false;
    x = static_cast<int>(std::lround((ndc.x + 1) * 0.5f * static_cast<float>(w)));
    // Window y grows downwards, hence the flip.
    y = static_cast<int>(std::lround((1 - ndc.y) * 0.5f * static_cast<float>(h)));
    return true;
}

Vector2 PointerPick::Hover(const PickRay* ray, float gridUnit) {
    float px = 0, pz = 0;
    if (ray) CutGround(*ray, px, pz);
    const float k = gridUnit > 0 ? gridUnit : 25;
    // Stores the cell's centre, world z in `y`. With k = 25, px = 30 gives 37.5. Negating z gives
    // a border to the lower cell: pz = 25 gives 12.5, while px = 25 gives 37.5.
    m_hoveredCell = {k / 2 + std::floor(px / k) * k, std::floor(pz / -k) * -k - k / 2};
    return {px, pz};
}

// Coordinates are compared exactly, so only a node standing on the cell's centre is found.
void PointerPick::FindNode(const std::vector<CNode*>& nodes) {
    m_hoveredNode = nullptr;
    // Only a turn point that decides answers the pointer: a merge is a plain junction.
    for (CNode* n : nodes)
        if (n->kind == KindTurn && static_cast<CTurnNode*>(n)->Decides() && n->x == m_hoveredCell.x && n->z == m_hoveredCell.y) {
            m_hoveredNode = n;
            break;
        }
}

void PointerPick::Clear() {
    m_hoveredCell = {};
    m_hoveredNode = nullptr;
}

} // namespace th
