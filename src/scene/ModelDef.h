// Model definitions: one drawable instance of the game world read from a ".mdl" file (meshes, skinned
// meshes with a skeleton and named clips, shadow meshes, named particle emitters, an optional icon).
// Made and deleted by the scene manager's model factory; entities drive it through the Model interface.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/resources/Animation.h"
#include "scene/Model.h"

namespace th {

class BaseMesh;
class ShadowMesh;
class Skeleton;
class KeyFrame;
class Texture;
class VertexDecl;
class VertexBuffer;
class IndexBuffer;
class ParticleSystem;

class ModelDef final : public Model {
public:
    struct Icon {
        bool visible = false;
        float halfWidth = 0, halfHeight = 0, heightOffset = 0;
        int32_t textureIndex = 0;
        VertexDecl* declaration = nullptr;
        VertexBuffer* vertexBuffer = nullptr;
        IndexBuffer* indexBuffer = nullptr;
        std::vector<Texture*> textures;
    };

    ModelDef();
    ~ModelDef() override;

    // Reads the definition; false (after the resource's and the model's messages) when an entry fails.
    bool LoadModel(const char* fileName);
    // Moves the playing clip on to `clock` and re-skins the skinned meshes.
    void AdvanceAnimation(float clock);

    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    bool HasSkeleton() override { return skeleton != nullptr; }
    const char* GetName() override { return name.c_str(); }
    const Vector3* GetBounds() override { return bounds; }
    int GetMeshCount() override { return static_cast<int>(meshes.size()); }
    int GetShadowMeshCount() override { return static_cast<int>(shadowMeshes.size()); }
    int GetEmitterCount() override { return static_cast<int>(emitters.size()); }
    bool CreateIcon(float halfWidth, float halfHeight, float heightOffset) override;
    bool HasIcon() override { return icon != nullptr; }
    bool AddIconTexture(const char* textureFile) override;
    void SetIconTexture(int index) override;
    bool IsIconVisible() override { return icon && icon->visible; }
    void SetIconVisible(bool visible) override;
    void UpdateIcon(const Matrix4& world, const Matrix4& view) override;
    void PlayEmitter(const char* name, bool on, const Matrix4& world) override;
    void PlayAnimation(const char* name, bool loop) override;

    std::string name;
    Vector3 bounds[2]; // boundsMin, boundsMax
    std::vector<BaseMesh*> meshes;
    std::vector<ShadowMesh*> shadowMeshes;
    Skeleton* skeleton = nullptr;
    Pose pose;
    std::map<std::string, KeyFrame*> clips;
    std::map<std::string, std::unique_ptr<ParticleSystem>> emitters;
    std::unique_ptr<Icon> icon;

private:
    void UpdateSkins();
};

} // namespace th
