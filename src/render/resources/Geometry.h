// Geometry resources: vertex declarations read from text files, and vertex and index buffers that keep a
// CPU copy until they are uploaded.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/MathTypes.h"
#include "render/RenderTypes.h"
#include "render/resources/Resource.h"

namespace th {

// Declaration codes of the element lines (the renderer's codes).
enum DeclType : int32_t { DeclFloat1 = 0, DeclFloat2 = 1, DeclFloat3 = 2, DeclFloat4 = 3, DeclColor = 4, DeclUnknownType = 5 };
enum DeclUsage : int32_t {
    UsagePosition = 0,
    UsageNormal = 3,
    UsageTexCoord = 5,
    UsageTangent = 6,
    UsageBitangent = 7,
    UsagePositionT = 9,
    UsageColor = 10,
    UsageUnknown = 11
};

class VertexDecl final : public Resource {
public:
    static constexpr int kMaxElements = 8;
    VertexDecl() : Resource(ResVertexDecl) {}
    ~VertexDecl() override;
    // Name, stride, then up to eight "offset TYPE USAGE index" lines; false when the file is missing, a line
    // is malformed, an element does not fit the stride, or the device refuses the declaration.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    int GetRefCount() override { return m_refCount; }

    int32_t stride = 0;
    int32_t elementCount = 0;
    VertexElement elements[kMaxElements] = {};
    VertexDeclHandle handle = nullptr;
};

class BaseBuffer : public Resource {
public:
    using Resource::Resource;
    int GetRefCount() override { return m_refCount; }
    bool Load(const char*, bool) override { return false; }
    // Buffers are made by name only.
    bool Create(const char* name, bool cached) override;

    bool dynamic = false;
    bool locked = false;
    int32_t elementSize = 0;
    int32_t count = 0;    // vertices or indices in use (at most 65,535: indices are 16-bit)
    int32_t capacity = 0; // what the device buffer holds; owners may use fewer (particles)
};

class VertexBuffer final : public BaseBuffer {
public:
    VertexBuffer() : BaseBuffer(ResVertexBuffer) {}
    ~VertexBuffer() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    // Sizes the CPU arrays for `vertices` vertices (zeroed).
    void Resize(int vertices);

    VertexBufferHandle handle = nullptr;
    bool fillFromCopy = false;
    std::vector<Vector3> positions;
    std::vector<Vector4> positions4;
    std::vector<Vector3> normals;
    std::vector<uint32_t> colours;
    std::vector<Vector2> texCoords;
    std::vector<Vector3> tangents;
};

class IndexBuffer final : public BaseBuffer {
public:
    IndexBuffer() : BaseBuffer(ResIndexBuffer) { elementSize = 2; }
    ~IndexBuffer() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;

    IndexBufferHandle handle = nullptr;
    bool fillFromCopy = false;
    std::vector<uint16_t> indices;
};

// Creates the device buffer (stride from the declaration), writes the CPU copy when fillFromCopy, and empties
// the CPU arrays. False when the device buffer cannot be made.
bool BuildVertexBuffer(VertexBuffer& buffer, const VertexDecl& declaration, bool dynamic);
bool BuildIndexBuffer(IndexBuffer& buffer, bool dynamic);

// The bytes an element of a declaration type takes (unknown types four, like a packed value).
int DeclTypeSize(int32_t type);

// Usage flags of the buffers: write-only, and dynamic.
inline constexpr int kBufferWriteOnly = 8;

} // namespace th
