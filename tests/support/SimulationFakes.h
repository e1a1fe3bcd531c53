// Hand-written fakes for driving the factory simulation without a renderer: a scene manager that hands
// out real physics bodies and recording models, an engine whose clock the test sets, and a game that keeps
// the item list and counts the way the session does. Shared by the simulation tests and benchmark.
#pragma once

#include <map>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/CItem.h"
#include "game/objects/NodeKinds.h"
#include "scene/BasePhysics.h"
#include "support/Stubs.h"

namespace th {

// A model that remembers what the nodes asked of it (when recording is on).
class RecordingModel final : public StubModel {
public:
    explicit RecordingModel(std::string path, bool record) : path(std::move(path)), m_record(record) {}
    void PlayAnimation(const char* name, bool) override {
        if (m_record) calls.push_back(std::string("anim:") + name);
    }
    void PlayEmitter(const char* name, bool on, const Matrix4&) override {
        if (m_record) calls.push_back(std::string(on ? "emit:" : "off:") + name);
    }
    void SetIconTexture(int index) override {
        if (m_record) icons.push_back(index);
    }
    std::string path;
    std::vector<std::string> calls;
    std::vector<int> icons;

private:
    bool m_record;
};

// Real physics bodies and recording models; scene entries are counted, and the objects they were made for
// kept, as the real scene keeps them (and reads them every frame).
class FakeScene final : public StubSceneManager {
public:
    Model* CreateModel(const char* path) override {
        if (failModels) return nullptr;
        ++modelsCreated;
        return new RecordingModel(path, record);
    }
    void DeleteModel(Model* model) override {
        if (model) ++modelsDeleted;
        delete model;
    }
    Physics* CreatePhysics() override { return new BasePhysics; }
    void DeletePhysics(Physics* physics) override { delete physics; }
    SceneEntry* AddObject(SceneObject* object) override {
        ++liveEntries;
        auto* entry = reinterpret_cast<SceneEntry*>(++m_nextEntry);
        objects[entry] = object;
        return entry;
    }
    int UpdateObject(SceneEntry*) override { return 1; }
    void RemoveObject(SceneEntry* entry) override {
        --liveEntries;
        objects.erase(entry);
    }
    // Reads every object held, as a frame of the real scene does: a pointer into freed memory shows here
    // under the address sanitizer. Returns how many are visible.
    int ReadObjects() const {
        int visible = 0;
        for (const auto& [entry, object] : objects)
            visible += object->visible && object->model != nullptr;
        return visible;
    }
    bool CreateTerrain(int, int, float, float) override { return !failTerrain; }
    void GetGroundCorners(Vector2 corners[4]) override {
        for (int i = 0; i < 4; ++i)
            corners[i] = groundCorners[i];
    }

    bool record = true;
    bool failModels = false;
    bool failTerrain = false;
    Vector2 groundCorners[4] = {};
    int modelsCreated = 0, modelsDeleted = 0, liveEntries = 0;
    std::map<SceneEntry*, SceneObject*> objects;

private:
    uintptr_t m_nextEntry = 0;
};

class ClockEngine final : public StubIEngine {
public:
    float GetTime() override { return time; }
    float time = 0;
};

// The session's side of the simulation: the item list, item-type counts, cars built, raw-part choice.
class LineGame final : public StubIFactoryHost {
public:
    int GetMode() override { return mode; }
    int GetTimeLimit() override { return timeLimit; }
    void OnItemAdded(CItem* item) override {
        items.push_back(item);
        ++typeCounts[item->kind];
        ++itemsAdded;
    }
    void OnItemRemoved(CItem* item) override {
        --typeCounts[item->kind];
        items.erase(std::find(items.begin(), items.end(), item));
    }
    void OnItemTypeChanged(int oldType, int newType) override {
        --typeCounts[oldType];
        ++typeCounts[newType];
    }
    void OnCarBuilt() override { ++carsBuilt; }
    int CreateEffectSource(const char* path) override {
        effectPaths.push_back(path);
        return effectSource;
    }
    // Crucible, armor and misc in turn for each start node, so every assembly gets its three parts.
    int ChooseRawPart(int index) override {
        if (index < 0) index = 0;
        if (static_cast<size_t>(index) >= nextPart.size()) nextPart.resize(static_cast<size_t>(index) + 1);
        return nextPart[static_cast<size_t>(index)]++ % 3;
    }
    GameOptions& GetGameOptions() override { return options; }
    // The fixture's frames run on the engine clock, so game time is engine time here.
    float GetGameTime() override { return g_engine ? g_engine->GetTime() : 0; }

    // Destroys every item still on the line, as the session does when a mission stops.
    void DestroyAll() {
        while (!items.empty())
            DestroyItem(items.back());
    }

    int mode = GameModeNormal;
    int timeLimit = 600;
    int carsBuilt = 0;
    int effectSource = -1; // what CreateEffectSource hands out
    std::vector<std::string> effectPaths;
    int itemsAdded = 0;
    std::vector<int> nextPart;
    int typeCounts[kItemKindCount] = {};
    std::vector<CItem*> items;
    GameOptions options;
};

} // namespace th
