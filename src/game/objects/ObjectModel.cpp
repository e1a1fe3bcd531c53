// Object model: class and event registries (filled during static construction, base classes first),
// dispatch tables, and the event queue with its packed argument buffers.
#include "game/objects/ObjectModel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/ISystem.h"
#include "core/math/SmallAlloc.h"

namespace th {

// Event maps of the classes that handle events, defined beside their handlers.
extern const EventMapEntry kCNodeEventMap[];
extern const EventMapEntry kCTurnNodeEventMap[];
extern const EventMapEntry kCMachineEventMap[];
extern const EventMapEntry kCAssemblyNodeEventMap[];
extern const EventMapEntry kCEndNodeEventMap[];
extern const EventMapEntry kCStartNodeEventMap[];
extern const EventMapEntry kCCameraViewEventMap[];

GameEvent g_evNodeClick, g_evNodeReached, g_evCameraMouseMoveEdge, g_evCameraMouseMoveKey, g_evCameraStopMove, g_evCameraWheel,
    g_evCameraRotation, g_evCameraDefault, g_evCameraDrag;

ClassInfo g_classCClass, g_classCEntity, g_classCNode, g_classCItem, g_classCAssemblyNode, g_classCBodyNode, g_classCColorNode,
    g_classCEndNode, g_classCEngineNode, g_classCStartNode, g_classCTurnNode, g_classCCamera, g_classCCameraView;

namespace {

// A map holding only the null terminator. RegisterGameClass also puts it in place of a null map,
// so a registered class has a list to walk even when it handles nothing.
constexpr EventMapEntry kNoEvents[] = {{nullptr, nullptr}};

// Registration pushes at the front, so the newest class comes first. The table builder doesn't
// depend on this order, because it follows the base pointers.
ClassInfo* g_classList = nullptr;
GameEvent* g_events[kMaxGameEvents];
int g_eventCount = 0;

struct QueuedEvent {
    GameEvent* event;
    ClassInfo* targetClass;
    CClass* target;
    uint8_t* arguments; // SmallAlloc'd copy, null without arguments
};

// A growable ring kept as a vector and a read position; draining it keeps its capacity, so a running line
// allocates nothing here in steady state.
std::vector<QueuedEvent> g_queue;
size_t g_queueHead = 0;

// Bytes one argument takes in the packed buffer. Arguments follow each other without padding, so
// "ii" gives offsets 0 and 4 and a size of 8. An unknown code takes no space.
int ArgumentBytes(char code) {
    switch (code) {
    case 'e':
        return static_cast<int>(sizeof(CClass*)); // NOLINT(bugprone-sizeof-expression): a pointer is 8 bytes on this platform
    case 'f':
    case 'i':
        return 4;
    case 's':
        return kEventStringSize;
    case 'v':
        return static_cast<int>(sizeof(Vector3));
    default:
        return 0;
    }
}

// Registers everything in the one fixed order, so no other file's static construction order matters.
struct Registrar {
    // Events get their index from this order, from 0 for NODE_CLICK to 8 for CAMERA_DRAG. Classes
    // must come base first, because RegisterGameClass looks the base up at once and a base not yet
    // listed would stay null.
    Registrar() {
        RegisterEvent(g_evNodeClick, "NODE_CLICK", nullptr);
        RegisterEvent(g_evNodeReached, "NODE_REACHED", "e");
        // This event and the next share a name but get indices 2 and 3. Dispatch goes by index, so
        // a class can handle them differently.
        RegisterEvent(g_evCameraMouseMoveEdge, "CAMERA_MOUSEMOVE", "i");
        RegisterEvent(g_evCameraMouseMoveKey, "CAMERA_MOUSEMOVE", "i");
        RegisterEvent(g_evCameraStopMove, "CAMERA_STOP_MOVE", nullptr);
        RegisterEvent(g_evCameraWheel, "CAMERA_WHEEL", "i");
        RegisterEvent(g_evCameraRotation, "CAMERA_ROTATION", "ii");
        RegisterEvent(g_evCameraDefault, "CAMERA_DEFAULT", nullptr);
        RegisterEvent(g_evCameraDrag, "CAMERA_DRAG", "iii");

        // No class is registered as "NULL", so the lookup finds nothing and the base chain ends at
        // this record.
        RegisterGameClass(g_classCClass, "CClass", "NULL", kNoEvents);
        RegisterGameClass(g_classCEntity, "CEntity", "CClass", kNoEvents);
        RegisterGameClass(g_classCNode, "CNode", "CEntity", kCNodeEventMap);
        RegisterGameClass(g_classCItem, "CItem", "CEntity", kNoEvents);
        RegisterGameClass(g_classCAssemblyNode, "CAssemblyNode", "CNode", kCAssemblyNodeEventMap);
        // The body, colour and engine nodes share one map and name CNode as their base:
        // CMachineNode, their C++ base, has no class record.
        RegisterGameClass(g_classCBodyNode, "CBodyNode", "CNode", kCMachineEventMap);
        RegisterGameClass(g_classCColorNode, "CColorNode", "CNode", kCMachineEventMap);
        RegisterGameClass(g_classCEndNode, "CEndNode", "CNode", kCEndNodeEventMap);
        RegisterGameClass(g_classCEngineNode, "CEngineNode", "CNode", kCMachineEventMap);
        RegisterGameClass(g_classCStartNode, "CStartNode", "CNode", kCStartNodeEventMap);
        RegisterGameClass(g_classCTurnNode, "CTurnNode", "CNode", kCTurnNodeEventMap);
        RegisterGameClass(g_classCCamera, "CCamera", "CEntity", kNoEvents);
        RegisterGameClass(g_classCCameraView, "CCameraView", "CCamera", kCCameraViewEventMap);
    }
} s_registrar;

} // namespace

ClassInfo* CClass::GetClass() { return &g_classCClass; }

void* CClass::operator new(std::size_t size) {
    if (void* p = SmallAlloc(size)) return p;
    throw std::bad_alloc();
}

void CClass::operator delete(void* memory) { SmallFree(memory); }

// The dispatch table stays null until BuildDispatchTables runs; an event dispatched to the class
// before that finds no handler and is dropped.
void RegisterGameClass(ClassInfo& info, const char* name, const char* baseName, const EventMapEntry* eventMap) {
    info.name = name;
    info.baseName = baseName;
    info.eventMap = eventMap ? eventMap : kNoEvents;
    info.base = FindClass(baseName);
    info.dispatchTable = nullptr;
    info.next = g_classList;
    g_classList = &info;
}

ClassInfo* FindClass(const char* name) {
    for (ClassInfo* c = g_classList; c; c = c->next)
        if (name && std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

void RegisterEvent(GameEvent& event, const char* name, const char* signature) {
    event.name = name;
    event.signature = signature;
    event.argumentCount = signature ? static_cast<int>(std::strlen(signature)) : 0;
    int offset = 0;
    for (int i = 0; i < event.argumentCount && i < 16; ++i) {
        event.offsets[i] = offset;
        offset += ArgumentBytes(signature[i]);
    }
    event.argumentSize = offset;
    // Valid indices run from 0 to 4093, so the 4095th registration ends the process before it can
    // write past g_events. Registration runs during static construction, when g_system may still
    // be null, hence the stderr fallback.
    if (g_eventCount > kMaxGameEvents - 1) {
        if (g_system) g_system->ErrorBox("Too many game events!");
        else std::fputs("Too many game events!\n", stderr);
        std::exit(1);
    }
    event.index = g_eventCount;
    g_events[g_eventCount++] = &event;
}

// Run this after all registration, since each table is sized by the event count at this moment.
// Old tables are freed first, so calling it again is fine.
void BuildDispatchTables() {
    FreeDispatchTables();
    for (ClassInfo* c = g_classList; c; c = c->next) {
        // The trailing parentheses set every slot to null, which marks an event as unhandled and
        // lets the loop below see which slots are free.
        c->dispatchTable = new EventHandler[static_cast<size_t>(g_eventCount)]();
        // Walks from the class itself up to its root and fills only empty slots. If CTurnNode and
        // CNode both map an event, CTurnNode's handler is stored first and CNode's is passed over.
        for (ClassInfo* k = c; k; k = k->base)
            for (const EventMapEntry* e = k->eventMap; e && e->event; ++e)
                if (e->event->index >= 0 && !c->dispatchTable[e->event->index]) c->dispatchTable[e->event->index] = e->handler;
    }
}

void FreeDispatchTables() {
    for (ClassInfo* c = g_classList; c; c = c->next) {
        delete[] c->dispatchTable;
        c->dispatchTable = nullptr;
    }
}

// Arguments are copied here, so strings and vectors passed by pointer need to live only until this
// call returns. The target's class is recorded now because ClearNodeAndItemEvents may need it
// after the target is gone.
void SendGameEvent(CClass* target, GameEvent& event, std::initializer_list<EventArg> args) {
    QueuedEvent q{&event, target ? target->GetClass() : nullptr, target, nullptr};
    if (event.argumentSize > 0) {
        q.arguments = static_cast<uint8_t*>(SmallAlloc(static_cast<size_t>(event.argumentSize)));
        // Without memory for the arguments the event is dropped, so a handler never sees one with
        // its buffer missing.
        if (!q.arguments) return;
        // Zeroing makes arguments the caller left out read as 0, null or an empty string.
        std::memset(q.arguments, 0, static_cast<size_t>(event.argumentSize));
        int i = 0;
        for (const EventArg& a : args) {
            if (i >= event.argumentCount) break;
            uint8_t* at = q.arguments + event.offsets[i];
            // The signature picks the member, not the type passed: an int given for an 'f'
            // argument leaves `real` at 0, and 0 is what gets stored.
            switch (event.signature[i]) {
            case 'e':
                std::memcpy(at, &a.object, sizeof a.object); // NOLINT(bugprone-sizeof-expression): the pointer itself
                break;
            case 'f':
                std::memcpy(at, &a.real, 4);
                break;
            case 'i':
                std::memcpy(at, &a.integer, 4);
                break;
            case 's':
                // Copies at most 31 characters; the zeroed last byte remains as the terminator for
                // longer texts.
                if (a.text) std::strncpy(reinterpret_cast<char*>(at), a.text, kEventStringSize - 1);
                break;
            case 'v':
                if (a.vector) std::memcpy(at, a.vector, sizeof(Vector3));
                break;
            default:
                break;
            }
            ++i;
        }
    }
    g_queue.push_back(q);
}

void DispatchGameEvents() {
    while (g_queueHead < g_queue.size()) {
        // A copy: handlers may send events, which can move the queue's storage.
        const QueuedEvent q = g_queue[g_queueHead++];
        // The class is asked of the live object, so a target must outlive its queued events or
        // have them cleared first.
        ClassInfo* cls = q.target ? q.target->GetClass() : nullptr;
        EventHandler handler = cls && cls->dispatchTable && q.event->index >= 0 ? cls->dispatchTable[q.event->index] : nullptr;
        if (handler) handler(q.target, EventArgs(q.event, q.arguments));
        // The head moved past this event before the handler ran, so a handler that clears the
        // queue doesn't free these arguments and they are released once, here.
        SmallFree(q.arguments);
    }
    g_queue.clear();
    g_queueHead = 0;
}

void ClearGameEvents() {
    // Starts at the head because the arguments of earlier entries are released by
    // DispatchGameEvents.
    for (size_t i = g_queueHead; i < g_queue.size(); ++i)
        SmallFree(g_queue[i].arguments);
    g_queue.clear();
    g_queueHead = 0;
}

void ClearNodeAndItemEvents() {
    // Following the base chain catches every node kind through CNode. A camera view passes
    // CCamera, CEntity and CClass without a match, and an event without a target has a null class,
    // so both are kept.
    auto aimedAtNodeOrItem = [](const ClassInfo* c) {
        for (; c; c = c->base)
            if (c == &g_classCNode || c == &g_classCItem) return true;
        return false;
    };
    // Compacts in place: `kept` never passes `i`, so no unread entry is overwritten. With the head
    // at 2 and five entries, keeping entries 2 and 4 moves them to 0 and 1, and the queue shrinks
    // to two.
    size_t kept = 0;
    for (size_t i = g_queueHead; i < g_queue.size(); ++i) {
        // The class recorded at send time: the target itself may already be gone.
        if (aimedAtNodeOrItem(g_queue[i].targetClass)) SmallFree(g_queue[i].arguments);
        else g_queue[kept++] = g_queue[i];
    }
    g_queue.resize(kept);
    g_queueHead = 0;
}

int GetQueuedEventCount() { return static_cast<int>(g_queue.size() - g_queueHead); }

// Null for an event without arguments or an index outside the signature; the numeric readers then
// return 0 and the others null. The type isn't checked, so the caller must use the reader that
// matches the signature.
const uint8_t* EventArgs::At(int index) const {
    if (!m_buffer || index < 0 || index >= m_event->argumentCount) return nullptr;
    return m_buffer + m_event->offsets[index];
}

// Copied bytewise because packing can leave a pointer at an unaligned offset, such as 4 after an
// int.
CClass* EventArgs::Object(int index) const {
    CClass* p = nullptr;
    if (const uint8_t* at = At(index)) std::memcpy(&p, at, sizeof p); // NOLINT(bugprone-sizeof-expression): the pointer itself
    return p;
}

float EventArgs::Float(int index) const {
    float v = 0;
    if (const uint8_t* at = At(index)) std::memcpy(&v, at, 4);
    return v;
}

int EventArgs::Int(int index) const {
    int v = 0;
    if (const uint8_t* at = At(index)) std::memcpy(&v, at, 4);
    return v;
}

const char* EventArgs::String(int index) const { return reinterpret_cast<const char*>(At(index)); }

const Vector3* EventArgs::Vector(int index) const { return reinterpret_cast<const Vector3*>(At(index)); }

} // namespace th
