// A whole hand-built line driven frame by frame: a start node's crucible, armor and misc parts are steered
// by a "player" who clicks the first turn point, become a motor and a car body in their machines, meet the
// misc part in the assembly node, and the car is painted red and counted at the end node.
//
//                 B body (100,-150) -> T4 (250,-150)
//                 ^                      v
//   S (0,0) -> T1 (100,0) ----------> T2 (250,0) -> A assembly (400,0) -> C colour (550,0) -> End (700,0)
//                 v                      ^
//                 E engine (100,150) -> T3 (250,150)
#include <cmath>

#include "SimulationFixture.h"

namespace th {
namespace {

class LineTest : public SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        start = AddNode<CStartNode>(0, 0);
        t1 = AddNode<CTurnNode>(100, 0);
        auto* engineNode = AddNode<CEngineNode>(100, 150);
        auto* body = AddNode<CBodyNode>(100, -150);
        auto* t2 = AddNode<CTurnNode>(250, 0);
        auto* t3 = AddNode<CTurnNode>(250, 150);
        auto* t4 = AddNode<CTurnNode>(250, -150);
        auto* assembly = AddNode<CAssemblyNode>(400, 0);
        auto* color = AddNode<CColorNode>(550, 0);
        end = AddNode<CEndNode>(700, 0);

        Link(start, {Out(37.5f, 0, 3)}, {t1});
        Link(t1, {In(75, 0, 3), Out(100, 25, 2), Out(100, -25, 4), Out(125, 0, 3)}, {engineNode, body, t2});
        Link(engineNode, {In(100, 112.5f, 2), Out(137.5f, 150, 3)}, {t3});
        Link(t3, {In(225, 150, 3), Out(250, 125, 4)}, {t2});
        Link(body, {In(100, -112.5f, 4), Out(137.5f, -150, 3)}, {t4});
        Link(t4, {In(225, -150, 3), Out(250, -125, 2)}, {t2});
        Link(t2, {In(225, 0, 3), In(250, 25, 4), In(250, -25, 2), Out(275, 0, 3)}, {assembly});
        Link(assembly, {In(362.5f, 0, 3), Out(437.5f, 0, 3)}, {color});
        Link(color, {In(512.5f, 0, 3), Out(587.5f, 0, 3)}, {end});
        Link(end, {In(662.5f, 0, 3)}, {});
        start->ResetEmission();
    }

    void Link(CNode* node, std::vector<BorderCell> cells, std::vector<CNode*> successors) {
        ASSERT_TRUE(node->SetBorder(cells.data(), static_cast<int>(cells.size())));
        for (CNode* s : successors)
            node->AddLink(s);
    }

    // The player: clicks the first turn point until it points where the next part must go
    // (crucible to the engine, armor to the body, misc straight on to the assembly).
    void Steer() {
        CItem* next = t1->QueueHead();
        if (!next || next->kind > ItemMisc) return;
        const int wanted = next->kind; // exits 0, 1, 2 serve kinds 0, 1, 2
        // Clicks take effect when the frame's events are handled, so count them out now.
        const int clicks = (wanted - t1->CurrentExit() + t1->ExitCount()) % t1->ExitCount();
        for (int i = 0; i < clicks; ++i)
            SendGameEvent(t1, g_evNodeClick);
    }

    // One game frame the way the session runs the line: clock, emission, items, events.
    void GameFrame(float t) {
        start->TickEmission(static_cast<int>(t / 1000), 0);
        Steer();
        Frame(t);
    }

    CStartNode* start = nullptr;
    CTurnNode* t1 = nullptr;
    CEndNode* end = nullptr;
};

TEST_F(LineTest, RawPartsBecomeRedCarsCountedAtTheEnd) {
    float firstCar = -1;
    float t = 0;
    while (t < 300000) {
        GameFrame(t += 20);
        if (firstCar < 0 && game.carsBuilt > 0) firstCar = t;
    }
    // Parts leave at clock 5, 10 and 15; the misc part of the first car leaves last and needs about
    // 22 s to the assembly, the car 8 s more to the end, so the first red car arrives at about 45 s.
    EXPECT_GT(firstCar, 40000);
    EXPECT_LT(firstCar, 50000);
    // From then on one car every 15 s of clock: none is lost on the way.
    const int emitted = game.itemsAdded - game.carsBuilt; // items added = parts + cars
    EXPECT_EQ(emitted, 60);                               // clock 5, 10, ... 300
    EXPECT_GE(game.carsBuilt, emitted / 3 - 2);
    EXPECT_EQ(game.typeCounts[ItemRedCar], 0); // red cars vanish at the end node
    EXPECT_EQ(game.typeCounts[ItemCar] + game.typeCounts[ItemRedCar] + game.typeCounts[ItemMotor] + game.typeCounts[ItemCarBody] +
                  game.typeCounts[ItemCrucible] + game.typeCounts[ItemArmor] + game.typeCounts[ItemMisc],
              static_cast<int>(game.items.size()));
}

} // namespace
} // namespace th
