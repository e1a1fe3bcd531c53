// The resource manager's operations: creation by type, sharing by file name or name, reference counting,
// and the device-lost/restore walk. Reached through g_resourceManager; needs no start-up call.
#pragma once

#include "render/resources/Resource.h"

namespace th {

class ResourceManager {
public:
    virtual ~ResourceManager() = default;

    // File route: a shared type returns the registered resource with one more reference, or loads a new one.
    // Null (with "Failed to create ...: %s\n" logged) when loading fails or the name is null.
    virtual Resource* CreateResource(const char* fileName, int type, bool cached) = 0;
    // In-memory route, shared by name when cached.
    virtual Resource* CreateNamedResource(const char* name, int type, bool cached) = 0;
    // Looks a name up in the type's local, then shared registry; adds no reference.
    virtual Resource* FindResource(const char* name, int type) = 0;
    // Drops one reference; the last one destroys the resource. Null is ignored.
    virtual void ReleaseResource(Resource* resource) = 0;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
};

// The one ResourceManager of the program (see core/Globals.cpp).
extern ResourceManager* g_resourceManager;

} // namespace th
