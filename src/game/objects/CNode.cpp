// The entity and node bases, the node event map, and the helpers every node kind uses.
#include "game/objects/CNode.h"

#include <cmath>

#include "core/Assert.h"
#include "game/objects/CItem.h"
#include "game/objects/Grid.h"
#include "game/objects/IFactoryHost.h"
#include "scene/Model.h"
#include "sound/ISound.h"

namespace th {

namespace {
// Connects game events to the nodes' virtual methods and holds what the node kinds share. The
// adapters cast the event's target and call OnClick or OnItemReached, so one pair serves every
// table below. The base class answers with methods that do nothing, and a kind overrides what it
// needs. Items leave the line through DestroyItem, either directly or by way of LoseItem, which
// first reports the loss.
void OnNodeClick(CClass* target, const EventArgs&) { static_cast<CNode*>(target)->OnClick(); }
void OnNodeReached(CClass* target, const EventArgs& args) {
    static_cast<CNode*>(target)->OnItemReached(static_cast<CItem*>(args.Object(0)));
}
} // namespace

// The node kinds bind the same virtual operations, so each kind's override answers.
extern const EventMapEntry kCNodeEventMap[];
const EventMapEntry kCNodeEventMap[] = {{&g_evNodeClick, OnNodeClick}, {&g_evNodeReached, OnNodeReached}, {}};
extern const EventMapEntry kCTurnNodeEventMap[];
const EventMapEntry kCTurnNodeEventMap[] = {{&g_evNodeReached, OnNodeReached}, {&g_evNodeClick, OnNodeClick}, {}};
extern const EventMapEntry kCMachineEventMap[];
const EventMapEntry kCMachineEventMap[] = {{&g_evNodeReached, OnNodeReached}, {}};
extern const EventMapEntry kCAssemblyNodeEventMap[];
const EventMapEntry kCAssemblyNodeEventMap[] = {{&g_evNodeReached, OnNodeReached}, {}};
extern const EventMapEntry kCEndNodeEventMap[];
const EventMapEntry kCEndNodeEventMap[] = {{&g_evNodeReached, OnNodeReached}, {}};
extern const EventMapEntry kCStartNodeEventMap[];
const EventMapEntry kCStartNodeEventMap[] = {{&g_evNodeReached, OnNodeReached}, {}};

ClassInfo* CEntity::GetClass() { return &g_classCEntity; }
ClassInfo* CNode::GetClass() { return &g_classCNode; }

void CNode::AddLink(CNode*) {}
// Refuses by default, so a kind that takes border cells must override this.
bool CNode::SetBorder(const BorderCell*, int) { return false; }
void CNode::OnClick() {}
void CNode::OnItemReached(CItem*) {}

// Only four cells are written; the middle row and the translation rely on a new Matrix4 being the
// identity.
Matrix4 RotationY(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix4 m;
    m.At(0, 0) = c;
    m.At(0, 2) = -s;
    m.At(2, 0) = s;
    m.At(2, 2) = c;
    return m;
}

void PlayNodeSound(int source) {
    if (source >= 0 && g_sound) g_sound->Play(source, false);
}

// The -1 can be stored as it is, since PlayNodeSound ignores negative sources.
int CreateNodeSound(const char* effectPath) {
    if (!g_sound || !g_factoryHost || !g_sound->IsSoundEnabled()) return -1;
    return g_factoryHost->CreateEffectSource(effectPath);
}

void LoseItem(CItem* item, CNode& where) {
    if (!item) return;
    TH_ASSERT(g_factoryHost, "set g_factoryHost before running nodes: the host keeps the item list and counts");
    // Reporting and the puff come before DestroyItem, because the item's kind cannot be read once
    // it is deleted.
    g_factoryHost->OnItemLost(item->kind, where.kind, where.x, where.z);
    // A dark puff over the node says where it went (models without one show nothing).
    if (where.model) where.model->PlayEmitter("lost", true, where.worldMatrix ? *where.worldMatrix : Matrix4{});
    DestroyItem(item);
}

void DestroyItem(CItem* item) {
    if (!item) return;
    // The scene entries were made from objects inside the item, and its destructor frees their
    // models and bodies, so the entries must go first.
    item->RemoveFromScene();
    TH_ASSERT(g_factoryHost, "set g_factoryHost before running nodes: the host keeps the item list and counts");
    g_factoryHost->OnItemRemoved(item);
    delete item;
}

} // namespace th
