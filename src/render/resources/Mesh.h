// Meshes: static geometry with a material (Mesh), geometry deformed every frame by a skin and a pose
// (SkinMesh), and the closed hull from which a stencil shadow volume is built for a directional light
// (ShadowMesh).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/MathTypes.h"
#include "render/resources/Resource.h"

namespace th {

class Material;
class VertexBuffer;
class IndexBuffer;
class Skin;
class Effect;
class VertexDecl;

// The next id of the counter all meshes share.
int32_t NextMeshId();

class Mesh final : public BaseMesh {
public:
    Mesh() : BaseMesh(ResMesh) {}
    ~Mesh() override;
    bool Load(const char* fileName, bool cached) override;
    // An in-memory mesh whose owner fills material and buffers (particles, terrain).
    bool Create(const char* name, bool cached) override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    int GetRefCount() override { return m_refCount; }
    int GetTriangleCount() override;
    int GetVertexCount() const;

    Material* material = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t boneIndex = -1;
};

class SkinMesh final : public BaseMesh {
public:
    SkinMesh() : BaseMesh(ResSkinMesh) {}
    ~SkinMesh() override;
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    int GetRefCount() override { return m_refCount; }
    int GetTriangleCount() override;
    int GetVertexCount() const;
    // Rewrites the deformed vertices from the skin's rest pose and the bone matrices.
    void UpdateSkin(const std::vector<Matrix4>& bones);

    Material* material = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    Skin* skin = nullptr;

private:
    std::vector<Matrix4> m_lastBones; // the pose last written, written again after a device restore
};

// Skins `count` vertices of a skin with the bone matrices into interleaved bytes laid out by the declaration:
// positions with the full matrices, normals and tangents with their upper 3 x 3 (not renormalised), and the
// texture coordinates as they are. No bones: the rest pose.
void SkinVertices(const Skin& skin, const std::vector<Matrix4>& bones, const VertexDecl& declaration, uint8_t* bytes,
                  size_t count);

class ShadowMesh final : public BaseMesh {
public:
    struct Face {
        uint16_t v[3] = {};
        Vector3 normal;
        bool lit = false;
    };
    struct Edge {
        uint16_t faceA = 0, faceB = 0, v0 = 0, v1 = 0;
    };
    // Volumes end this far below the ground; a light whose downward part is smaller than kMinGroundLight is
    // taken as falling at kMinGroundLight.
    static constexpr float kGroundMargin = 2.0f;
    static constexpr float kMinGroundLight = 0.05f;

    ShadowMesh() : BaseMesh(ResShadowMesh) {}
    ~ShadowMesh() override;
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    int GetRefCount() override { return m_refCount; }
    int GetTriangleCount() override { return builtTriangles; }
    int GetVertexCount() const { return cpuExtrusion ? 2 * vertexCount : vertexCount + 1; }
    // Builds the volume for a directional light (w = 0) and a world matrix over flat ground at `groundHeight`;
    // nothing when the light in object space (and, on the CPU path, the caster's height) is the one of the
    // last build, or for a point light.
    void BuildShadowVolume(const Vector4& light, const Matrix4& world, float groundHeight = 0);

    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    int32_t builtTriangles = 0;
    int32_t vertexCount = 0;
    int32_t apexIndex = 0;
    std::vector<Face> faces;
    std::vector<Edge> edges;
    std::vector<uint8_t> extruded;
    std::vector<Vector3> positions;
    Mesh* ownerMesh = nullptr; // borrowed
    Effect* effect = nullptr;
    bool cpuExtrusion = true;
    int32_t positionFloats = 3; // 3 for the fixed technique, 4 (w = 1, the apex w = 0) for the shader one
    Vector3 lastLight;
    Vector4 lastHeight; // the world y column and ground of the last CPU build

private:
    bool MakeBuffers(const std::string& name);
};

} // namespace th
