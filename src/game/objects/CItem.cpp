// Items: placement in the scene, movement along one axis towards the next node, the queue stop before a
// turn node, the hold, the hidden time inside a machine and the arrival test.
#include "game/objects/CItem.h"

#include <cmath>

#include "core/Assert.h"
#include "core/IEngine.h"
#include "game/objects/CNode.h"
#include "game/objects/IFactoryHost.h"
#include "scene/Model.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"

namespace th {

namespace {

constexpr const char* kItemModels[kItemKindCount] = {
    ".\\Entity\\Crucible\\Crucible.mdl", ".\\Entity\\Armor\\Armor.mdl",     ".\\Entity\\Misc\\Misc.mdl",
    ".\\Entity\\Motor\\Motor.mdl",       ".\\Entity\\CarBody\\CarBody.mdl", ".\\Entity\\Car\\Car.mdl",
    ".\\Entity\\RedCar\\RedCar.mdl",
};

// Creates the model and body of one scene object and enters it at `position`; false when either is missing.
bool Enter(SceneObject& object, SceneEntry*& entry, const char* modelPath, const Vector3& position) {
    object.model = modelPath ? g_sceneManager->CreateModel(modelPath) : nullptr;
    object.physics = g_sceneManager->CreatePhysics();
    if (!object.model || !object.physics) return false;
    object.physics->SetPosition(position);
    object.visible = true;
    entry = g_sceneManager->AddObject(&object);
    return true;
}

} // namespace

const char* ItemModelPath(int kind) { return kind >= 0 && kind < kItemKindCount ? kItemModels[kind] : nullptr; }

ClassInfo* CItem::GetClass() { return &g_classCItem; }

CItem::~CItem() {
    if (!g_sceneManager) return;
    g_sceneManager->DeleteModel(platform.model);
    g_sceneManager->DeleteModel(item.model);
    g_sceneManager->DeletePhysics(platform.physics);
    g_sceneManager->DeletePhysics(item.physics);
}

bool CItem::Place(float x, float z, int newKind) {
    platformPosition = {x, kPlatformHeight, z};
    itemPosition = {x, kItemHeight, z};
    // Kind and time first: an item whose models failed still moves from now on, not from time 0.
    kind = newKind;
    lastUpdate = g_factoryHost ? g_factoryHost->GetGameTime() : g_engine ? g_engine->GetTime() : 0; // items live in game time
    if (!Enter(platform, platformEntry, kPlatformModel, platformPosition)) return false;
    return Enter(item, itemEntry, ItemModelPath(newKind), itemPosition);
}

void CItem::SetDirection(int d) {
    switch (d) {
    case 1:
        velocity = {-kItemSpeed, 0, 0};
        break;
    case 2:
        velocity = {0, 0, kItemSpeed};
        break;
    case 3:
        velocity = {kItemSpeed, 0, 0};
        break;
    case 4:
        velocity = {0, 0, -kItemSpeed};
        break;
    default:
        return;
    }
    direction = d;
}

void CItem::MoveTo(float x, float z) {
    platformPosition.x = itemPosition.x = x;
    platformPosition.z = itemPosition.z = z;
}

void CItem::SetVisible(bool visible) {
    platform.visible = visible;
    item.visible = visible;
}

void CItem::Hide(float duration) {
    hidden = true;
    hiddenSince = lastUpdate;
    hiddenFor = duration;
    SetVisible(false);
}

bool CItem::HasArrived() const {
    if (!node) return false;
    const float early = node->arrivalMode == ArriveEarly ? kEarlyArrival : 0.0f;
    switch (direction) {
    case 1:
        return node->x >= itemPosition.x - early;
    case 2:
        return node->z <= itemPosition.z + early;
    case 3:
        return node->x <= itemPosition.x + early;
    case 4:
        return node->z >= itemPosition.z - early;
    default:
        return false;
    }
}

void CItem::Update(float t) {
    if (hidden) {
        if (hiddenFor > 0 && t - hiddenSince >= hiddenFor) {
            hidden = false;
            SetVisible(true);
            ChangeKind();
        } else {
            lastUpdate = t;
            return;
        }
    }
    if (!node) { // an item nobody sent anywhere stands still
        lastUpdate = t;
        return;
    }
    // The distance along the way the item runs. Lanes between big nodes run half a cell beside the next node's
    // centre; summing both differences would take that half cell off (or add it), and an item leaving a
    // machine on the wrong side of the next node's centre would count as queued before it and never move.
    distance = direction == 1 || direction == 3   ? std::fabs(node->x - itemPosition.x)
               : direction == 2 || direction == 4 ? std::fabs(node->z - itemPosition.z)
                                                  : std::fabs((node->x - itemPosition.x) + (node->z - itemPosition.z));
    if (waiting && distance <= kQueueGap) {
        if (t - waitStart < waitDuration) {
            lastUpdate = t;
            return;
        }
        waiting = false;
        waitStart = 0;
        waitDuration = 0;
    }
    if (!leader && distance <= kQueueGap) {
        lastUpdate = t;
        return;
    }
    const float step = (t - lastUpdate) * 0.001f;
    platformPosition.x += velocity.x * step;
    platformPosition.y += velocity.y * step;
    platformPosition.z += velocity.z * step;
    itemPosition.x += velocity.x * step;
    itemPosition.y += velocity.y * step;
    itemPosition.z += velocity.z * step;
    lastUpdate = t;
    if (HasArrived()) SendGameEvent(node, g_evNodeReached, {this});
    SyncScene();
}

void CItem::SyncScene() {
    if (platform.physics) platform.physics->SetPosition(platformPosition);
    if (item.physics) item.physics->SetPosition(itemPosition);
    if (platformEntry) g_sceneManager->UpdateObject(platformEntry);
    if (itemEntry) g_sceneManager->UpdateObject(itemEntry);
}

void CItem::ChangeKind() {
    // An unknown target kind would move the game's counts to a type that does not exist: nothing changes.
    const char* path = ItemModelPath(targetKind);
    if (!path) return;
    TH_ASSERT(g_factoryHost, "set g_factoryHost before running items: the host keeps the item counts");
    g_factoryHost->OnItemTypeChanged(kind, targetKind);
    g_sceneManager->DeleteModel(item.model);
    item.model = g_sceneManager->CreateModel(path);
    kind = targetKind;
}

void CItem::RemoveFromScene() {
    if (platformEntry) g_sceneManager->RemoveObject(platformEntry);
    if (itemEntry) g_sceneManager->RemoveObject(itemEntry);
    platformEntry = itemEntry = nullptr;
}

} // namespace th
