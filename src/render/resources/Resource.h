// The base of every device-related asset (textures, effects, materials, buffers, meshes, animation).
// Resources are created, shared by file name and released only through the resource manager.
#pragma once

#include <cstdint>
#include <string>

#include "core/math/MathTypes.h"

namespace th {

enum ResourceType : int32_t {
    ResTexture = 0,
    ResVideoTexture = 1,
    ResRenderTexture = 2,
    ResEffect = 3,
    ResMaterial = 4,
    ResVertexDecl = 5,
    ResVertexBuffer = 6,
    ResIndexBuffer = 7,
    ResMesh = 8,
    ResSkinMesh = 9,
    ResShadowMesh = 10,
    ResSkeleton = 11,
    ResKeyFrame = 12,
    ResSkin = 13,
    kResourceTypeCount = 16, // 14 and 15 exist as slots but create nothing
};

class Resource {
public:
    explicit Resource(int32_t type) : m_type(type) {}
    // Releases the device objects and the resources this one uses.
    virtual ~Resource() = default;

    // Reads the resource through the file system; on success stores the names and counts one reference.
    // Classes never loaded from files return false.
    virtual bool Load(const char* fileName, bool cached) = 0;
    // Creates an in-memory resource named `name` (file name "local"). Classes only loaded from files
    // return false.
    virtual bool Create(const char* name, bool cached) = 0;
    // Releases what does not survive a device reset (dynamic buffers, render targets, state blocks).
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
    virtual int GetRefCount() = 0;

    int32_t GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetFileName() const { return m_fileName; }
    bool IsCached() const { return m_cached; }
    // Reference counting by the resource manager.
    int32_t AddRef() { return ++m_refCount; }
    int32_t DropRef() { return --m_refCount; }

protected:
    // What a successful Load or Create records: the names, the cached flag, and one reference.
    void Loaded(std::string name, std::string fileName, bool cached) {
        m_name = std::move(name);
        m_fileName = std::move(fileName);
        m_cached = cached;
        ++m_refCount;
    }

    int32_t m_type;
    std::string m_name;
    std::string m_fileName;
    int32_t m_refCount = 0;
    bool m_cached = false;
};

// Meshes add their triangle count after the Resource operations, and share an id and bounds.
class BaseMesh : public Resource {
public:
    using Resource::Resource;
    virtual int GetTriangleCount() = 0;

    int32_t meshId = 0; // from one counter for every mesh of any kind; the render queue sorts by it
    Vector3 boundsMin, boundsMax;
};

} // namespace th
