// A map record's model and body in the scene, made and taken out through the scene manager.
#include "game/maps/MapScene.h"

#include <numbers>

#include "core/math/MathLib.h"
#include "game/maps/MapFile.h"
#include "game/objects/Grid.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"

namespace th {

// Puts a map record into the scene and takes it out again, keeping what was made on the record
// itself. The rotation becomes an angle, with 1 as no turn and 3 as pi, then the 3 x 3 part of a
// rotation matrix for the body. Placing stops at the first refusal, and releasing copes with any
// such partial state.
float RecordAngle(int rotation) { return static_cast<float>(rotation - 1) * std::numbers::pi_v<float> / 2; }

Matrix3 TurnMatrix(float angle) {
    const Matrix4 r = RotationY(angle);
    return Matrix3{{r.At(0, 0), r.At(0, 1), r.At(0, 2), r.At(1, 0), r.At(1, 1), r.At(1, 2), r.At(2, 0), r.At(2, 1), r.At(2, 2)}};
}

ScenePlaceFailure PlaceInScene(MapEntity& e) {
    e.sceneObject.visible = true;
    e.sceneObject.model = g_sceneManager->CreateModel(e.modelPath.c_str());
    if (!e.sceneObject.model) return ScenePlaceFailure::Model;
    e.sceneObject.physics = g_sceneManager->CreatePhysics();
    if (!e.sceneObject.physics) return ScenePlaceFailure::Physics;
    e.sceneObject.physics->SetPosition({e.x, 0, e.z});
    e.sceneObject.physics->SetRotation(TurnMatrix(RecordAngle(e.rotation)));
    // Added last, once the body has its position and rotation, so the scene is never handed a
    // half-prepared object.
    e.sceneEntry = g_sceneManager->AddObject(&e.sceneObject);
    return e.sceneEntry ? ScenePlaceFailure::None : ScenePlaceFailure::Entry;
}

void ReleaseFromScene(MapEntity& e) {
    // The entry goes first, while the model and body its object refers to still exist.
    if (e.sceneEntry) g_sceneManager->RemoveObject(e.sceneEntry);
    if (e.sceneObject.model) g_sceneManager->DeleteModel(e.sceneObject.model);
    if (e.sceneObject.physics) g_sceneManager->DeletePhysics(e.sceneObject.physics);
    e.sceneEntry = nullptr;
    // Clearing the pointers makes a second release do nothing.
    e.sceneObject = SceneObject{};
}

} // namespace th
