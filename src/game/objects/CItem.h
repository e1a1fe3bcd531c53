// Items: the parts and cars that ride on platforms along the paths between nodes.
#pragma once

#include "core/math/MathTypes.h"
#include "game/objects/CEntity.h"
#include "scene/SceneTypes.h"

namespace th {

class CNode;

enum ItemKind {
    ItemCrucible = 0,
    ItemArmor = 1,
    ItemMisc = 2,
    ItemMotor = 3,
    ItemCarBody = 4,
    ItemCar = 5,
    ItemRedCar = 6,
    kItemKindCount = 7
};

inline constexpr float kItemSpeed = 25.0f; // units per second: one cell
inline constexpr float kPlatformHeight = 4.0f;
inline constexpr float kItemHeight = 8.0f;
inline constexpr float kQueueGap = 25.0f; // a queued item waits one cell before its node
inline constexpr const char* kPlatformModel = ".\\Entity\\Platform\\Platform.mdl";

// The model file of an item kind, or null outside 0-6.
const char* ItemModelPath(int kind);

class CItem : public CEntity {
public:
    ClassInfo* GetClass() override;
    // Releases the models and bodies the item has (after RemoveFromScene and the game's OnItemRemoved).
    ~CItem() override;

    // Loads the two models, creates the bodies and enters the scene at (x, z); false when a model or body
    // cannot be created (the item then lacks it, and nothing below touches what is missing).
    bool Place(float x, float z, int kind);
    // Direction 1-4 sets the velocity to 25 units per second along it; other values change nothing.
    void SetDirection(int direction);
    // One frame of movement at engine time t (milliseconds).
    void Update(float t);
    // Becomes the target kind (new model), telling the game.
    void ChangeKind();
    void RemoveFromScene();

    // Moves both the platform and the item to (x, z), heights unchanged.
    void MoveTo(float x, float z);
    // Hides the item inside a machine for `duration` ms (0: for good), starting at its last update.
    void Hide(float duration);
    bool HasArrived() const;

    Vector3 velocity;
    CNode* node = nullptr;
    int direction = 0;
    Vector3 platformPosition;
    Vector3 itemPosition;
    int kind = 0;
    float lastUpdate = 0;
    SceneObject platform;
    SceneObject item;
    SceneEntry* platformEntry = nullptr;
    SceneEntry* itemEntry = nullptr;
    bool hidden = false;
    float hiddenSince = 0;
    float hiddenFor = 0;
    bool waiting = false;
    float waitStart = 0;
    float waitDuration = 0;
    int targetKind = 0;
    bool leader = false;
    float distance = 0;
    CItem* nextInQueue = nullptr;

private:
    void SetVisible(bool visible);
    void SyncScene();
};

} // namespace th
