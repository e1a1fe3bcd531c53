// A loaded model definition: meshes, shadow meshes, skeleton and clips, particle emitters, an icon.
// Created and deleted through the scene manager.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

class Model {
public:
    virtual ~Model() = default;

    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
    virtual bool HasSkeleton() = 0;
    virtual const char* GetName() = 0;
    // boundsMin followed by boundsMax.
    virtual const Vector3* GetBounds() = 0;
    virtual int GetMeshCount() = 0;
    virtual int GetShadowMeshCount() = 0;
    virtual int GetEmitterCount() = 0;
    virtual bool CreateIcon(float halfWidth, float halfHeight, float heightOffset) = 0;
    virtual bool HasIcon() = 0;
    // False without an icon or when the texture cannot be created.
    virtual bool AddIconTexture(const char* textureFile) = 0;
    virtual void SetIconTexture(int index) = 0;
    virtual bool IsIconVisible() = 0;
    virtual void SetIconVisible(bool visible) = 0;
    virtual void UpdateIcon(const Matrix4& world, const Matrix4& view) = 0;
    virtual void PlayEmitter(const char* name, bool on, const Matrix4& world) = 0;
    virtual void PlayAnimation(const char* name, bool loop) = 0;
};

} // namespace th
