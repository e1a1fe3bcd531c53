// A map record in the scene: its model and body made, placed and turned as the record says, and taken out
// again. Shared by the loader of a run's map and the editor, which word their failures each their own way.
#pragma once

#include "core/math/MathTypes.h"

namespace th {

struct MapEntity;

// Which step the scene refused; None when the record is in the scene.
enum class ScenePlaceFailure { None, Model, Physics, Entry };

// The turn of a record's rotation (1-4, quarter turns; 1 is none) about the vertical axis, in radians, and as
// a matrix.
float RecordAngle(int rotation);
Matrix3 TurnMatrix(float angle);

// Makes the record's model (from its model path) and body and adds it to the scene. What was made before a
// refusal stays on the record for ReleaseFromScene.
ScenePlaceFailure PlaceInScene(MapEntity& e);
// Takes the record out of the scene and deletes what PlaceInScene made (whatever of it there is).
void ReleaseFromScene(MapEntity& e);

} // namespace th
