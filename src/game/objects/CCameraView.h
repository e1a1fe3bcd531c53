// The game's one camera: its view record and its movement (edge and key scrolling, three zoom steps,
// turning about the vertical axis, middle-button drag, the default orientation), kept inside the map.
#pragma once

#include "game/objects/CEntity.h"
#include "render/ViewRecord.h"

namespace th {

class CCamera : public CEntity {
public:
    ClassInfo* GetClass() override;
};

class CCameraView final : public CCamera {
public:
    ClassInfo* GetClass() override;

    // Stops every movement; zoom level 0; bound = half the map extent.
    void Reset();
    // Copies the record, derives the axes and view matrix, and builds the projection through the renderer.
    void SetView(const ViewRecord& view);
    // Moves the eye; only the view matrix's translation is recomputed.
    void SetEye(const Vector3& eye);
    void SetTarget(const Vector3& target);
    const Vector3* GetEye() const { return &m_view.eye; }
    const Vector3* GetTarget() const { return &m_view.target; }
    const ViewRecord* GetViewRecord() const { return &m_view; }
    // Axes and view matrix from eye and forward.
    void RebuildView();
    // One frame of movement with the mouse position and the game time (ms).
    void Update(int mouseX, int mouseY, float t);

    // Event handlers.
    void OnScrollStart(int bits, int speed);
    void OnStopMove() { m_moving = false; }
    void OnWheel(int step);
    void OnRotation(int pressed, int mouseX);
    void OnDefault();
    void OnDrag(int pressed, int mouseX, int mouseY);

    bool IsMoving() const { return m_moving; }
    bool IsZooming() const { return m_zooming; }
    bool IsRotating() const { return m_rotating; }
    bool IsDragging() const { return m_dragging; }
    int ZoomLevel() const { return m_zoomLevel; }
    const Vector3& Velocity() const { return m_velocity; }

private:
    void ClampTarget();
    void LookAgain(); // forward from eye and target, then RebuildView

    bool m_moving = false, m_zooming = false, m_rotating = false, m_dragging = false;
    float m_bound = 400;
    int m_zoomLevel = 0;
    int m_rotationStartX = 0;
    int m_dragStartX = 0, m_dragStartY = 0;
    Vector3 m_dragStartEye, m_dragStartTarget;
    Vector3 m_velocity;
    Vector3 m_rotationStartEye, m_rotationStartTarget;
    ViewRecord m_view;
    // There is one camera, so the zoom timer and the previous update time live with it.
    float m_zoomTimer = 0;
    float m_previousUpdate = 0;
};

} // namespace th
