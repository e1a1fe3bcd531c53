// The world overlay's set-up (see Overlay.h).
#include "game/session/Overlay.h"

#include "game/objects/ViewRecord.h"
#include "render/Renderer.h"

namespace th {

// Puts the renderer in a plain state for world-space lines; with no world transform, callers pass
// positions already in world coordinates.
void BeginWorldOverlay(Renderer& r, const ViewRecord& camera) {
    r.SetVertexShader(nullptr);
    r.SetPixelShader(nullptr);
    r.SetWorldMatrix(Matrix4{});
    r.SetViewMatrix(camera.view);
    r.SetProjectionMatrix(camera.projection);
    r.SetLighting(false);
    r.SetTexture(0, nullptr);
}

} // namespace th
