// The node base: every machine and junction of the line. Nodes are created by the game when a mission
// starts, linked to their successors, and answer "NODE_CLICK" and "NODE_REACHED".
#pragma once

#include "core/math/MathTypes.h"
#include "game/objects/CEntity.h"

namespace th {

class CItem;
class Model;

enum NodeKind {
    KindNone = 0,
    KindPath = 1,
    KindTurn = 2,
    KindStart = 3,
    KindEnd = 4,
    KindEngine = 5,
    KindColor = 6,
    KindBody = 7,
    KindAssembly = 8
};
enum ArrivalMode { ArriveAtCentre = 0, ArriveEarly = 1 };
inline constexpr float kEarlyArrival = 37.5f;

// One path cell next to a node, as the mission loader describes it.
struct BorderCell {
    float x = 0, z = 0;
    int direction = 0; // 1-4
    int outgoing = 0;  // 1 leads away from the node, 0 leads in
};

class CNode : public CEntity {
public:
    ClassInfo* GetClass() override;

    // Appends a successor; the n-th successor belongs to the n-th exit.
    virtual void AddLink(CNode* successor);
    // Takes the node's neighbouring path cells; false when the node cannot work with them.
    virtual bool SetBorder(const BorderCell* cells, int count);
    // "NODE_CLICK".
    virtual void OnClick();
    // "NODE_REACHED": the item has arrived.
    virtual void OnItemReached(CItem* item);

    bool visited = false;
    int kind = KindNone;
    int arrivalMode = ArriveEarly;
    float x = 0, z = 0;
    Matrix4* worldMatrix = nullptr; // the node's scene object transform, set by the game
    Model* model = nullptr;         // set by the game
};

// Plays the node's effect sound (no source: silence).
void PlayNodeSound(int source);
// A source for the node's effect when sound effects are on, else -1.
int CreateNodeSound(const char* effectPath);
// Destroys an item the line no longer needs: out of the scene, out of the game's list, deleted.
void DestroyItem(CItem* item);
// Destroys an item the line lost at a node, after telling the game (OnItemLost) and puffing over the node.
void LoseItem(CItem* item, CNode& where);

} // namespace th
