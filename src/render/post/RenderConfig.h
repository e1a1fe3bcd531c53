// The render configuration: the five quality settings, the per-frame scene draw and the glow chain.
// Reached through g_renderConfig and the scene manager's GetRenderConfig; other parts read the settings.
#pragma once

#include <cstdint>

#include "render/ViewRecord.h"

namespace th {

struct RenderSettings {
    int32_t shadow = 0;            // 0 off, 1 on
    int32_t textureResolution = 0; // 0 low, 1 mid, 2 high
    int32_t textureFilter = 0;     // 0, 1, 2 (anisotropic)
    int32_t material = 0;          // 0 low, 1 mid, 2 high
    int32_t effect = 0;            // quality level of the post-processing chain
};

class RenderConfig {
public:
    virtual ~RenderConfig() = default;

    // Reads the settings and builds the chain; false is fatal for the engine.
    virtual bool Init() = 0;
    virtual void OnDeviceLost() = 0;
    // Reads the settings again and rebuilds the chain.
    virtual void OnDeviceRestore() = 0;
    // Releases the chain at shutdown.
    virtual void Release() = 0;
    // Draws the 3D part of a frame through the glow chain.
    virtual void DrawScene(float time, const ViewRecord* camera) = 0;
    // Milliseconds the latest scene draw took, truncated.
    virtual int GetBackEndTime() = 0;
    virtual void GetCounters(int& drawCalls, int& triangles, int& shadowFaces) = 0;
    // The live settings; callers change them in place.
    virtual RenderSettings& GetSettings() = 0;
};

// The one RenderConfig of the program (see core/Globals.cpp).
extern RenderConfig* g_renderConfig;

} // namespace th
