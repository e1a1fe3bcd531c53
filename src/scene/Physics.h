// An entity's rigid transform: position, rotation and the world matrix built from both.
// Created and deleted through the scene manager; nothing moves by itself.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

class Physics {
public:
    virtual ~Physics() = default;

    virtual const Vector3& GetPosition() = 0;
    virtual const Matrix3& GetRotation() = 0;
    // The world matrix's translation row follows.
    virtual void SetPosition(const Vector3& position) = 0;
    // The world matrix's upper 3 x 3 follows; the translation stays.
    virtual void SetRotation(const Matrix3& rotation) = 0;
    virtual const Matrix4& GetWorldMatrix() = 0;
    // The same matrix, writable: turn nodes turn their model by rewriting its rotation.
    virtual Matrix4& GetWorldMatrixRef() = 0;
    virtual void Move(const Vector3& delta) = 0;
};

} // namespace th
