// Physics bodies: the world matrix's upper 3 x 3 is the rotation and its fourth row the position.
#include "scene/BasePhysics.h"

namespace th {

void BasePhysics::SetPosition(const Vector3& p) {
    m_position = p;
    m_world.At(3, 0) = p.x;
    m_world.At(3, 1) = p.y;
    m_world.At(3, 2) = p.z;
    m_world.At(3, 3) = 1;
}

void BasePhysics::SetRotation(const Matrix3& r) {
    m_rotation = r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m_world.At(row, col) = r.m[3 * row + col];
}

void BasePhysics::Move(const Vector3& d) { SetPosition({m_position.x + d.x, m_position.y + d.y, m_position.z + d.z}); }

} // namespace th
