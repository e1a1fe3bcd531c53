// What the player's pointer is on: the ray under the mouse through the camera, the ground cell it meets and
// the turn point on that cell (only one that decides answers the pointer), and the way back, where a point
// of the world is drawn on the screen.
#pragma once

#include <vector>

#include "core/math/MathTypes.h"

namespace th {

class CCameraView;
class CNode;

struct PickRay {
    Vector3 origin, direction;
};

class PointerPick {
public:
    // The size of the picture in window pixels: the resolution in full screen, else the window's.
    static void ScreenSize(int& width, int& height);
    // The ray under the mouse through the camera's current matrices; false without a camera or a screen.
    static bool BuildRay(const CCameraView* camera, int mouseX, int mouseY, PickRay& ray);
    // Where the ray meets the ground y = 0; (0, 0) when it never does.
    static void CutGround(const PickRay& ray, float& groundX, float& groundZ);
    // Where a point of the world is drawn, in window pixels; false when it is off the screen.
    static bool ScreenPoint(const CCameraView* camera, const Vector3& world, int& x, int& y);

    // The cell of a `gridUnit` grid (25 when none) the ray meets on the ground becomes the hovered cell (the
    // cell at (0, 0) without a ray); the ground point it met.
    Vector2 Hover(const PickRay* ray, float gridUnit);
    // The turn point of `nodes` on the hovered cell that decides, or none.
    void FindNode(const std::vector<CNode*>& nodes);
    Vector2 HoveredCell() const { return m_hoveredCell; }
    CNode* HoveredNode() const { return m_hoveredNode; }
    // Nothing hovered (a new run).
    void Clear();

private:
    Vector2 m_hoveredCell;
    CNode* m_hoveredNode = nullptr;
};

} // namespace th
