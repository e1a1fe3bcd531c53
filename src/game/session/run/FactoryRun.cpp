// One run of the factory (see FactoryRun.h).
#include "game/session/run/FactoryRun.h"

#include <cmath>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "game/maps/MapScene.h"
#include "game/objects/CItem.h"
#include "game/objects/CNode.h"
#include "game/objects/GameRandom.h"
#include "game/objects/Grid.h"
#include "game/objects/NodeKinds.h"
#include "game/objects/ObjectModel.h"
#include "scene/Model.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"

namespace th {

// The record is made in the list first and filled there, because the scene will hold a pointer
// into it. The two early failures take it off again, as nothing of it is in the scene yet.
bool FactoryRun::AddMapRecord(IFile& file, std::string& error) {
    MapEntity& e = m_entities.emplace_back();
    if (!ReadMapRecord(file, e)) { // the file ends early: it cannot be a map that loads
        m_entities.pop_back();
        return false;
    }
    std::string reason;
    if (!CheckMapRecord(e, reason)) { // a record no editor makes (off the grid, a rotation out of range...)
        // The new record is already in the list, so its size is a number counted from 1: after two
        // accepted records the next one is named 3.
        error = "Map record " + std::to_string(m_entities.size()) + ": " + reason + "\n";
        m_entities.pop_back();
        return false;
    }
    switch (PlaceInScene(e)) { // what was made stays on the record: clearing the run releases it
    case ScenePlaceFailure::None:
        break;
    case ScenePlaceFailure::Model:
        error = "Failed to create model: " + e.modelPath + "\n";
        return false;
    case ScenePlaceFailure::Physics:
        error = "Failed to create physics\n";
        return false;
    case ScenePlaceFailure::Entry:
        error = "Failed to add scene entity\n";
        return false;
    }
    return true;
}

// The scene points into these records, so they are released from it before the list frees them.
void FactoryRun::DestroyEntities() {
    for (MapEntity& e : m_entities)
        ReleaseFromScene(e);
    m_entities.clear();
}

void FactoryRun::DestroyItems() {
    // The loop ends because destroying a part must lead to OnItemRemoved, which takes it out of
    // m_items; a part that stayed in the list would keep it running forever.
    while (!m_items.empty())
        DestroyItem(m_items.back());
}

// The order matters: removing the parts lowers m_typeCounts through OnItemRemoved, so the counters
// are zeroed after that, and the line goes before the entities it was built from.
void FactoryRun::Clear(bool newFloor) {
    DestroyItems();
    ClearNodeAndItemEvents();
    m_line.Clear();
    DestroyEntities();
    ResetCounters();
    g_sceneManager->DestroyTerrain();
    if (newFloor) g_sceneManager->CreateTerrain(8, 8, 200.0f, 25.0f);
}

void FactoryRun::ClearParts() {
    const Matrix4 none;
    for (CNode* node : m_line.nodes) {
        if (node->model) {
            node->model->PlayAnimation("Stop", false);
            node->model->PlayEmitter("Stop", false, none);
        }
        // The kind decides the cast, so a node's kind must match its class.
        if (node->kind == KindTurn) static_cast<CTurnNode*>(node)->ResetOrientation();
        if (node->kind == KindAssembly) static_cast<CAssemblyNode*>(node)->ResetSlots();
    }
    // The counts of parts fall back through OnItemRemoved; the clock and the cars built are left
    // alone here.
    DestroyItems();
    ClearNodeAndItemEvents();
}

void FactoryRun::ResetCounters() {
    // The mode and the time limit must be set before this, or a survival run starts from the wrong
    // time.
    m_clock = m_mode == GameModeSurvival ? m_timeLimit : 0;
    m_carsBuilt = 0;
    m_accumulator = 1000;
    for (int& c : m_typeCounts)
        c = 0;
    // -1 means no last part, which lets ChooseRawPart draw from all three raw parts.
    for (int& last : m_lastRawPart)
        last = -1;
}

bool FactoryRun::BuildLine() {
    m_line.Clear();
    std::string error;
    if (!m_line.Build(m_entities, error)) {
        if (!error.empty()) g_engine->Error("%s", error.c_str());
        return false;
    }
    if (!m_line.Link()) return false;
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->ResetEmission();
    return true;
}

// Passes on the mode as it is now, so SetMode comes first. The counters and the line are not
// touched here.
uint32_t FactoryRun::Begin(RunPurpose purpose, const std::string& mission, uint32_t fresh) {
    m_purpose = purpose;
    return m_timing.Begin(mission, m_mode, fresh);
}

void FactoryRun::Step(bool autoplay, RunSignals& signals) {
    // Read once, so the clicks, the strategy and the parts of this step all work with the same
    // game time.
    const int t = m_timing.NextStepTime();
    // The clicks of this step first: a recorded run's, or the strategy's; the player's own were handled in the
    // frame before this step and recorded with its time.
    if (PlaysBack(m_purpose)) {
        m_timing.TakeDueClicks(t, [this, t, &signals](const ReplayClick& c) {
            for (CNode* n : m_line.nodes)
                if (n->x == c.x && n->z == c.z) {
                    // The click is sent as an event and takes effect in the dispatch below, before
                    // the parts move. The return ends the search at the first node in that place;
                    // positions are compared exactly.
                    SendGameEvent(n, g_evNodeClick);
                    m_timing.RecordClick(c);
                    signals.OnPlayedClick(c, t);
                    return;
                }
            // The run was checked against this map, so only a file made by hand gets here.
            g_engine->Warning("The replay clicks at (%g, %g), where this map has no turn point\n", c.x, c.z);
        });
    } else if (SteersItself(m_purpose)) {
        Steer(m_line.nodes, m_items, static_cast<float>(t), nullptr); // nobody keeps the menus' run
    } else if (autoplay) {
        m_steerClicks.clear();
        Steer(m_line.nodes, m_items, static_cast<float>(t), &m_steerClicks);
        // Recorded with this step's time, so that a replay can repeat the strategy's clicks.
        for (const SteerClick& c : m_steerClicks)
            m_timing.RecordClick({t, c.x, c.z});
    }
    DispatchGameEvents();
    m_timing.EndStep(t);
    TickClock(signals);
    // A signal from TickClock may have ended the mission; then nothing moves and OnStepEnd is not
    // called.
    if (!signals.Moving()) return;
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->TickEmission(m_clock, i);
    // Goes by index and asks for the size each time, because a part added during an update may
    // move the vector's storage and break an iterator.
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->Update(static_cast<float>(t));
    DispatchGameEvents();
    signals.OnStepEnd();
}

void FactoryRun::TickClock(RunSignals& signals) {
    m_accumulator -= kSimStepMs;
    if (m_accumulator > 0) return;
    // Adding 1000 instead of setting it keeps the overshoot: with steps of 30 ms, 34 steps leave
    // -20 and the next second starts at 980, so the clock does not drift.
    m_accumulator += 1000;
    if (!IsSeen(m_purpose)) { // the menus' run counts up, unseen and without end
        ++m_clock;
        return;
    }
    // In a mode other than these two the clock stands still, though OnSecond is still called.
    m_clock += m_mode == GameModeSurvival ? -1 : m_mode == GameModeNormal ? 1 : 0;
    signals.OnSecond();
    if ((m_mode == GameModeNormal && m_clock >= m_timeLimit) || (m_mode == GameModeSurvival && m_clock < 1)) signals.OnTimeOver();
}

int FactoryRun::ChooseRawPart(int index) {
    // Fresh for each part, but from the run's seed and the game time, so a replay draws the same parts.
    GameSeed(m_timing.Seed() + static_cast<uint32_t>(m_timing.GameTime()) * 2654435761u);
    // A raw part is wanted while it and the kind paired with it are both below the number of
    // assembly nodes. With 2 such nodes, 1 car body, 1 armor, 2 motors and 2 misc, armor alone is
    // a candidate. With none, nothing is ever wanted.
    const int a = m_line.assemblyCount;
    int candidates[3];
    int count = 0;
    if (m_typeCounts[ItemCarBody] < a && m_typeCounts[ItemArmor] < a) candidates[count++] = ItemArmor;
    if (m_typeCounts[ItemMotor] < a && m_typeCounts[ItemCrucible] < a) candidates[count++] = ItemCrucible;
    if (m_typeCounts[ItemMisc] < a) candidates[count++] = ItemMisc;
    // An index out of range shares the entry of start node 0.
    int& last = m_lastRawPart[index >= 0 && index < kMaxStartNodes ? index : 0];
    if (count > 0) {
        // A part that was wanted does not count as the last one, so the next free choice may
        // repeat it.
        last = -1;
        return candidates[GameRand() % count];
    }
    int result;
    // Nothing is wanted, so the start node draws one of the two kinds it did not give last time.
    switch (last) {
    case ItemArmor: {
        const int choices[] = {ItemMisc, ItemCrucible};
        result = choices[GameRand() % 2];
        break;
    }
    case ItemCrucible: {
        const int choices[] = {ItemArmor, ItemMisc};
        result = choices[GameRand() % 2];
        break;
    }
    case ItemMisc: {
        const int choices[] = {ItemArmor, ItemCrucible};
        result = choices[GameRand() % 2];
        break;
    }
    default: {
        const int choices[] = {ItemArmor, ItemCrucible, ItemMisc};
        result = choices[GameRand() % 3];
    }
    }
    last = result;
    return result;
}

bool FactoryRun::OnItemAdded(CItem* item) {
    // A part of an unknown kind is listed all the same, so that DestroyItems reaches it; it is
    // just not counted.
    m_items.push_back(item);
    if (item->kind < 0 || item->kind >= kItemKindCount) return false;
    ++m_typeCounts[item->kind];
    return true;
}

void FactoryRun::OnItemRemoved(CItem* item) {
    if (item->kind >= 0 && item->kind < kItemKindCount) --m_typeCounts[item->kind];
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) {
            // Erasing keeps the order of the others, and Step updates the parts in that order.
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

bool FactoryRun::OnItemTypeChanged(int oldType, int newType) {
    // The old kind is uncounted even when the new one is unknown. A change of kind must be
    // reported here, since OnItemRemoved lowers the count of the kind the part has at the end.
    if (oldType >= 0 && oldType < kItemKindCount) --m_typeCounts[oldType];
    if (newType < 0 || newType >= kItemKindCount) return false;
    ++m_typeCounts[newType];
    return true;
}

int FactoryRun::CountCar() {
    m_timing.RecordCar();
    return ++m_carsBuilt;
}

void FactoryRun::AddTime(int seconds) {
    // With 40 s left, a bonus of 30 makes the clock 70 and moves the timers by 30 too, as
    // TickEmission is given this clock.
    m_clock += seconds;
    for (int i = 0; i < m_line.startCount; ++i)
        m_line.startNodes[i]->AdjustTimer(seconds);
}

} // namespace th
