// The factory simulation under load: many copies of a full line (start, turn points, engine and body
// machines, assembly, colour, end) with long paths, run frame by frame with hundreds to thousands of live
// items. Prints the cost of one game update per item (item updates, emission, event dispatch) and the
// allocations per frame in steady state, next to the items created in those frames.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

#include "core/math/SmallAlloc.h"
#include "game/objects/GameRandom.h"
#include "support/SimulationFakes.h"

namespace {

long long g_news = 0;

} // namespace

// Counts every heap allocation of the process (the fakes' models and bodies, containers).
void* operator new(std::size_t size) {
    ++g_news;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace th {
namespace {

struct Lane {
    CStartNode* start;
    CTurnNode* t1;
};

class Factory {
public:
    // `lanes` copies of the line, each with `extraTurns` turn points between the merge and the assembly.
    Factory(int lanes, int extraTurns) {
        for (int k = 0; k < lanes; ++k)
            BuildLane(static_cast<float>(k) * 400.0f, extraTurns);
    }
    ~Factory() {
        game.DestroyAll();
        ClearGameEvents();
        for (CNode* n : m_nodes)
            delete n;
    }

    void Frame(float t) {
        engine.time = t;
        const int clock = static_cast<int>(t / 1000);
        for (size_t i = 0; i < m_lanes.size(); ++i) {
            m_lanes[i].start->TickEmission(clock, static_cast<int>(i));
            Steer(m_lanes[i].t1);
        }
        for (size_t i = 0; i < game.items.size(); ++i)
            game.items[i]->Update(t);
        DispatchGameEvents();
    }

    ClockEngine engine;
    FakeScene scene;
    LineGame game;
    StubISound sound;

private:
    template <class T>
    T* Node(float x, float z, std::initializer_list<BorderCell> cells) {
        T* n = new T;
        n->x = x;
        n->z = z;
        n->worldMatrix = &m_matrices.emplace_back();
        n->SetBorder(std::data(cells), static_cast<int>(cells.size()));
        m_nodes.push_back(n);
        return n;
    }

    void BuildLane(float z, int extraTurns) {
        const float length = 150.0f * static_cast<float>(extraTurns + 1);
        auto* start = Node<CStartNode>(0, z, {{37.5f, z, 3, 1}});
        auto* t1 = Node<CTurnNode>(100, z, {{75, z, 3, 0}, {100, z + 25, 2, 1}, {100, z - 25, 4, 1}, {125, z, 3, 1}});
        auto* eng = Node<CEngineNode>(100, z + 150, {{100, z + 112.5f, 2, 0}, {137.5f, z + 150, 3, 1}});
        auto* body = Node<CBodyNode>(100, z - 150, {{100, z - 112.5f, 4, 0}, {137.5f, z - 150, 3, 1}});
        auto* t3 = Node<CTurnNode>(250, z + 150, {{225, z + 150, 3, 0}, {250, z + 125, 4, 1}});
        auto* t4 = Node<CTurnNode>(250, z - 150, {{225, z - 150, 3, 0}, {250, z - 125, 2, 1}});
        auto* t2 = Node<CTurnNode>(250, z, {{225, z, 3, 0}, {250, z + 25, 4, 0}, {250, z - 25, 2, 0}, {275, z, 3, 1}});
        start->AddLink(t1);
        t1->AddLink(eng);
        t1->AddLink(body);
        t1->AddLink(t2);
        eng->AddLink(t3);
        body->AddLink(t4);
        t3->AddLink(t2);
        t4->AddLink(t2);
        CNode* previous = t2;
        for (int i = 1; i <= extraTurns; ++i) { // a long path of turn points with one exit each
            const float x = 250 + 150.0f * static_cast<float>(i);
            auto* t = Node<CTurnNode>(x, z, {{x - 25, z, 3, 0}, {x + 25, z, 3, 1}});
            previous->AddLink(t);
            previous = t;
        }
        const float ax = 250 + length + 150;
        auto* assembly = Node<CAssemblyNode>(ax, z, {{ax - 37.5f, z, 3, 0}, {ax + 37.5f, z, 3, 1}});
        auto* color = Node<CColorNode>(ax + 150, z, {{ax + 112.5f, z, 3, 0}, {ax + 187.5f, z, 3, 1}});
        auto* end = Node<CEndNode>(ax + 300, z, {{ax + 262.5f, z, 3, 0}});
        previous->AddLink(assembly);
        assembly->AddLink(color);
        color->AddLink(end);
        start->ResetEmission();
        m_lanes.push_back({start, t1});
    }

    static void Steer(CTurnNode* t1) {
        CItem* next = t1->QueueHead();
        if (!next || next->kind > ItemMisc) return;
        const int clicks = (next->kind - t1->CurrentExit() + t1->ExitCount()) % t1->ExitCount();
        for (int i = 0; i < clicks; ++i)
            SendGameEvent(t1, g_evNodeClick);
    }

    std::vector<CNode*> m_nodes;
    std::vector<Lane> m_lanes;
    std::deque<Matrix4> m_matrices;
};

void Run(int lanes, int extraTurns) {
    SmallAllocInit();
    BuildDispatchTables();
    GameSeed(1);
    {
        Factory f(lanes, extraTurns);
        f.scene.record = false;
        g_engine = &f.engine;
        g_sceneManager = &f.scene;
        g_factoryHost = &f.game;
        g_sound = &f.sound;

        constexpr float kFrame = 16.0f;
        float t = 0;
        // Warm up until parts have reached the end of the longest path (6 s of travel per extra turn point, and some room).
        const float warmUp = 120000.0f + 7000.0f * static_cast<float>(extraTurns);
        while (t < warmUp)
            f.Frame(t += kFrame);

        constexpr int kFrames = 3000;
        const long long news0 = g_news, small0 = SmallAllocCallCount();
        const int added0 = f.game.itemsAdded;
        long long itemUpdates = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            itemUpdates += static_cast<long long>(f.game.items.size());
            f.Frame(t += kFrame);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double created = f.game.itemsAdded - added0;
        const double liveItems = static_cast<double>(itemUpdates) / kFrames;
        std::printf("%3d lanes, %3d extra turn points: %7.0f live items, %6.3f ms per frame, %7.0f items/ms, "
                    "%5.1f ns per item update\n",
                    lanes, extraTurns, liveItems, ms / kFrames, static_cast<double>(itemUpdates) / ms,
                    ms * 1e6 / static_cast<double>(itemUpdates));
        std::printf("    per frame: %.3f heap allocations, %.3f pool allocations, %.3f items created "
                    "(each item: 1 pool + 6 heap in these fakes: two models with their path texts and two bodies; each "
                    "transformation: 2 heap for the new model; each arrival: 1 pool for its event arguments); "
                    "cars built %d\n",
                    static_cast<double>(g_news - news0) / kFrames, static_cast<double>(SmallAllocCallCount() - small0) / kFrames,
                    created / kFrames, f.game.carsBuilt);
        f.game.DestroyAll(); // while the fakes are still installed
    }
    g_engine = nullptr;
    g_sceneManager = nullptr;
    g_factoryHost = nullptr;
    g_sound = nullptr;
    FreeDispatchTables();
    SmallAllocRelease();
}

} // namespace
} // namespace th

int main() {
    std::printf("factory simulation: one game update, 16 ms frames, measured after the lines have filled\n");
    if (std::getenv("TH_SIM_ONE")) {
        th::Run(1, std::atoi(std::getenv("TH_SIM_ONE")));
        return 0;
    }
    th::Run(4, 10);
    th::Run(20, 40);
    th::Run(60, 60);
    return 0;
}
