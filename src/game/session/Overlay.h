// Lines drawn over the factory in the world's own space, after the scene: the game's hint ring and the
// editor's grid both start from this set-up.
#pragma once

namespace th {

class Renderer;
struct ViewRecord;

// Fixed-function, unlit and untextured drawing with the camera's view and projection and no world transform.
void BeginWorldOverlay(Renderer& renderer, const ViewRecord& camera);

} // namespace th
