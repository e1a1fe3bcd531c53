// One run of the factory: the map's entities, the line built from them, the parts on it and the counts the
// mission is judged by, with the run's clock; the fixed simulation step and the mission clock's seconds; the
// choice of each raw part; the simulation's callbacks for parts and cars. The session holds one for the
// player's missions (play, a watched best run, the editor's test, an export) and the menus' backdrop one of
// its own. What the session answers while a run steps (a second, the time over) comes through RunSignals.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "game/maps/MapFile.h"
#include "game/maps/MissionLine.h"
#include "game/objects/CItem.h"
#include "game/session/run/RunClock.h"
#include "game/session/run/RunPurpose.h"
#include "game/strategy/Steering.h"

namespace th {

class CItem;
class IFile;

// What the session does while a run steps.
class RunSignals {
public:
    virtual ~RunSignals() = default;
    // Whether the start nodes and the parts move in this step: the mission may have ended in it.
    virtual bool Moving() = 0;
    // The mission clock went on by a second, or ran out (after its second).
    virtual void OnSecond() = 0;
    virtual void OnTimeOver() = 0;
    // A played-back click reached its turn point at game time `time`.
    virtual void OnPlayedClick(const ReplayClick& click, int time) = 0;
    // The step is over.
    virtual void OnStepEnd() = 0;
};

class FactoryRun {
public:
    FactoryRun() = default;
    FactoryRun(const FactoryRun&) = delete;
    FactoryRun& operator=(const FactoryRun&) = delete;

    // The map's entities. A list, so that a record keeps its address (the scene holds a pointer to its scene
    // object) whatever is placed or deleted around it.
    std::list<MapEntity>& Entities() { return m_entities; }
    const std::list<MapEntity>& Entities() const { return m_entities; }
    // Reads one map record and puts it in the scene; false with a message, or with none when the file ends
    // early or places something off the grid.
    bool AddMapRecord(IFile& file, std::string& error);
    void DestroyEntities();
    void DestroyItems();
    // Takes down the parts, the line, the map and the floor, and zeroes the counters; a new empty floor if
    // asked.
    void Clear(bool newFloor);
    // The parts and the game events go; the line stays, its machines stopped, its turn points as placed.
    void ClearParts();

    // The goal: the time limit in seconds and the red cars to build.
    void SetGoal(int timeLimit, int carTarget) { m_timeLimit = timeLimit, m_carTarget = carTarget; }
    int TimeLimit() const { return m_timeLimit; }
    int CarTarget() const { return m_carTarget; }
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    // The counters back to the start of a run: the clock (the time limit, counting down, in survival), the
    // cars, the parts of each kind.
    void ResetCounters();
    // Builds the line from the entities and links it, every start node at its first part; false with the
    // message logged when the map does not make a line.
    bool BuildLine();
    // A run begins for `purpose` at game time 0 (see RunClock::Begin).
    uint32_t Begin(RunPurpose purpose, const std::string& mission, uint32_t fresh);
    RunPurpose Purpose() const { return m_purpose; }
    void SetPurpose(RunPurpose purpose) { m_purpose = purpose; }

    // One fixed step of game time: this step's clicks (played back, or the strategy's, which `autoplay` also
    // asks for and records), the game events, the mission clock, then the start nodes and the parts.
    void Step(bool autoplay, RunSignals& signals);

    // The simulation's callbacks.
    int ChooseRawPart(int startNodeIndex);
    // A part of a known kind came (true: its kind is counted), went, or became another kind.
    bool OnItemAdded(CItem* item);
    void OnItemRemoved(CItem* item);
    bool OnItemTypeChanged(int oldType, int newType);
    // A red car: counted and its time recorded; the cars built so far.
    int CountCar();
    // Time added to the clock (the survival bonus): the start nodes' timers keep their pace.
    void AddTime(int seconds);

    MissionLine& Line() { return m_line; }
    const MissionLine& Line() const { return m_line; }
    const std::vector<CItem*>& Items() const { return m_items; }
    // The mission clock in whole seconds: up from 0, or down from the time limit in survival.
    int Clock() const { return m_clock; }
    int CarsBuilt() const { return m_carsBuilt; }
    int ItemCount(int type) const { return type >= 0 && type < kItemKindCount ? m_typeCounts[type] : 0; }
    // The run's game time, speed, seed and recording.
    RunClock& Timing() { return m_timing; }
    const RunClock& Timing() const { return m_timing; }

private:
    void TickClock(RunSignals& signals);

    RunPurpose m_purpose = RunPurpose::Play;
    int m_mode = GameModeNone;
    MissionLine m_line;
    std::vector<CItem*> m_items;
    std::list<MapEntity> m_entities;
    int m_typeCounts[kItemKindCount] = {};
    int m_lastRawPart[kMaxStartNodes] = {-1, -1, -1, -1, -1, -1};
    int m_clock = 0;
    int m_carsBuilt = 0;
    int m_timeLimit = 0;
    int m_carTarget = 0;
    float m_accumulator = 1000; // game time to the clock's next second
    RunClock m_timing;
    std::vector<SteerClick> m_steerClicks; // the strategy's clicks of a step, kept to spare an allocation a step
};

} // namespace th
