// The node kinds' linking, clicks, emission and the handlers of items reaching them.
#include "game/objects/NodeKinds.h"

#include <cmath>
#include <numbers>

#include "core/Assert.h"
#include "core/math/MathLib.h"
#include "game/objects/CItem.h"
#include "game/objects/GameRandom.h"
#include "game/objects/Grid.h"
#include "game/objects/IFactoryHost.h"
#include "scene/Model.h"

namespace th {

namespace {

// Runs the production line: start nodes emit raw parts, turn points route them, machines convert
// them, the assembly joins three parts into a car and the end node counts red cars. SetBorder
// collects a node's exits before any item arrives. CItem::Update then reports each arrival to
// OnItemReached, which picks an exit and calls SendOut, or gives the item up through LoseItem.
// SendOut also enters the item in the queue of a following turn point. Random exits and raw parts
// draw on one shared generator, so the order of draws affects whether a run can be repeated.
constexpr float kMachineTime = 2000.0f; // ms an item spends inside a machine
constexpr float kTurnHold = 1000.0f;    // ms a new queue head holds before its turn point
constexpr int kEmissionInterval = 4;    // a part leaves once the counter passes this many clock seconds

constexpr MachineRecipe kEngineRecipe{ItemCrucible, ItemMotor, "start", {"smoke1", "smoke2", "lamp"}, ".\\Sound\\Engine.wav"};
constexpr MachineRecipe kBodyRecipe{ItemArmor, ItemCarBody, "start", {"start", "lamp", nullptr}, ".\\Sound\\Body.wav"};
constexpr MachineRecipe kColorRecipe{ItemCar, ItemRedCar, nullptr, {"color", "lamp1", "lamp2"}, ".\\Sound\\Color.wav"};
constexpr const char* kAssemblySound = ".\\Sound\\Assembly.wav";
constexpr const char* kEndSound = ".\\Sound\\End.wav";

// Exit and entry cells of a big node: outgoing cells become exits; says whether any cell led in.
template <int N>
bool TakeBorder(NodeExits<N>& exits, const BorderCell* cells, int count) {
    bool incoming = false;
    for (int i = 0; cells && i < count; ++i) {
        // Anything other than 1 counts as leading in, not just 0. Null cells give no exits and a
        // false result.
        if (cells[i].outgoing == 1) exits.Add(cells[i]);
        else incoming = true;
    }
    return incoming;
}

void PlayEffects(CNode& node, const char* animation, std::initializer_list<const char*> emitters) {
    if (!node.model) return;
    if (animation) node.model->PlayAnimation(animation, false);
    const Matrix4 identity;
    // Null names are skipped, so a recipe with fewer than three emitters can pad its list.
    for (const char* e : emitters)
        if (e) node.model->PlayEmitter(e, true, node.worldMatrix ? *node.worldMatrix : identity);
}

} // namespace

template <int N>
int NodeExits<N>::Draw() const {
    const int usable = Usable();
    // The remainder lies in 0..usable-1. A single exit still uses up a random number, while a node
    // with none leaves the generator untouched.
    return usable > 0 ? GameRand() % usable : -1;
}

// The item must be moved before it is queued, because Enqueue sorts by its position. With `place`
// false, x and z are ignored and the item goes on from where it stands.
void SendOut(CItem* item, CNode* successor, int direction, float x, float z, bool place) {
    if (place) item->MoveTo(x, z);
    item->node = successor;
    item->SetDirection(direction);
    if (successor && successor->kind == KindTurn) static_cast<CTurnNode*>(successor)->Enqueue(item);
}

// --- Turn point ----------------------------------------------------------------------------------------

CTurnNode::CTurnNode() {
    kind = KindTurn;
    // Items run right up to the centre before they turn; with ArriveEarly they would report 37.5
    // units sooner.
    arrivalMode = ArriveAtCentre;
}

ClassInfo* CTurnNode::GetClass() { return &g_classCTurnNode; }

bool CTurnNode::SetBorder(const BorderCell* cells, int count) {
    // A turn point needs at least one cell leading in and one leading out. x and z must already be
    // set, as the base matrix copies them.
    if (!TakeBorder(m_exits, cells, count) || m_exits.count == 0) return false;
    m_baseMatrix = Matrix4{};
    m_baseMatrix.At(3, 0) = x;
    m_baseMatrix.At(3, 2) = z;
    PointAlongCurrentExit();
    return true;
}

void CTurnNode::PointAlongCurrentExit() {
    if (!worldMatrix || m_exits.count == 0) return;
    // Directions 1 to 4 become 0, 90, 180 and 270 degrees. Each call starts from the unrotated
    // base matrix, so repeated clicks do not add up.
    const float angle = static_cast<float>(m_exits.directions[m_currentExit] - 1) * std::numbers::pi_v<float> / 2;
    *worldMatrix = Matrix4Multiply(RotationY(angle), m_baseMatrix);
}

void CTurnNode::OnClick() {
    if (m_exits.count == 0) return;
    // With three exits the clicks run 0, 1, 2 and back to 0. Items read the exit on arrival, so a
    // click also redirects those already queued.
    m_currentExit = (m_currentExit + 1) % m_exits.count;
    PointAlongCurrentExit();
}

void CTurnNode::ResetOrientation() {
    m_currentExit = 0;
    // The queue is only forgotten here; its items are neither deleted nor unlinked from one
    // another.
    m_queueHead = nullptr;
    PointAlongCurrentExit();
}

// Keeps the queue sorted with the nearest item first. Against queued distances of 30 and 80, a new
// item at 50 goes between them; on a tie the one already queued stays ahead. Walking a pointer to
// the link lets the head be replaced without a special case.
void CTurnNode::Enqueue(CItem* item) {
    item->distance = std::fabs((item->itemPosition.x - x) + (item->itemPosition.z - z));
    item->nextInQueue = nullptr;
    CItem** link = &m_queueHead;
    while (*link && (*link)->distance <= item->distance)
        link = &(*link)->nextInQueue;
    item->nextInQueue = *link;
    *link = item;
    // The newcomer may have become the head, so the flag is set afresh. Only the leader may move
    // on within 25 units of the node; the others stop there in CItem::Update.
    for (CItem* q = m_queueHead; q; q = q->nextInQueue)
        q->leader = false;
    m_queueHead->leader = true;
}

void CTurnNode::OnItemReached(CItem* item) {
    if (!item) return;
    // Normally the item is the head; unlinking it wherever it stands keeps the queue whole either way.
    for (CItem** link = &m_queueHead; *link; link = &(*link)->nextInQueue)
        if (*link == item) {
            *link = item->nextInQueue;
            break;
        }
    // From here the queue no longer refers to the item, so it can be deleted or entered in the
    // next turn point's queue.
    item->nextInQueue = nullptr;
    if (CItem* head = m_queueHead) {
        for (CItem* q = head; q; q = q->nextInQueue)
            q->leader = false;
        head->leader = true;
        head->waiting = true;
        // The hold runs from the new head's last update: one updated at 5000 ms is held until
        // 6000. It only stops the item within 25 units of the node, so a head still farther away
        // keeps moving and may use up the hold on the way.
        head->waitStart = head->lastUpdate;
        head->waitDuration = kTurnHold;
    }
    if (m_currentExit >= m_exits.Usable()) { // nowhere to go: a line whose linking failed
        LoseItem(item, *this);
        return;
    }
    SendOut(item, m_exits.successors[m_currentExit], m_exits.directions[m_currentExit], 0, 0, false);
}

// --- Start node ----------------------------------------------------------------------------------------

CStartNode::CStartNode() { kind = KindStart; }

ClassInfo* CStartNode::GetClass() { return &g_classCStartNode; }

bool CStartNode::SetBorder(const BorderCell* cells, int count) {
    TakeBorder(m_exits, cells, count);
    // Whether any cell leads in does not matter here, since parts begin their way at this node.
    return m_exits.count > 0;
}

void CStartNode::ResetEmission() {
    m_counter = 0;
    // The clock counts down in survival and up otherwise (a mission, or the menus' backdrop, which has no mode).
    const int mode = g_factoryHost ? g_factoryHost->GetMode() : GameModeNone;
    // The host is not null in the survival branch, because a missing host yields GameModeNone.
    m_lastClock = mode == GameModeSurvival ? g_factoryHost->GetTimeLimit() : 0;
}

void CStartNode::TickEmission(int clock, int index) {
    const int mode = g_factoryHost ? g_factoryHost->GetMode() : GameModeNone;
    // Either way elapsed time counts as positive: in survival a clock going from 60 to 58 adds 2,
    // otherwise one going from 58 to 60 does.
    m_counter += mode == GameModeSurvival ? m_lastClock - clock : clock - m_lastClock;
    m_lastClock = clock;
    // With a clock that ticks by one, the part leaves on the fifth second, as 4 is not enough. Any
    // excess is dropped by the reset.
    if (m_counter <= kEmissionInterval) return;
    m_counter = 0;
    const int a = m_exits.Draw(); // the exit is drawn before the kind: ChooseRawPart re-seeds
    if (a < 0) return;            // never linked: nothing to emit onto
    m_chosenExit = a;
    TH_ASSERT(g_factoryHost, "set g_factoryHost before ticking start nodes: the host chooses the parts");
    const int partKind = g_factoryHost->ChooseRawPart(index);
    auto* item = new CItem;
    // Place comes before SendOut, which may queue the item by its position. Its result can be
    // ignored: kind and time are set even when a model fails to load, so the item still runs.
    item->Place(m_exits.centreX[a], m_exits.centreZ[a], partKind);
    SendOut(item, m_exits.successors[a], m_exits.directions[a], 0, 0, false);
    g_factoryHost->OnItemAdded(item);
}

// --- Machines ------------------------------------------------------------------------------------------

CMachineNode::CMachineNode(int nodeKind, const MachineRecipe& recipe) : m_recipe(recipe) {
    kind = nodeKind;
    // The source is -1 when effects are off or no host exists, and the machine then works
    // silently.
    m_soundSource = CreateNodeSound(recipe.sound);
}

bool CMachineNode::SetBorder(const BorderCell* cells, int count) {
    const bool incoming = TakeBorder(m_exits, cells, count);
    return incoming && m_exits.count > 0;
}

void CMachineNode::OnItemReached(CItem* item) {
    if (!item) return;
    // A wrong kind is refused before the exit is drawn, so it never shifts the sequence of exit choices.
    const int a = item->kind == m_recipe.accepts ? m_exits.Draw() : -1;
    if (a < 0) {
        LoseItem(item, *this);
        return;
    }
    m_chosenExit = a;
    // The item jumps to the exit cell at once but stays hidden and still for 2000 ms.
    // CItem::Update then shows it and calls ChangeKind, which reads the targetKind set here, so
    // the new kind appears only as it leaves.
    item->Hide(kMachineTime);
    item->targetKind = m_recipe.makes;
    PlayEffects(*this, m_recipe.animation, {m_recipe.emitters[0], m_recipe.emitters[1], m_recipe.emitters[2]});
    PlayNodeSound(m_soundSource);
    SendOut(item, m_exits.successors[a], m_exits.directions[a], m_exits.centreX[a], m_exits.centreZ[a], true);
}

CEngineNode::CEngineNode() : CMachineNode(KindEngine, kEngineRecipe) {}
ClassInfo* CEngineNode::GetClass() { return &g_classCEngineNode; }
CBodyNode::CBodyNode() : CMachineNode(KindBody, kBodyRecipe) {}
ClassInfo* CBodyNode::GetClass() { return &g_classCBodyNode; }
CColorNode::CColorNode() : CMachineNode(KindColor, kColorRecipe) {}
ClassInfo* CColorNode::GetClass() { return &g_classCColorNode; }

// --- Assembly ------------------------------------------------------------------------------------------

CAssemblyNode::CAssemblyNode() {
    kind = KindAssembly;
    m_soundSource = CreateNodeSound(kAssemblySound);
}

ClassInfo* CAssemblyNode::GetClass() { return &g_classCAssemblyNode; }

bool CAssemblyNode::SetBorder(const BorderCell* cells, int count) {
    const bool incoming = TakeBorder(m_exits, cells, count);
    return incoming && m_exits.count > 0;
}

// Pairs must be tested before single parts, or motor and misc would give 1 instead of 5. A full
// set gives 0, the same as an empty node.
int CAssemblyNode::IconTexture(bool motor, bool carbody, bool misc) {
    if (motor && carbody && misc) return 0;
    if (motor && carbody) return 4;
    if (motor && misc) return 5;
    if (carbody && misc) return 6;
    if (motor) return 1;
    if (carbody) return 2;
    if (misc) return 3;
    return 0;
}

void CAssemblyNode::OnItemReached(CItem* item) {
    if (!item) return;
    bool* flag = nullptr;
    CItem** slot = nullptr;
    switch (item->kind) {
    case ItemMotor:
        flag = &m_hasMotor, slot = &m_motor;
        break;
    case ItemCarBody:
        flag = &m_hasCarBody, slot = &m_carBody;
        break;
    case ItemMisc:
        flag = &m_hasMisc, slot = &m_misc;
        break;
    default:
        break;
    }
    // A kind with no slot and a second part of a kind already held are both refused, and end in
    // LoseItem below.
    const bool accepted = slot && !*slot;
    if (accepted) {
        *flag = true;
        *slot = item;
    }
    // The full set is left out because EmitCar, called at the end, sets the icon to 0 itself.
    if (model && !(m_hasMotor && m_hasCarBody && m_hasMisc))
        model->SetIconTexture(IconTexture(m_hasMotor, m_hasCarBody, m_hasMisc));
    if (accepted) {
        SetHeldLamp(item->kind, true);
        item->Hide(0); // parked for good: only the car that uses it ends it
        item->MoveTo(0, 0);
        // Without a node a parked item can neither move nor report an arrival. The slot pointer
        // keeps it reachable until EmitCar destroys it.
        item->node = nullptr;
        PlayEffects(*this, "start", {"spark1", "spark2"});
        PlayNodeSound(m_soundSource);
    } else {
        LoseItem(item, *this);
    }
    if (m_hasMotor && m_hasCarBody && m_hasMisc) EmitCar();
}

void CAssemblyNode::EmitCar() {
    // The parts leave the host's list before the car enters it. Clearing each slot matters, since
    // the pointer is dead once DestroyItem returns.
    for (CItem** part : {&m_motor, &m_carBody, &m_misc}) {
        DestroyItem(*part);
        *part = nullptr;
    }
    m_hasMotor = m_hasCarBody = m_hasMisc = false;
    for (int kind : {ItemMotor, ItemCarBody, ItemMisc})
        SetHeldLamp(kind, false);
    const int a = m_exits.Draw();
    if (a >= 0) {
        m_chosenExit = a;
        auto* car = new CItem;
        car->Place(m_exits.centreX[a], m_exits.centreZ[a], ItemCar);
        // The car already stands on the exit cell, so SendOut gets no position and only sets the
        // node, direction and queue.
        SendOut(car, m_exits.successors[a], m_exits.directions[a], 0, 0, false);
        TH_ASSERT(g_factoryHost, "set g_factoryHost before running nodes: the host keeps the item list and counts");
        g_factoryHost->OnItemAdded(car);
    }
    if (model) model->SetIconTexture(0);
}

// Forgets the parts without deleting them, unlike EmitCar; calling DestroyItem here would delete
// them a second time.
void CAssemblyNode::ResetSlots() {
    for (CItem** part : {&m_motor, &m_carBody, &m_misc})
        *part = nullptr; // the game destroys every item on a restart, parked ones included
    m_hasMotor = m_hasCarBody = m_hasMisc = false;
    for (int kind : {ItemMotor, ItemCarBody, ItemMisc})
        SetHeldLamp(kind, false);
    if (model) model->SetIconTexture(0);
}

// Does nothing for a kind the assembly does not hold or for a node without a model. `on` false
// switches the same emitter off.
void CAssemblyNode::SetHeldLamp(int itemKind, bool on) {
    const char* lamp = itemKind == ItemMotor     ? "motor"
                       : itemKind == ItemCarBody ? "body"
                       : itemKind == ItemMisc    ? "misc"
                                                 : nullptr;
    if (!model || !lamp) return;
    const Matrix4 identity;
    model->PlayEmitter(lamp, on, worldMatrix ? *worldMatrix : identity);
}

// --- End node ------------------------------------------------------------------------------------------

CEndNode::CEndNode() {
    kind = KindEnd;
    m_soundSource = CreateNodeSound(kEndSound);
}

ClassInfo* CEndNode::GetClass() { return &g_classCEndNode; }

bool CEndNode::SetBorder(const BorderCell* cells, int count) {
    // The direction serves as the array index, so cells outside 0-4 are skipped. If two entry
    // cells share a direction, the later one wins.
    for (int i = 0; cells && i < count; ++i)
        if (cells[i].outgoing == 0 && cells[i].direction >= 0 && cells[i].direction <= 4) {
            m_entryX[cells[i].direction] = cells[i].x;
            m_entryZ[cells[i].direction] = cells[i].z;
        }
    return true;
}

void CEndNode::OnItemReached(CItem* item) {
    if (!item) return;
    // Only a red car counts as built. An unpainted ItemCar that gets here is lost like any other
    // part.
    if (item->kind == ItemRedCar) {
        PlayNodeSound(m_soundSource);
        TH_ASSERT(g_factoryHost, "set g_factoryHost before running nodes: a car built without it is lost");
        g_factoryHost->OnCarBuilt();
        DestroyItem(item);
    } else {
        LoseItem(item, *this);
    }
}

// Draw is defined in this source file, so other files can link only to the sizes instantiated
// here; a node with another exit count needs its own line.
template struct NodeExits<3>;
template struct NodeExits<7>;
template struct NodeExits<8>;

} // namespace th
