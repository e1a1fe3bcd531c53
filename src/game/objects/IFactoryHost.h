// What the factory simulation asks of whoever runs it: the options and the mode of the run, its clock, the
// raw part a start node sends next, sound sources for the machines, and the callbacks by which the run keeps
// its item list and counts. The game session implements it (IGame inherits it); reached through
// g_factoryHost, which points at the same object as g_game in the program.
#pragma once

#include "game/GameTypes.h"

namespace th {

class CItem;

class IFactoryHost {
public:
    virtual ~IFactoryHost() = default;

    virtual GameOptions& GetGameOptions() = 0;
    virtual int GetMode() = 0;
    virtual int GetTimeLimit() = 0;
    // The simulation's own clock: milliseconds of game time since the mission started. It advances in fixed
    // steps, several a frame at higher speeds, so a run plays out the same at every speed.
    virtual float GetGameTime() = 0;
    virtual void OnItemAdded(CItem* item) = 0;
    virtual void OnItemRemoved(CItem* item) = 0;
    virtual void OnItemTypeChanged(int oldType, int newType) = 0;
    virtual void OnCarBuilt() = 0;
    // A part of `itemKind` is lost at a node of `nodeKind` (a machine that does not take it, an assembly that
    // has one already or no use for it, the exit for anything but a red car), just before it is destroyed;
    // (x, z) is where the node stands on the floor.
    virtual void OnItemLost(int itemKind, int nodeKind, float x, float z) = 0;
    // A new source for the effect registered under the path, or -1.
    virtual int CreateEffectSource(const char* soundPath) = 0;
    virtual int ChooseRawPart(int startNodeIndex) = 0;
};

// The one host of the program's simulation (see core/Globals.cpp); null in tools that run nodes without a
// session, where only what needs no host may be used.
extern IFactoryHost* g_factoryHost;

} // namespace th
