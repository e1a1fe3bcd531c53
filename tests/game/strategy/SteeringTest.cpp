// The turn-point strategy on a hand-built line: where it sends a part when the assembly can use it, when it
// cannot (round the loop, if there is one), and when nothing can; and the pace of the person-like player.
//
//   part -> T (100,0) -> assembly A (250,0) -> end (400,0)
//             v   ^
//            L (100,150): the loop back to T
#include <gtest/gtest.h>

#include "game/objects/SimulationFixture.h"
#include "game/strategy/Steering.h"

namespace th {
namespace {

class SteeringTest : public SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        turn = AddNode<CTurnNode>(100, 0);
        loop = AddNode<CTurnNode>(100, 150);
        assembly = AddNode<CAssemblyNode>(250, 0);
        end = AddNode<CEndNode>(400, 0);
        Link(turn, {In(75, 0, 3), Out(125, 0, 3), Out(100, 25, 2), In(100, -25, 2)}, {assembly, loop});
        Link(loop, {In(100, 125, 2), Out(75, 150, 1)}, {turn});
        Link(assembly, {In(212.5f, 0, 3), Out(287.5f, 0, 3)}, {end});
        Link(end, {In(362.5f, 0, 3)}, {});
    }

    void Link(CNode* node, std::vector<BorderCell> cells, std::vector<CNode*> successors) {
        ASSERT_TRUE(node->SetBorder(cells.data(), static_cast<int>(cells.size())));
        for (CNode* s : successors)
            node->AddLink(s);
    }

    CTurnNode* turn = nullptr;
    CTurnNode* loop = nullptr;
    CAssemblyNode* assembly = nullptr;
    CEndNode* end = nullptr;
};

TEST_F(SteeringTest, APartTheAssemblyCannotUseNowGoesRoundTheLoop) {
    EXPECT_EQ(BestExit(*turn, ItemMisc, &game.items), 0);      // the assembly lacks a misc
    EXPECT_EQ(BestExit(*turn, ItemCrucible, &game.items), -1); // nothing on this line takes a crucible
    // A misc already on its way to the assembly: a second would be lost there.
    CItem* onItsWay = AddItem(ItemMisc, 200, 0, assembly, 3);
    EXPECT_EQ(BestExit(*turn, ItemMisc, &game.items), 1);
    EXPECT_EQ(BestExit(*turn, ItemMotor, &game.items), 0);
    // Held by the assembly: still round the loop; without the list of parts, only what it holds counts.
    assembly->OnItemReached(onItsWay);
    ASSERT_TRUE(assembly->HasMisc());
    EXPECT_EQ(BestExit(*turn, ItemMisc, &game.items), 1);
    EXPECT_EQ(BestExit(*turn, ItemMisc), 1);
    // Where there is no loop, the part goes where it would be used, as before.
    CTurnNode* plain = AddNode<CTurnNode>(100, -150);
    Link(plain, {In(75, -150, 3), Out(125, -150, 3)}, {assembly});
    EXPECT_EQ(BestExit(*plain, ItemMisc, &game.items), 0);
}

// A crucible inside the engine machine, queued for the turn point beyond it, is a motor by the time it gets
// there: the hint waits until it is out, and autoplay steers it for the assembly at once.
TEST_F(SteeringTest, APartInsideAMachineIsSteeredForTheKindItWillHave) {
    SendGameEvent(turn, g_evNodeClick); // points round the loop
    DispatchGameEvents();
    ASSERT_EQ(turn->CurrentExit(), 1);
    CItem* inside = AddItem(ItemCrucible, 0, 0, turn, 3);
    inside->hidden = true;
    inside->targetKind = ItemMotor;
    EXPECT_EQ(NextHint(nodes, game.items).turn, nullptr);
    EXPECT_EQ(Steer(nodes, game.items, 0, nullptr), 1);
    DispatchGameEvents();
    EXPECT_EQ(turn->CurrentExit(), 0);
    // Out of the machine, the motor needs no more clicks and no hint.
    inside->hidden = false;
    inside->kind = ItemMotor;
    EXPECT_EQ(NextHint(nodes, game.items).turn, nullptr);
    EXPECT_EQ(Steer(nodes, game.items, 0, nullptr), 0);
}

TEST_F(SteeringTest, APersonClicksNoSoonerThanTheyCouldHaveSeenThePartAndNotTwiceInHalfASecond) {
    // The assembly holds a misc, so each misc coming to a turn point wants a click (to the loop).
    assembly->OnItemReached(AddItem(ItemMisc, 200, 0, assembly, 3));
    CTurnNode* second = AddNode<CTurnNode>(100, -150);
    Link(second, {In(75, -150, 3), Out(125, -150, 3), Out(100, -125, 2)}, {assembly, second}); // a loop of its own
    PacedSteering paced(400, 500);
    AddItem(ItemMisc, 0, 0, turn, 3);
    EXPECT_EQ(paced.Next(nodes, game.items, 0), nullptr);
    EXPECT_EQ(paced.Next(nodes, game.items, 399), nullptr);
    EXPECT_EQ(paced.Next(nodes, game.items, 400), turn);
    SendGameEvent(turn, g_evNodeClick);
    DispatchGameEvents();
    paced.Clicked(400);
    EXPECT_EQ(paced.Next(nodes, game.items, 500), nullptr); // it points round the loop now
    // A part that comes to the second turn point inside a machine is seen only when it comes out.
    CItem* hidden = AddItem(ItemMisc, -50, -150, second, 3);
    hidden->hidden = true;
    EXPECT_EQ(paced.Next(nodes, game.items, 500), nullptr);
    hidden->hidden = false;
    EXPECT_EQ(paced.Next(nodes, game.items, 600), nullptr); // seen now
    EXPECT_EQ(paced.Next(nodes, game.items, 999), nullptr);
    EXPECT_EQ(paced.Next(nodes, game.items, 1000), second);
    // Not twice in half a second.
    paced.Clicked(1000);
    EXPECT_EQ(paced.Next(nodes, game.items, 1499), nullptr);
    EXPECT_EQ(paced.Next(nodes, game.items, 1500), second);
}

} // namespace
} // namespace th
