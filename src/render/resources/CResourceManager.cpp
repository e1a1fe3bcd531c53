// Resource creation, sharing, counting and device notification (see CResourceManager.h).
#include "render/resources/CResourceManager.h"

#include "core/IEngine.h"
#include "render/resources/Animation.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/Texture.h"

namespace th {

namespace {

// Hands out resources by type number and keeps count of who holds them. Creation checks the type's
// rule, looks in a registry when the resource may be shared, and otherwise constructs an empty
// object that fills itself in Load or Create; only a success is registered and entered in the live
// set. Release consults that set first, drops one reference of a cached resource, and once none is
// left takes the object out of its registry and the live set before deleting it. Device loss and
// restore walk both registries.
constexpr const char* kLocalFileName = "local";

// WhenCached leaves the choice to the caller's cached flag; the other two ignore it.
enum class Sharing { Always, WhenCached, Never };

struct TypeRule {
    Sharing fileSharing;
    // A printf format with one %s for the name; null marks a type that CreateResource refuses.
    const char* failure;
};

// Indexed by type number, so the rows must stay in the order of the type constants. Two requests
// for one material file with cached true give one object; with cached false each makes its own.
constexpr TypeRule kRules[kResourceTypeCount] = {
    {Sharing::Always, "Failed to create texture: %s\n"},
    {Sharing::Never, "Failed to create video texture: %s\n"},
    {Sharing::Never, "Failed to create render texture: %s\n"},
    {Sharing::Always, "Failed to create effect: %s\n"},
    {Sharing::WhenCached, "Failed to create material: %s\n"},
    {Sharing::Always, "Failed to create vertex decl: %s\n"},
    {Sharing::WhenCached, "Failed to create vertex buffer: %s\n"},
    {Sharing::WhenCached, "Failed to create index buffer: %s\n"},
    {Sharing::Always, "Failed to create mesh: %s\n"},
    {Sharing::Never, "Failed to create skin mesh: %s\n"},
    {Sharing::Never, "Failed to create shadow mesh: %s\n"},
    {Sharing::Always, "Failed to create skeleton: %s\n"},
    {Sharing::Always, "Failed to create key frame: %s\n"},
    {Sharing::Always, "Failed to create skin: %s\n"},
    {Sharing::Never, nullptr},
    {Sharing::Never, nullptr},
};

// The arrays have kResourceTypeCount entries, so the count itself is already out of range.
bool ValidType(int type) { return type >= 0 && type < kResourceTypeCount; }

} // namespace

const char* ResourceFailureFormat(int type) { return ValidType(type) ? kRules[type].failure : nullptr; }

// The lambdas capture nothing, so they convert to plain function pointers. A type without a line
// here keeps its null creator, for which Construct returns null.
CResourceManager::CResourceManager() {
    m_creators[ResTexture] = [] { return static_cast<Resource*>(new Texture); };
    m_creators[ResVideoTexture] = [] { return static_cast<Resource*>(new VideoTexture); };
    m_creators[ResRenderTexture] = [] { return static_cast<Resource*>(new RenderTexture); };
    m_creators[ResEffect] = [] { return static_cast<Resource*>(new Effect); };
    m_creators[ResMaterial] = [] { return static_cast<Resource*>(new Material); };
    m_creators[ResVertexDecl] = [] { return static_cast<Resource*>(new VertexDecl); };
    m_creators[ResVertexBuffer] = [] { return static_cast<Resource*>(new VertexBuffer); };
    m_creators[ResIndexBuffer] = [] { return static_cast<Resource*>(new IndexBuffer); };
    m_creators[ResMesh] = [] { return static_cast<Resource*>(new Mesh); };
    m_creators[ResSkinMesh] = [] { return static_cast<Resource*>(new SkinMesh); };
    m_creators[ResShadowMesh] = [] { return static_cast<Resource*>(new ShadowMesh); };
    m_creators[ResSkeleton] = [] { return static_cast<Resource*>(new Skeleton); };
    m_creators[ResKeyFrame] = [] { return static_cast<Resource*>(new KeyFrame); };
    m_creators[ResSkin] = [] { return static_cast<Resource*>(new Skin); };
}

// Resources still registered at exit die with the process; their device objects went with the device.
CResourceManager::~CResourceManager() = default;

// Affects later constructions only. Types past ResSkin are ignored, and a null creator makes
// creation of that type fail.
void CResourceManager::SetCreator(int type, ResourceCreator creator) {
    if (ValidType(type) && type < ResSkin + 1) m_creators[type] = creator;
}

// Counts registry entries, not references: a texture file requested three times counts once.
int CResourceManager::RegisteredCount(int type) const {
    return ValidType(type) ? static_cast<int>(m_shared[type].size() + m_local[type].size()) : 0;
}

Resource* CResourceManager::Construct(int type) const {
    return ValidType(type) && m_creators[type] ? m_creators[type]() : nullptr;
}

// Deleting null does nothing, so a failed Construct and a failed Load can both end here. The
// destructor of a half-loaded resource has to release what it had acquired.
Resource* CResourceManager::Fail(Resource* resource, int type, const char* name) const {
    if (g_engine && ResourceFailureFormat(type)) g_engine->Error(ResourceFailureFormat(type), name);
    delete resource;
    return nullptr;
}

Resource* CResourceManager::CreateResource(const char* fileName, int type, bool cached) {
    if (!fileName || !ValidType(type) || !kRules[type].failure) return nullptr;
    if (type == ResRenderTexture || type == ResVertexBuffer || type == ResIndexBuffer) return nullptr; // by name only
    const Sharing sharing = kRules[type].fileSharing;
    const bool shared = sharing == Sharing::Always || (sharing == Sharing::WhenCached && cached);
    if (shared) {
        // The key is the file name as given, so two spellings of one path make two resources. A
        // hit adds a reference without reading the file again.
        auto it = m_shared[type].find(fileName);
        if (it != m_shared[type].end()) {
            it->second->AddRef();
            return it->second;
        }
    }
    Resource* resource = Construct(type);
    if (!resource || !resource->Load(fileName, cached)) return Fail(resource, type, fileName);
    // Registered only after Load has succeeded, so no later request can find a half-loaded object.
    if (shared) m_shared[type][fileName] = resource;
    m_live.insert(resource);
    return resource;
}

Resource* CResourceManager::CreateNamedResource(const char* name, int type, bool cached) {
    if (!name) return nullptr;
    switch (type) {
    case ResVertexBuffer:
    case ResIndexBuffer: {
        // Without cached a fresh buffer is made even if the name is taken, and it stays out of the
        // registry.
        if (cached) {
            auto it = m_local[type].find(name);
            if (it != m_local[type].end()) {
                it->second->AddRef();
                return it->second;
            }
        }
        Resource* resource = Construct(type);
        if (!resource || !resource->Create(name, cached)) return Fail(resource, type, name);
        if (cached) m_local[type][name] = resource;
        m_live.insert(resource);
        return resource;
    }
    // Made anew on each call and not registered, so FindResource cannot return them.
    case ResRenderTexture:
    case ResMesh: {
        Resource* resource = Construct(type);
        if (!resource || !resource->Create(name, cached)) return Fail(resource, type, name);
        m_live.insert(resource);
        return resource;
    }
    default:
        return nullptr;
    }
}

// Adds no reference, so the pointer is good only while somebody else holds the resource. A named
// resource wins over a file resource of the same type and name.
Resource* CResourceManager::FindResource(const char* name, int type) {
    if (!name || !ValidType(type)) return nullptr;
    for (auto* registry : {&m_local[type], &m_shared[type]}) {
        auto it = registry->find(name);
        if (it != registry->end()) return it->second;
    }
    return nullptr;
}

void CResourceManager::ReleaseResource(Resource* resource) {
    if (!resource) return;
    // Only what this manager made and has not destroyed is touched: a release of anything else (released
    // once too often, or never made here) is reported and ignored, never a second delete.
    auto live = m_live.find(resource);
    if (live == m_live.end()) {
        if (g_engine) g_engine->Warning("Release of an unknown or already released resource\n");
        return;
    }
    const int type = resource->GetType();
    if (resource->IsCached()) {
        if (resource->DropRef() > 0) return;
        const bool local = resource->GetFileName() == kLocalFileName;
        auto& registry = local ? m_local[type] : m_shared[type];
        // The key has to be the one used at registration. A cached mesh made by name was not
        // registered, so the lookup can find nothing or another resource; the pointer comparison
        // keeps that other entry.
        auto it = registry.find(local ? resource->GetName() : resource->GetFileName());
        if (it != registry.end() && it->second == resource) registry.erase(it);
    }
    // Taken out before the delete because a destructor may come back here: an Effect releases its
    // vertex declaration through this method.
    m_live.erase(live);
    delete resource;
}

// A handler must not release the resource being visited: erasing its map node would invalidate the
// loop's iterator.
void CResourceManager::OnDeviceLost() {
    for (int type = 0; type < kResourceTypeCount; ++type)
        for (auto* registry : {&m_shared[type], &m_local[type]})
            for (auto& [name, resource] : *registry)
                resource->OnDeviceLost();
}

// Goes by ascending type number, so a resource cannot count on one of a higher type having been
// restored before it.
void CResourceManager::OnDeviceRestore() {
    for (int type = 0; type < kResourceTypeCount; ++type)
        for (auto* registry : {&m_shared[type], &m_local[type]})
            for (auto& [name, resource] : *registry)
                resource->OnDeviceRestore();
}

} // namespace th
