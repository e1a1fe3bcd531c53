// The scene manager's interface: terrain and space partition, models and physics bodies, scene entries,
// the light and the per-frame visibility set-up. Reached through g_sceneManager.
#pragma once

#include "core/math/MathTypes.h"
#include "scene/SceneTypes.h"

namespace th {

class RenderConfig;

class SceneManager {
public:
    virtual ~SceneManager() = default;

    // Prints "Initializing Scene Manager...\n"; always true.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
    // Builds the tile grid and the partition; false (nothing kept) on failure.
    virtual bool CreateTerrain(int columns, int rows, float tileSize, float gridUnit) = 0;
    virtual bool IsReady() = 0;
    virtual void DestroyTerrain() = 0;
    virtual void GetWorldSize(float& width, float& depth) = 0;
    virtual float GetTileSize() = 0;
    virtual float GetGridUnit() = 0;
    virtual RenderConfig* GetRenderConfig() = 0;
    virtual void GetFrameTimes(int& frontEndMs, int& backEndMs) = 0;
    virtual void GetRenderStats(int& drawCalls, int& triangles, int& shadowFaces) = 0;
    // A loaded model, or null when the file cannot be loaded.
    virtual Model* CreateModel(const char* path) = 0;
    // Null is ignored.
    virtual void DeleteModel(Model* model) = 0;
    virtual Physics* CreatePhysics() = 0;
    virtual void DeletePhysics(Physics* physics) = 0;
    // Registers an entity's scene object; null on failure.
    virtual SceneEntry* AddObject(SceneObject* object) = 0;
    // After the entity moved; the number of cells holding it, 0 on failure.
    virtual int UpdateObject(SceneEntry* entry) = 0;
    virtual void RemoveObject(SceneEntry* entry) = 0;
    virtual int SetLight(SceneLight* light) = 0;
    // Two reserved slots; they do nothing.
    virtual void Reserved1() = 0;
    virtual void Reserved2() = 0;
    // The four (x, z) ground corners of the latest BeginFrame.
    virtual void GetGroundCorners(Vector2 corners[4]) = 0;
    virtual void BeginFrame(const Vector3& cameraPosition, const Matrix4& view, const Matrix4& projection) = 0;
    virtual void EndFrame() = 0;
};

// The one SceneManager of the program (see core/Globals.cpp).
extern SceneManager* g_sceneManager;

} // namespace th
