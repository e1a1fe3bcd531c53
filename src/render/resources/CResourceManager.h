// The resource manager: creates resources by type, shares file resources by file name and named buffers
// by name, counts references, and passes device loss and restore to every registered resource.
#pragma once

#include <map>
#include <set>
#include <string>

#include "render/resources/ResourceManager.h"

namespace th {

// Makes an empty resource of one type; null for the types no class exists for.
using ResourceCreator = Resource* (*)();

class CResourceManager final : public ResourceManager {
public:
    CResourceManager();
    ~CResourceManager() override;

    Resource* CreateResource(const char* fileName, int type, bool cached) override;
    Resource* CreateNamedResource(const char* name, int type, bool cached) override;
    Resource* FindResource(const char* name, int type) override;
    void ReleaseResource(Resource* resource) override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;

    // Installs the class of a type (the geometry, effect and animation classes register theirs).
    void SetCreator(int type, ResourceCreator creator);
    // How many resources the type's registries hold (tests and leak checks).
    int RegisteredCount(int type) const;

private:
    Resource* Construct(int type) const;
    Resource* Fail(Resource* resource, int type, const char* name) const;

    ResourceCreator m_creators[kResourceTypeCount] = {};
    std::map<std::string, Resource*> m_shared[kResourceTypeCount];
    std::map<std::string, Resource*> m_local[kResourceTypeCount];
    std::set<Resource*> m_live; // everything made here and not yet destroyed
};

// The failure message of a type ("Failed to create texture: %s\n"), or null for types 14 and 15.
const char* ResourceFailureFormat(int type);

} // namespace th
