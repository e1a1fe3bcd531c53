// A test fixture that runs the simulation on the fakes of support/SimulationFakes.h: pool and dispatch
// tables set up, frames driven by hand, everything destroyed and checked for leaks of scene entries.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/math/SmallAlloc.h"
#include "game/objects/GameRandom.h"
#include "support/ScopedGlobal.h"
#include "support/SimulationFakes.h"

namespace th {

class SimulationTest : public testing::Test {
protected:
    void SetUp() override {
        SmallAllocInit();
        BuildDispatchTables();
        GameSeed(1);
    }
    void TearDown() override {
        game.DestroyAll();
        ClearGameEvents();
        for (CNode* n : nodes)
            delete n;
        EXPECT_EQ(scene.liveEntries, 0) << "scene entries left behind";
        EXPECT_EQ(scene.modelsCreated, scene.modelsDeleted) << "models left behind";
        FreeDispatchTables();
        SmallAllocRelease();
    }

    template <class T>
    T* AddNode(float x, float z) {
        T* node = new T;
        node->x = x;
        node->z = z;
        node->worldMatrix = &matrices.emplace_back();
        node->model = &models.emplace_back("node", true);
        nodes.push_back(node);
        return node;
    }

    // An item of `kind` at (x, z) heading for `node` in `direction`, added to the line.
    CItem* AddItem(int kind, float x, float z, CNode* node, int direction) {
        auto* item = new CItem;
        item->Place(x, z, kind);
        SendOut(item, node, direction, 0, 0, false);
        game.OnItemAdded(item);
        return item;
    }

    // One game frame at time t: every item moves, then the events they sent are handled.
    void Frame(float t) {
        engine.time = t;
        const std::vector<CItem*> items = game.items;
        for (CItem* item : items)
            item->Update(t);
        DispatchGameEvents();
    }

    ClockEngine engine;
    FakeScene scene;
    LineGame game;
    StubISound sound;
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
    ScopedGlobal<SceneManager> sceneSlot{g_sceneManager, &scene};
    ScopedGlobal<IFactoryHost> hostSlot{g_factoryHost, &game};
    ScopedGlobal<ISound> soundSlot{g_sound, &sound};
    std::vector<CNode*> nodes;
    std::deque<Matrix4> matrices;
    std::deque<RecordingModel> models;
};

// A border cell: path centre, direction, outgoing.
inline BorderCell Out(float x, float z, int direction) { return {x, z, direction, 1}; }
inline BorderCell In(float x, float z, int direction) { return {x, z, direction, 0}; }

} // namespace th
