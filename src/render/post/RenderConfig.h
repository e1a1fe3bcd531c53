// The render configuration: the five quality settings, the per-frame scene draw and the glow chain.
// Reached through g_renderConfig and the scene manager's GetRenderConfig; other parts read the settings.
#pragma once

#include <cstdint>

#include "core/SettingsValues.h"
#include "render/ViewRecord.h"

namespace th {

class RenderConfig {
public:
    virtual ~RenderConfig() = default;

    // Builds the chain for the settings handed on before (GetSettings); false is fatal for the engine.
    virtual bool Init() = 0;
    virtual void OnDeviceLost() = 0;
    // Rebuilds the chain for the live settings.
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
