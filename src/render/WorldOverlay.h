// Lines drawn over the factory in the world's own space, after the scene: the game's signs (the hint, lost
// parts, turn points) and the editor's grid all start from this set-up.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

class Renderer;
struct ViewRecord;

// The dark edge round a sign drawn over the factory, so that it reads on every machine's accent and on the floor.
inline constexpr Color kOverlayOutline{0.06f, 0.07f, 0.09f, 1};

// Fixed-function, unlit and untextured drawing with the camera's view and projection and no world transform.
// `overScene`: drawn over whatever the scene drew there (a part on a turntable hides no sign); EndWorldOverlay
// then gives the depth test back to the next drawing.
void BeginWorldOverlay(Renderer& renderer, const ViewRecord& camera, bool overScene = false);
void EndWorldOverlay(Renderer& renderer);

// A stroke of half width `halfWidth` from `from` to `to`, flat on their height: lines side by side across it,
// close enough to read as one band at any zoom.
void DrawStroke(Renderer& renderer, const Vector3& from, const Vector3& to, float halfWidth, const Color& colour);
// The stroke with a dark edge `edge` wide round it, its ends included.
void DrawOutlinedStroke(Renderer& renderer, const Vector3& from, const Vector3& to, float halfWidth, const Color& colour,
                        float edge = 1.0f);

} // namespace th
