// An entity's rigid transform: position, rotation and the world matrix kept in step with both.
#pragma once

#include "scene/Physics.h"

namespace th {

class BasePhysics final : public Physics {
public:
    const Vector3& GetPosition() override { return m_position; }
    const Matrix3& GetRotation() override { return m_rotation; }
    void SetPosition(const Vector3& position) override;
    void SetRotation(const Matrix3& rotation) override;
    const Matrix4& GetWorldMatrix() override { return m_world; }
    Matrix4& GetWorldMatrixRef() override { return m_world; }
    void Move(const Vector3& delta) override;

private:
    Vector3 m_position;
    Matrix3 m_rotation;
    Matrix4 m_world;
};

} // namespace th
