// The scene manager: the terrain of flat tiles, a binary space partition over them with portals between
// neighbouring tiles, the scene entries of entities, and every frame the frustum, the shadow-caster volume
// and the traversal that fills the three render queues the render configuration draws.
#pragma once

#include <cstdint>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "core/math/MathTypes.h"
#include "scene/SceneManager.h"

namespace th {

class Mesh;
class BaseMesh;
class Material;
struct EffectPass;
struct MaterialPass;
class ModelDef;
struct SceneCell;
struct ScenePortal;
struct PartitionNode;

// One entry of a render queue.
struct RenderItem {
    uint32_t key = 0;            // pass priority << 24 | material pass id << 12 | mesh id
    float secondary = 0;         // particle depth, else 0
    SceneEntry* entry = nullptr; // null for terrain tiles
    BaseMesh* mesh = nullptr;
    const EffectPass* pass = nullptr;
    const MaterialPass* materialPass = nullptr; // null for shadow items
    Material* material = nullptr;               // the mesh's material (null for shadow items)
    class Effect* effect = nullptr;
};

// A render queue, reused every frame. It starts with room for a busy mission view and grows (keeping its
// storage, so steady frames allocate nothing) up to `maximum` items; what does not fit then is dropped for
// the frame and counted.
struct RenderQueue {
    static constexpr int kInitial = 2048;
    static constexpr int kMaximum = 65536;
    std::vector<RenderItem> items = std::vector<RenderItem>(kInitial);
    int count = 0;
    int dropped = 0; // items that did not fit this frame
    int maximum = kMaximum;
    void Push(const RenderItem& item) {
        if (count >= maximum) {
            ++dropped;
            return;
        }
        if (count == static_cast<int>(items.size())) {
            items.resize(static_cast<size_t>(std::min(maximum, std::max(1, count * 2))));
        }
        items[static_cast<size_t>(count++)] = item;
    }
};

// Sorts items by key, then secondary value, ascending.
void SortRenderQueue(RenderQueue& queue);

class BaseSceneManager final : public SceneManager {
public:
    BaseSceneManager();
    ~BaseSceneManager() override;

    bool Init() override;
    void Shutdown() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    bool CreateTerrain(int columns, int rows, float tileSize, float gridUnit) override;
    bool IsReady() override { return true; }
    void DestroyTerrain() override;
    void GetWorldSize(float& width, float& depth) override;
    float GetTileSize() override { return m_tileSize; }
    float GetGridUnit() override { return m_gridUnit; }
    RenderConfig* GetRenderConfig() override;
    void GetFrameTimes(int& frontEndMs, int& backEndMs) override;
    void GetRenderStats(int& drawCalls, int& triangles, int& shadowFaces) override;
    Model* CreateModel(const char* path) override;
    void DeleteModel(Model* model) override;
    Physics* CreatePhysics() override;
    void DeletePhysics(Physics* physics) override;
    SceneEntry* AddObject(SceneObject* object) override;
    int UpdateObject(SceneEntry* entry) override;
    void RemoveObject(SceneEntry* entry) override;
    int SetLight(SceneLight* light) override;
    void Reserved1() override {}
    void Reserved2() override {}
    void GetGroundCorners(Vector2 corners[4]) override;
    void BeginFrame(const Vector3& cameraPosition, const Matrix4& view, const Matrix4& projection) override;
    void EndFrame() override;

    // What the render configuration drives a frame with.
    SceneLight* GetLights(int& count);
    RenderQueue& CollectVisible(float time);
    RenderQueue& CollectShadowCasters(float time);
    RenderQueue& GetLightQueue() { return m_lightQueue; }
    RenderQueue& GetOpaqueQueue() { return m_opaqueQueue; }
    const std::vector<ModelDef*>& GetEffectList() const { return m_effectList; }
    // The world matrix an item is drawn with: its entity's (times its bone's), identity for tiles.
    static Matrix4 ItemWorld(const RenderItem& item);

    // For tests and tools.
    SceneCell* LocateCell(const Vector3& point) const;
    // The cell the partition puts a point in, also for a point beyond the terrain's edge.
    SceneCell* NearestCell(const Vector3& point) const;
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    // Counts every change to what stands in the scene (objects added, moved or removed, the light set): two
    // frames with the same count, camera and time show the same picture.
    uint64_t Generation() const { return m_generation; }
    int PortalCount() const { return static_cast<int>(m_portals.size()); }
    int EntryCellCount(const SceneEntry* entry) const;
    float FirstSplitX() const; // the root plane's a (1: split on x, 0: on z)

private:
    struct Tile {
        bool queued = false;
        Vector3 centre;
        Mesh* mesh = nullptr;
    };

    bool BuildTile(Tile& tile, int row, int column);
    void BuildPartition();
    void DestroyPartition();
    void Visit(SceneCell* cell, const Plane* planes, int planeCount, bool shadowPass, float time);
    void QueueMesh(BaseMesh* mesh, SceneEntry* entry, float secondary);
    void QueueShadow(class ShadowMesh* shadow, SceneEntry* entry, const Matrix4& world);
    void QueueEntry(SceneEntry* entry, bool shadowPass, float time);
    void ComputeCells(SceneEntry& entry, SceneCell* home);

    int m_columns = 0, m_rows = 0;
    float m_tileSize = 0, m_gridUnit = 0, m_near = 0;
    Plane m_planes[5];
    Vector2 m_groundCorners[4];
    Plane m_shadowPlanes[5];
    Vector3 m_cameraPosition;
    Matrix4 m_view, m_viewProjection;
    std::vector<ModelDef*> m_effectList;
    SceneLight* m_light = nullptr;
    RenderQueue m_opaqueQueue, m_shadowQueue, m_lightQueue;
    float m_frontEndMs = 0;
    std::vector<Tile> m_tiles;
    std::vector<std::unique_ptr<SceneCell>> m_cells;
    std::vector<std::unique_ptr<ScenePortal>> m_portals;
    std::unique_ptr<PartitionNode> m_root;
    std::vector<SceneEntry*> m_entries;
    uint64_t m_generation = 0;
};

} // namespace th
