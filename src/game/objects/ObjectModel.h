// The factory's object model: class records registered by name with their base, named game events with
// typed arguments, per-class dispatch tables (most derived first, first entry wins) and the event queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/math/MathTypes.h"

namespace th {

struct ClassInfo;
struct GameEvent;
class CClass;

inline constexpr int kMaxGameEvents = 4094;
inline constexpr int kMaxEventArgs = 4;
inline constexpr int kEventStringSize = 32; // 31 characters and the terminator

// The packed arguments of one queued event, read by handlers in signature order.
class EventArgs {
public:
    EventArgs(const GameEvent* event, const uint8_t* buffer) : m_event(event), m_buffer(buffer) {}
    CClass* Object(int index) const;
    float Float(int index) const;
    int Int(int index) const;
    // Points into the argument buffer: valid while the handler runs.
    const char* String(int index) const;
    const Vector3* Vector(int index) const;

private:
    const uint8_t* At(int index) const;
    const GameEvent* m_event;
    const uint8_t* m_buffer;
};

// A handler: called on the target with the event's arguments. Handlers that call a virtual operation
// dispatch through the object's virtual table, so derived classes override them.
using EventHandler = void (*)(CClass* target, const EventArgs& args);

struct EventMapEntry {
    GameEvent* event = nullptr; // null ends a map
    EventHandler handler = nullptr;
};

struct GameEvent {
    const char* name = nullptr;
    const char* signature = nullptr; // "e" object, "f" float, "i" int, "s" string, "v" Vector3; null: none
    int argumentCount = 0;
    int index = -1;
    int argumentSize = 0;
    int offsets[16] = {};
};

struct ClassInfo {
    const char* name = nullptr;
    const char* baseName = nullptr;
    const EventMapEntry* eventMap = nullptr;
    EventHandler* dispatchTable = nullptr;
    ClassInfo* next = nullptr;
    ClassInfo* base = nullptr;
};

// The root of every game object. Game objects live in the small-object pool.
class CClass {
public:
    virtual ClassInfo* GetClass();
    virtual ~CClass() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory);
};

// Registry operations, all run during static construction except the table builders and the queue.
void RegisterGameClass(ClassInfo& info, const char* name, const char* baseName, const EventMapEntry* eventMap);
ClassInfo* FindClass(const char* name);
// More than 4094 events end the process with "Too many game events!" and exit code 1.
void RegisterEvent(GameEvent& event, const char* name, const char* signature);
void BuildDispatchTables();
void FreeDispatchTables();

// One argument of SendGameEvent; the signature character says which member is read.
struct EventArg {
    EventArg(CClass* object) : object(object) {}
    EventArg(int value) : integer(value) {}
    EventArg(float value) : real(value) {}
    EventArg(const char* text) : text(text) {}
    EventArg(const Vector3* vector) : vector(vector) {}
    CClass* object = nullptr;
    int integer = 0;
    float real = 0;
    const char* text = nullptr;
    const Vector3* vector = nullptr;
};

// Queues an event for the target with up to four arguments as the signature says; nothing runs now.
void SendGameEvent(CClass* target, GameEvent& event, std::initializer_list<EventArg> args = {});

// Hands every queued event to its handler, including events sent by handlers meanwhile.
void DispatchGameEvents();

// Drops every queued event without running it (the game's stop and restart, after which no target lives).
void ClearGameEvents();
// Drops the queued events aimed at nodes and items (whose objects a stop, restart or load destroys) and
// keeps the rest in order, so that a camera stop sent meanwhile still arrives.
void ClearNodeAndItemEvents();
int GetQueuedEventCount();

// The events of the game.
extern GameEvent g_evNodeClick;
extern GameEvent g_evNodeReached;
extern GameEvent g_evCameraMouseMoveEdge;
extern GameEvent g_evCameraMouseMoveKey;
extern GameEvent g_evCameraStopMove;
extern GameEvent g_evCameraWheel;
extern GameEvent g_evCameraRotation;
extern GameEvent g_evCameraDefault;
extern GameEvent g_evCameraDrag;

// The class records, registered base first.
extern ClassInfo g_classCClass, g_classCEntity, g_classCNode, g_classCItem, g_classCAssemblyNode, g_classCBodyNode,
    g_classCColorNode, g_classCEndNode, g_classCEngineNode, g_classCStartNode, g_classCTurnNode, g_classCCamera,
    g_classCCameraView;

} // namespace th
