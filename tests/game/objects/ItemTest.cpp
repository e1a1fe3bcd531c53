// Items: arrival thresholds by mode and direction, speed, the queue stop, machine time and failed placement.
#include "SimulationFixture.h"

namespace th {
namespace {

class ItemTest : public SimulationTest {};

// The first frame (20 ms steps) in which the item sends "NODE_REACHED", as the item's coordinate then.
TEST_F(ItemTest, ArrivalThresholdsByModeAndDirection) {
    const struct {
        int direction;
        bool turn; // mode 0 (turn node) or mode 1 (any other kind)
        float nodeX, nodeZ, startX, startZ;
        float arrivesAt; // the moving coordinate at the reached frame
    } cases[] = {
        {3, false, 100, 0, 0, 0, 62.5f},   {3, true, 100, 0, 0, 0, 100},    {1, false, -100, 0, 0, 0, -62.5f},
        {1, true, -100, 0, 0, 0, -100},    {2, false, 0, 100, 0, 0, 62.5f}, {2, true, 0, 100, 0, 0, 100},
        {4, false, 0, -100, 0, 0, -62.5f}, {4, true, 0, -100, 0, 0, -100},
    };
    for (const auto& c : cases) {
        CNode* node = c.turn ? static_cast<CNode*>(AddNode<CTurnNode>(c.nodeX, c.nodeZ))
                             : static_cast<CNode*>(AddNode<CEngineNode>(c.nodeX, c.nodeZ));
        engine.time = 0;
        CItem* item = new CItem;
        item->Place(c.startX, c.startZ, ItemCrucible);
        item->node = node;
        item->leader = true;
        item->SetDirection(c.direction);
        game.OnItemAdded(item);
        float t = 0;
        while (GetQueuedEventCount() == 0 && t < 10000)
            item->Update(t += 20);
        const float moving = (c.direction == 1 || c.direction == 3) ? item->itemPosition.x : item->itemPosition.z;
        EXPECT_NEAR(moving, c.arrivesAt, 0.01f) << "direction " << c.direction << (c.turn ? " turn" : " machine");
        ClearGameEvents();
        DestroyItem(item);
    }
}

// A lane between big nodes runs half a cell beside the next node's centre: the item leaving the exit cell on
// either side still drives up to the node and arrives (it does not count as queued at its start).
TEST_F(ItemTest, AnItemBesideTheNextNodesCentreStillArrives) {
    for (float side : {-12.5f, 12.5f}) {
        CNode* end = AddNode<CEndNode>(150, 125);
        CItem* item = AddItem(ItemRedCar, 150 + side, 87.5f, end, 2);
        float t = 0;
        while (GetQueuedEventCount() == 0 && t < 5000)
            item->Update(t += 20);
        EXPECT_EQ(GetQueuedEventCount(), 1) << "side " << side;
        ClearGameEvents();
        DestroyItem(item);
    }
}

TEST_F(ItemTest, SpeedIsOneCellPerSecond) {
    CNode* node = AddNode<CEngineNode>(1000, 0);
    CItem* item = AddItem(ItemArmor, 0, 0, node, 3);
    item->leader = true;
    Frame(400);
    EXPECT_FLOAT_EQ(item->itemPosition.x, 10);
    EXPECT_FLOAT_EQ(item->platformPosition.x, 10);
    EXPECT_FLOAT_EQ(item->itemPosition.y, kItemHeight);
    item->SetDirection(7); // not a direction: nothing changes
    EXPECT_EQ(item->direction, 3);
    EXPECT_FLOAT_EQ(item->velocity.x, 25);
}

TEST_F(ItemTest, QueuedItemWaitsOneCellBeforeItsNodeThenHoldsAsNewHead) {
    CTurnNode* turn = AddNode<CTurnNode>(100, 0); // no exits: items that reach it are taken off the line
    CItem* first = AddItem(ItemMisc, 90, 0, turn, 3);
    CItem* second = AddItem(ItemMisc, 80, 0, turn, 3);
    EXPECT_TRUE(first->leader);
    EXPECT_FALSE(second->leader);
    // A long frame: the stop check comes before moving, so the queued item does not jump past it.
    Frame(5000);
    EXPECT_FLOAT_EQ(second->itemPosition.x, 80);
    ASSERT_EQ(game.items.size(), 1u); // the first one reached the turn point
    EXPECT_TRUE(second->leader);
    EXPECT_TRUE(second->waiting);
    Frame(5400); // holds for 1000 ms from its last update
    EXPECT_FLOAT_EQ(second->itemPosition.x, 80);
    Frame(6000);
    EXPECT_FALSE(second->waiting);
    EXPECT_FLOAT_EQ(second->itemPosition.x, 95);
}

TEST_F(ItemTest, MachineReleasesTheItemAfterTwoSecondsAlreadyMoving) {
    CNode* end = AddNode<CEndNode>(1000, 0);
    CEngineNode* machine = AddNode<CEngineNode>(100, 0);
    const BorderCell cells[] = {In(62.5f, 0, 3), Out(137.5f, 0, 3)};
    ASSERT_TRUE(machine->SetBorder(cells, 2));
    machine->AddLink(end);
    CItem* item = AddItem(ItemCrucible, 40, 0, machine, 3);
    item->leader = true;
    float t = 0;
    while (!item->hidden)
        Frame(t += 20);
    const float entered = item->hiddenSince;
    EXPECT_FALSE(item->item.visible);
    EXPECT_EQ(static_cast<RecordingModel*>(machine->model)->calls,
              (std::vector<std::string>{"anim:start", "emit:smoke1", "emit:smoke2", "emit:lamp"}));
    // While the game is paused the engine time stands still: frames at the same time change nothing.
    for (int i = 0; i < 500; ++i)
        Frame(t);
    while (t + 20 - entered < 2000) {
        Frame(t += 20);
        ASSERT_TRUE(item->hidden) << t - entered;
    }
    Frame(t += 20); // the frame in which 2000 ms have passed
    EXPECT_FALSE(item->hidden);
    EXPECT_TRUE(item->item.visible);
    EXPECT_EQ(item->kind, ItemMotor);
    EXPECT_EQ(static_cast<RecordingModel*>(item->item.model)->path, ".\\Entity\\Motor\\Motor.mdl");
    EXPECT_FLOAT_EQ(item->itemPosition.x, 137.5f + 0.5f); // out on the exit cell and 20 ms on its way
    EXPECT_EQ(game.typeCounts[ItemMotor], 1);
    EXPECT_EQ(game.typeCounts[ItemCrucible], 0);
}

TEST_F(ItemTest, AnItemWhosePlaceFailedStaysSafe) {
    scene.failModels = true;
    CNode* node = AddNode<CEngineNode>(1000, 0);
    engine.time = 5000;
    CItem* item = AddItem(ItemCrucible, 0, 0, node, 3);
    EXPECT_EQ(item->itemEntry, nullptr);
    // Kind and time are set even though the models failed: the first frame moves it 20 ms, not 5 s.
    EXPECT_EQ(item->kind, ItemCrucible);
    EXPECT_EQ(item->lastUpdate, 5000);
    item->leader = true;
    Frame(5020);
    EXPECT_FLOAT_EQ(item->itemPosition.x, 0.5f);
    item->targetKind = ItemMotor;
    item->ChangeKind();
    item->targetKind = 42; // unknown kind: nothing changes, the counts stay valid
    item->ChangeKind();
    EXPECT_EQ(item->kind, ItemMotor);
    DestroyItem(item);
}

} // namespace
} // namespace th
