// The camera: look-at view matrix, scroll/zoom/rotate/drag handlers and the per-frame movement with its
// priorities (zooming over rotating over moving over dragging), keeping the target inside the map.
#include "game/objects/CCameraView.h"

#include <cmath>
#include <numbers>

#include "game/objects/Grid.h"
#include "game/objects/IFactoryHost.h"
#include "render/Renderer.h"

namespace th {

namespace {

// Turns the camera's input events into a moving view matrix. The adapters unpack event arguments
// and call the handlers, which set a mode flag and record a velocity or a starting pose. Update
// then advances the active mode and goes through LookAgain, which derives forward and leaves the
// axes and matrix to RebuildView. Scrolling and zooming share m_velocity, so neither may start
// while the other runs. Rotation and drag recompute the pose from their start values each frame,
// so they add up no rounding errors.
constexpr float kZoomSpeed = 120.0f; // units per second along forward
constexpr float kZoomStepMs = 500.0f;
constexpr int kMaxZoomLevel = 3;
constexpr float kDiagonalBoost = 1.4142135f;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by its zero length.
Vector3 Normalise(const Vector3& v) {
    const float len = std::sqrt(Dot(v, v));
    return len > 0 ? Scale(v, 1 / len) : v;
}

void GameEdgeScroll(CClass* t, const EventArgs& a) {
    static_cast<CCameraView*>(t)->OnScrollStart(a.Int(0), g_factoryHost ? g_factoryHost->GetGameOptions().mouseSpeed : 5);
}
void GameKeyScroll(CClass* t, const EventArgs& a) {
    static_cast<CCameraView*>(t)->OnScrollStart(a.Int(0), g_factoryHost ? g_factoryHost->GetGameOptions().keyboardSpeed : 5);
}
void StopMove(CClass* t, const EventArgs&) { static_cast<CCameraView*>(t)->OnStopMove(); }
void Wheel(CClass* t, const EventArgs& a) { static_cast<CCameraView*>(t)->OnWheel(a.Int(0)); }
void Rotation(CClass* t, const EventArgs& a) { static_cast<CCameraView*>(t)->OnRotation(a.Int(0), a.Int(1)); }
void Default(CClass* t, const EventArgs&) { static_cast<CCameraView*>(t)->OnDefault(); }
void Drag(CClass* t, const EventArgs& a) { static_cast<CCameraView*>(t)->OnDrag(a.Int(0), a.Int(1), a.Int(2)); }

} // namespace

extern const EventMapEntry kCCameraViewEventMap[];
const EventMapEntry kCCameraViewEventMap[] = {
    {&g_evCameraMouseMoveEdge, GameEdgeScroll},
    {&g_evCameraMouseMoveKey, GameKeyScroll},
    {&g_evCameraStopMove, StopMove},
    {&g_evCameraWheel, Wheel},
    {&g_evCameraRotation, Rotation},
    {&g_evCameraDefault, Default},
    {&g_evCameraDrag, Drag},
    {},
};

ClassInfo* CCamera::GetClass() { return &g_classCCamera; }
ClassInfo* CCameraView::GetClass() { return &g_classCCameraView; }

void CCameraView::Reset() {
    m_moving = m_zooming = m_rotating = m_dragging = false;
    m_zoomLevel = 0;
    m_velocity = {};
    m_bound = 0.5f * kMapExtent;
}

void CCameraView::SetView(const ViewRecord& view) {
    m_view = view;
    m_view.forward = Normalise(Sub(m_view.eye, m_view.target));
    RebuildView();
    if (g_renderer) g_renderer->BuildProjectionMatrix(m_view.projection, m_view.fieldOfView, m_view.aspect, m_view.nearPlane);
}

// Valid only while the axes stay as they are: forward and target are left alone, so the next
// LookAgain aims the camera at the stored target again.
void CCameraView::SetEye(const Vector3& eye) {
    m_view.eye = eye;
    Matrix4& v = m_view.view;
    v.At(3, 0) = -Dot(eye, m_view.right);
    v.At(3, 1) = -Dot(eye, m_view.up);
    v.At(3, 2) = -Dot(eye, m_view.forward);
}

void CCameraView::SetTarget(const Vector3& target) {
    m_view.target = target;
    LookAgain();
}

void CCameraView::LookAgain() {
    m_view.forward = Normalise(Sub(m_view.eye, m_view.target));
    RebuildView();
}

void CCameraView::RebuildView() {
    const Vector3& f = m_view.forward;
    // Straight up, the cross product with (0, 1, 0) would be zero and leave no right axis. With
    // (0, 0, 1) instead, right becomes (-1, 0, 0) and up (0, 0, 1).
    const bool straightUp = f.x == 0 && f.y == 1 && f.z == 0;
    const Vector3 referenceUp = straightUp ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    m_view.right = Normalise(Cross(referenceUp, f));
    m_view.up = Normalise(Cross(f, m_view.right));
    const Vector3 &r = m_view.right, &u = m_view.up, &e = m_view.eye;
    Matrix4& v = m_view.view;
    v = Matrix4{};
    v.At(0, 0) = r.x, v.At(0, 1) = u.x, v.At(0, 2) = f.x;
    v.At(1, 0) = r.y, v.At(1, 1) = u.y, v.At(1, 2) = f.y;
    v.At(2, 0) = r.z, v.At(2, 1) = u.z, v.At(2, 2) = f.z;
    v.At(3, 0) = -Dot(e, r), v.At(3, 1) = -Dot(e, u), v.At(3, 2) = -Dot(e, f);
}

// Eye and target shift by the same amount, so the viewing direction survives the clamp. With a
// bound of 400 and target.x at 410, both x values drop by 10. Height is not limited.
void CCameraView::ClampTarget() {
    Vector3& t = m_view.target;
    Vector3& e = m_view.eye;
    auto clamp = [this](float& target, float& eye) {
        float shift = 0;
        if (target < -m_bound) shift = -m_bound - target;
        if (target > m_bound) shift = m_bound - target;
        target += shift;
        eye += shift;
    };
    clamp(t.x, e.x);
    clamp(t.z, e.z);
}

void CCameraView::OnScrollStart(int bits, int speed) {
    if (m_zooming || m_rotating) return;
    // A speed of 5 gives 50 units per second along one axis; two perpendicular bits together give
    // about 70.7, and opposite bits cancel out.
    const float s = 10.0f * static_cast<float>(speed);
    const Vector3& r = m_view.right;
    const Vector3 g{-r.z, 0, r.x}; // along the ground from the screen's top towards its bottom
    Vector3 v;
    if (bits & 1) v = Sub(v, Scale(r, s));
    if (bits & 2) v = Add(v, Scale(r, s));
    if (bits & 4) v = Sub(v, Scale(g, s));
    if (bits & 8) v = Add(v, Scale(g, s));
    m_moving = true;
    m_velocity = v;
}

void CCameraView::OnWheel(int step) {
    if (m_zooming || m_moving || m_rotating) return;
    if (step == 0 && m_zoomLevel < kMaxZoomLevel) {
        // forward points from the target to the eye, so its negative carries the eye towards the
        // target. The level changes when the step starts, not when it ends.
        m_velocity = Scale(m_view.forward, -kZoomSpeed);
        ++m_zoomLevel;
        m_zooming = true;
    } else if (step == 1 && m_zoomLevel > 0) {
        m_velocity = Scale(m_view.forward, kZoomSpeed);
        --m_zoomLevel;
        m_zooming = true;
    }
}

void CCameraView::OnRotation(int pressed, int mouseX) {
    // Neither scrolling nor zooming can start during a rotation, so this test does not swallow the
    // button's release.
    if (m_zooming || m_moving) return;
    m_rotating = pressed != 0;
    if (!m_rotating) return;
    m_rotationStartX = mouseX;
    m_rotationStartEye = m_view.eye;
    m_rotationStartTarget = m_view.target;
}

void CCameraView::OnDrag(int pressed, int mouseX, int mouseY) {
    if (m_zooming || m_moving || m_rotating) return;
    m_dragging = pressed != 0;
    if (!m_dragging) return;
    m_dragStartX = mouseX;
    m_dragStartY = mouseY;
    m_dragStartEye = m_view.eye;
    m_dragStartTarget = m_view.target;
}

void CCameraView::OnDefault() {
    m_view.target.x = m_view.eye.x;
    // The offset comes to about 178 units towards -z. ClampTarget may then push the target back
    // inside and take the eye along.
    m_view.target.z = m_view.eye.z - std::tan(40 * kDegree) * 300.0f * 0.70710677f;
    ClampTarget();
    LookAgain();
}

void CCameraView::Update(int mouseX, int mouseY, float t) {
    const float delta = t - m_previousUpdate;
    // Stored on idle frames too, so a movement's first step covers one frame and not the whole
    // pause before it.
    m_previousUpdate = t;
    const float seconds = delta * 0.001f;

    if (m_zooming) {
        m_zoomTimer += delta;
        // The frame that completes the step moves nothing: 490 ms on the timer plus a 20 ms frame
        // gives 510, which ends the zoom and keeps 10.
        if (m_zoomTimer >= kZoomStepMs) {
            m_zooming = false;
            m_zoomTimer -= kZoomStepMs; // the overshoot counts towards the next step
            return;
        }
        m_view.eye = Add(m_view.eye, Scale(m_velocity, seconds));
        LookAgain();
    } else if (m_rotating) {
        // Half a degree per pixel: moving the mouse from 300 to 200 turns the target 50 degrees
        // around the eye.
        const float a = static_cast<float>(m_rotationStartX - mouseX) * 0.5f * kDegree;
        m_view.eye = m_rotationStartEye;
        const Vector3 d = Sub(m_rotationStartTarget, m_rotationStartEye);
        const Vector3 turned{d.x * std::cos(a) + d.z * std::sin(a), d.y, -d.x * std::sin(a) + d.z * std::cos(a)};
        m_view.target = Add(m_view.eye, turned);
        ClampTarget();
        LookAgain();
    } else if (m_moving) {
        float h = m_velocity.x * seconds, m = m_velocity.z * seconds;
        const float y = m_velocity.y * seconds;
        // The z test needs the step as it was before the x test enlarged it.
        const float originalM = m;
        const Vector3& target = m_view.target;
        // At the x edge the camera slides along z. A diagonal step of 1 and 1 becomes 0 and 1.41,
        // which keeps its length; in a corner both end at 0.
        if (std::fabs(target.x + h) > m_bound) {
            h = 0;
            m *= kDiagonalBoost;
        }
        if (std::fabs(target.z + originalM) > m_bound) {
            m = 0;
            h *= kDiagonalBoost;
        }
        const Vector3 step{h, y, m};
        m_view.eye = Add(m_view.eye, step);
        m_view.target = Add(m_view.target, step);
        LookAgain();
    } else if (m_dragging) {
        // One pixel is one unit, taken as start minus current, so the map follows the mouse: 30
        // pixels to the right move the camera 30 units to the left.
        const float dx = static_cast<float>(m_dragStartX - mouseX), dy = static_cast<float>(m_dragStartY - mouseY);
        const Vector3& r = m_view.right;
        const Vector3 offset = Add(Scale(r, dx), Scale(Vector3{-r.z, 0, r.x}, dy));
        m_view.eye = Add(m_dragStartEye, offset);
        m_view.target = Add(m_dragStartTarget, offset);
        ClampTarget();
        LookAgain();
    }
}

} // namespace th
