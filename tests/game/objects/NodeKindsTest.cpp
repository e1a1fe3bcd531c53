// Node kinds: linking rules, turn orientation and queue, machines, assembly, end node, start emission, and
// nodes without exits staying safe.
#include <cmath>

#include "SimulationFixture.h"
#include "core/Assert.h"

namespace th {
namespace {

// The tests call node handlers such as OnItemReached, OnClick and TickEmission directly instead of
// running frames, so each effect is checked right after the call that causes it. Where a test
// needs the whole path, it gives a node its cells with SetBorder, then links successors in exit
// order, then adds items. The outcome is read from the fixture's game (items, itemsAdded,
// carsBuilt), from the item's own fields and from the calls that the recording model keeps. Items
// therefore pile up within a test until a node destroys them or the test calls DestroyAll.
class NodeKindsTest : public SimulationTest {};

TEST_F(NodeKindsTest, SetBorderRules) {
    const BorderCell inOnly[] = {In(0, 0, 3)};
    const BorderCell outOnly[] = {Out(0, 0, 3)};
    const BorderCell both[] = {In(0, 0, 3), Out(0, 0, 3)};
    EXPECT_FALSE(AddNode<CTurnNode>(0, 0)->SetBorder(outOnly, 1));
    EXPECT_FALSE(AddNode<CTurnNode>(0, 0)->SetBorder(inOnly, 1));
    EXPECT_TRUE(AddNode<CTurnNode>(0, 0)->SetBorder(both, 2));
    EXPECT_TRUE(AddNode<CStartNode>(0, 0)->SetBorder(outOnly, 1));
    EXPECT_FALSE(AddNode<CStartNode>(0, 0)->SetBorder(inOnly, 1));
    EXPECT_FALSE(AddNode<CEngineNode>(0, 0)->SetBorder(outOnly, 1));
    EXPECT_TRUE(AddNode<CColorNode>(0, 0)->SetBorder(both, 2));
    EXPECT_FALSE(AddNode<CAssemblyNode>(0, 0)->SetBorder(inOnly, 1));
    // The end node takes a null array with a count of 0, so its check must not read the cells.
    EXPECT_TRUE(AddNode<CEndNode>(0, 0)->SetBorder(nullptr, 0));
    // The base class refuses even a full entry and exit pair; acceptance comes from the derived
    // kinds.
    EXPECT_FALSE(CNode().SetBorder(both, 2));
}

TEST_F(NodeKindsTest, TurnPointsAlongItsCurrentExit) {
    CTurnNode* turn = AddNode<CTurnNode>(50, -25);
    const BorderCell cells[] = {In(25, -25, 3), Out(75, -25, 3), Out(50, 0, 2)};
    ASSERT_TRUE(turn->SetBorder(cells, 3));
    // A reference, not a copy: the checks after each click read the same matrix, so OnClick has to
    // update it in place.
    const Matrix4& m = *turn->worldMatrix;
    // Exit 0 is direction 3: RotY(pi), so the model's x axis points along -x... rows (-1, 0, 0), (0, 0, -1).
    EXPECT_NEAR(m.At(0, 0), -1, 1e-6f);
    EXPECT_NEAR(m.At(2, 2), -1, 1e-6f);
    // Row 3 holds the node's position, which has to survive each turn of the rotation part.
    EXPECT_FLOAT_EQ(m.At(3, 0), 50);
    EXPECT_FLOAT_EQ(m.At(3, 2), -25);
    turn->OnClick(); // direction 2: RotY(pi/2)
    EXPECT_NEAR(m.At(0, 0), 0, 1e-6f);
    EXPECT_NEAR(m.At(0, 2), -1, 1e-6f);
    EXPECT_FLOAT_EQ(m.At(3, 0), 50);
    turn->OnClick(); // back to the first exit
    EXPECT_EQ(turn->CurrentExit(), 0);
    EXPECT_NEAR(m.At(0, 0), -1, 1e-6f);
}

TEST_F(NodeKindsTest, TurnQueueOrdersByDistanceAndHandsOnTheLead) {
    CTurnNode* turn = AddNode<CTurnNode>(100, 0);
    CNode* far = AddNode<CEndNode>(100, 500);
    const BorderCell cells[] = {In(75, 0, 3), Out(100, 25, 2)};
    ASSERT_TRUE(turn->SetBorder(cells, 2));
    turn->AddLink(far);
    CItem* a = AddItem(ItemMisc, 40, 0, turn, 3);   // 60 away
    CItem* b = AddItem(ItemMisc, 70, 0, turn, 3);   // 30
    CItem* c = AddItem(ItemMisc, 100, 30, turn, 4); // 30, arrived later
    // Sorted by distance to the node: b and c are both 30 away and keep their order of arrival,
    // and a, though added first, comes last with 60.
    EXPECT_EQ(turn->QueueHead(), b);
    EXPECT_EQ(b->nextInQueue, c);
    EXPECT_EQ(c->nextInQueue, a);
    EXPECT_TRUE(b->leader);
    EXPECT_FALSE(c->leader);
    EXPECT_FALSE(a->leader);

    // No frame runs here, so the clock and the items' last update are set by hand to give
    // waitStart a known value.
    engine.time = 1234;
    b->lastUpdate = 1234;
    c->lastUpdate = 1234;
    turn->OnItemReached(b);
    EXPECT_EQ(turn->QueueHead(), c);
    EXPECT_TRUE(c->leader);
    EXPECT_TRUE(c->waiting);
    EXPECT_FLOAT_EQ(c->waitStart, 1234);
    EXPECT_FLOAT_EQ(c->waitDuration, 1000);
    // A turn node leaves the item where it stands, at x = 70, and changes only its target and
    // direction. Machines differ: they put the item on the exit cell.
    EXPECT_EQ(b->node, far); // sent on through exit 0 from where it stands
    EXPECT_EQ(b->direction, 2);
    EXPECT_FLOAT_EQ(b->itemPosition.x, 70);
}

TEST_F(NodeKindsTest, MachinesTransformTheirKindAndDestroyOthers) {
    struct Case {
        CNode* machine;
        int accepted, becomes, rejected;
    };
    // The three machines stand on the same spot and share these cells. That works because each
    // round reaches its machine directly and clears the items at its end.
    const BorderCell cells[] = {In(62.5f, 0, 3), Out(137.5f, 0, 3)};
    CNode* end = AddNode<CEndNode>(500, 0);
    // Engine and colour node are given their own product as the wrong kind, which shows that a
    // finished part is not processed twice.
    std::vector<Case> cases = {{AddNode<CEngineNode>(100, 0), ItemCrucible, ItemMotor, ItemMotor},
                               {AddNode<CBodyNode>(100, 0), ItemArmor, ItemCarBody, ItemCrucible},
                               {AddNode<CColorNode>(100, 0), ItemCar, ItemRedCar, ItemRedCar}};
    for (Case& c : cases) {
        ASSERT_TRUE(c.machine->SetBorder(cells, 2));
        c.machine->AddLink(end);
        CItem* good = AddItem(c.accepted, 62.5f, 0, c.machine, 3);
        CItem* bad = AddItem(c.rejected, 62.5f, 0, c.machine, 3);
        c.machine->OnItemReached(good);
        c.machine->OnItemReached(bad);
        EXPECT_TRUE(good->hidden);
        // Only targetKind is set on arrival; the item already stands hidden on the exit cell and
        // is bound for the next node while it waits.
        EXPECT_EQ(good->targetKind, c.becomes);
        EXPECT_FLOAT_EQ(good->itemPosition.x, 137.5f);
        EXPECT_EQ(good->node, end);
        // Two items were added and one is left. The pointer bad is dangling from here on and must
        // not be read.
        EXPECT_EQ(game.items.size(), 1u) << "the wrong kind is destroyed";
        game.DestroyAll();
    }
    // Each machine's effects and lamps, once for the accepted part; the refused one leaves only its puff.
    EXPECT_EQ(static_cast<RecordingModel*>(cases[2].machine->model)->calls,
              (std::vector<std::string>{"emit:color", "emit:lamp1", "emit:lamp2", "emit:lost"}));
    EXPECT_EQ(static_cast<RecordingModel*>(cases[1].machine->model)->calls,
              (std::vector<std::string>{"anim:start", "emit:start", "emit:lamp", "emit:lost"}));
}

TEST_F(NodeKindsTest, AWrongKindDoesNotDrawAnExit) {
    // Two exits: every accepted item draws one. A rejected item in between must not shift the sequence.
    const BorderCell cells[] = {In(62.5f, 0, 3), Out(137.5f, 0, 3), Out(100, 37.5f, 2)};
    auto exitsOf = [&](bool withRejects) {
        CEngineNode* machine = AddNode<CEngineNode>(100, 0);
        EXPECT_TRUE(machine->SetBorder(cells, 3));
        machine->AddLink(AddNode<CEndNode>(500, 0));
        machine->AddLink(AddNode<CEndNode>(100, 500));
        // Restarts the random sequence after the nodes are built, so both runs begin their draws
        // from the same state.
        GameSeed(7);
        std::vector<float> exits;
        for (int i = 0; i < 12; ++i) {
            if (withRejects) machine->OnItemReached(AddItem(ItemArmor, 62.5f, 0, machine, 3));
            CItem* good = AddItem(ItemCrucible, 62.5f, 0, machine, 3);
            machine->OnItemReached(good);
            // The z coordinate tells which exit was drawn: 0 for the cell at (137.5, 0) and 37.5
            // for the one at (100, 37.5).
            exits.push_back(good->itemPosition.z);
        }
        // Accepted items stay hidden in the game because no frame releases them, so they are
        // cleared before the other run.
        game.DestroyAll();
        return exits;
    };
    EXPECT_EQ(exitsOf(true), exitsOf(false));
}

TEST_F(NodeKindsTest, AssemblyCollectsThreePartsAndEmitsACar) {
    CAssemblyNode* assembly = AddNode<CAssemblyNode>(100, 0);
    CTurnNode* turn = AddNode<CTurnNode>(250, 0);
    const BorderCell cells[] = {In(62.5f, 0, 3), Out(137.5f, 0, 3)};
    ASSERT_TRUE(assembly->SetBorder(cells, 2));
    assembly->AddLink(turn);
    auto* model = static_cast<RecordingModel*>(assembly->model);

    assembly->OnItemReached(AddItem(ItemCarBody, 62.5f, 0, assembly, 3));
    assembly->OnItemReached(AddItem(ItemCarBody, 62.5f, 0, assembly, 3)); // second of a kind: destroyed
    assembly->OnItemReached(AddItem(ItemMisc, 62.5f, 0, assembly, 3));
    // The first body and the misc part are kept as items inside the node; the duplicate body is
    // gone.
    EXPECT_EQ(game.items.size(), 2u);
    EXPECT_TRUE(assembly->HasCarBody());
    assembly->OnItemReached(AddItem(ItemCrucible, 62.5f, 0, assembly, 3)); // not a part
    EXPECT_EQ(game.items.size(), 2u);
    assembly->OnItemReached(AddItem(ItemMotor, 62.5f, 0, assembly, 3));
    // One entry for each arrival, refused ones included: body 2, second body still 2, body and
    // misc 6, crucible still 6. The motor completes the set, which is emptied at once, so the last
    // icon is 0.
    EXPECT_EQ(model->icons, (std::vector<int>{2, 2, 6, 6, 0}));
    // The beam's lamps: each comes on with its part (not for the refused ones) and all go off with the car.
    std::vector<std::string> lamps;
    // Keeps only the calls that name a part, in their order, so other effects such as those for
    // refused items do not disturb the comparison.
    for (const std::string& call : model->calls)
        if (call.find("body") != std::string::npos || call.find("misc") != std::string::npos ||
            call.find("motor") != std::string::npos)
            lamps.push_back(call);
    EXPECT_EQ(lamps, (std::vector<std::string>{"emit:body", "emit:misc", "emit:motor", "off:motor", "off:body", "off:misc"}));
    // The three parts are replaced by one new car, so the count drops to 1.
    ASSERT_EQ(game.items.size(), 1u);
    CItem* car = game.items[0];
    EXPECT_EQ(car->kind, ItemCar);
    EXPECT_FLOAT_EQ(car->itemPosition.x, 137.5f);
    EXPECT_EQ(car->node, turn);
    // The car joins the next node's queue as soon as it is made, without waiting for a frame.
    EXPECT_EQ(turn->QueueHead(), car);
    EXPECT_FALSE(assembly->HasMotor() || assembly->HasCarBody() || assembly->HasMisc());
    const struct {
        bool motor, carbody, misc;
        int texture;
    } icons[] = {{true, false, false, 1}, {false, true, false, 2}, {false, false, true, 3}, {true, true, false, 4},
                 {true, false, true, 5},  {false, true, true, 6},  {false, false, false, 0}};
    // All three parts together have no row, since a full set turns into a car and leaves the node
    // empty.
    for (const auto& i : icons)
        EXPECT_EQ(CAssemblyNode::IconTexture(i.motor, i.carbody, i.misc), i.texture);
}

TEST_F(NodeKindsTest, EndNodeCountsOnlyRedCars) {
    CEndNode* end = AddNode<CEndNode>(100, 0);
    end->OnItemReached(AddItem(ItemCar, 62.5f, 0, end, 3));
    EXPECT_EQ(game.carsBuilt, 0);
    end->OnItemReached(AddItem(ItemRedCar, 62.5f, 0, end, 3));
    EXPECT_EQ(game.carsBuilt, 1);
    // The plain car is taken off the line as well; it just does not count.
    EXPECT_TRUE(game.items.empty());
}

// Without a host a red car would be built and counted nowhere: a wiring mistake, which stops the program.
TEST_F(NodeKindsTest, ARedCarWithoutAHostStopsWithWhatToFix) {
    if (!TH_ASSERTS_ON) GTEST_SKIP() << "asserts are off in this build";
    CEndNode* end = AddNode<CEndNode>(100, 0);
    CItem* car = AddItem(ItemRedCar, 62.5f, 0, end, 3);
    ScopedGlobal<IFactoryHost> noHost{g_factoryHost, nullptr};
    // The death test runs the call in a child process, so the item and the counters in this
    // process stay as they were.
    EXPECT_DEATH(end->OnItemReached(car), "set g_factoryHost before running nodes");
}

TEST_F(NodeKindsTest, StartEmitsEveryFiveClockSeconds) {
    CStartNode* start = AddNode<CStartNode>(0, 0);
    CNode* end = AddNode<CEndNode>(500, 0);
    const BorderCell cells[] = {Out(37.5f, 0, 3)};
    ASSERT_TRUE(start->SetBorder(cells, 1));
    start->AddLink(end);

    start->ResetEmission();
    std::vector<int> emittedAt;
    for (int clock = 0; clock <= 16; ++clock) {
        const int before = game.itemsAdded;
        start->TickEmission(clock, 0);
        start->TickEmission(clock, 0); // several frames per clock second
        if (game.itemsAdded > before) emittedAt.push_back(clock);
    }
    // Nothing leaves at clock 0: the first part comes five seconds after the reset.
    EXPECT_EQ(emittedAt, (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(game.items[0]->kind, ItemCrucible);
    EXPECT_EQ(game.items[1]->kind, ItemArmor);
    EXPECT_FLOAT_EQ(game.items[0]->itemPosition.x, 37.5f);
    EXPECT_EQ(game.items[0]->node, end);

    // Survival: the clock counts down; a +10 s jump with AdjustTimer keeps the five-second pace.
    game.DestroyAll();
    // Mode and limit are set before ResetEmission, so the reset already sees a clock that starts
    // at 60 and runs down.
    game.mode = GameModeSurvival;
    game.timeLimit = 60;
    start->ResetEmission();
    emittedAt.clear();
    for (int clock = 60, played = 0; played < 12; ++played, --clock) {
        if (played == 7) { // a car built: ten seconds back
            clock += 10;
            start->AdjustTimer(10);
        }
        const int before = game.itemsAdded;
        start->TickEmission(clock, 0);
        if (game.itemsAdded > before) emittedAt.push_back(played);
    }
    // The first part leaves at clock 55. At played = 7 the clock jumps from 53 to 63, and
    // AdjustTimer moves the last emission along with it from 55 to 65. Five seconds below that is
    // 60, reached at played = 10.
    EXPECT_EQ(emittedAt, (std::vector<int>{5, 10}));
}

TEST_F(NodeKindsTest, WorkingNodesPlayTheirEffectOnlyWhenSoundIsOn) {
    class SoundOn final : public StubISound {
    public:
        bool IsSoundEnabled() override { return enabled; }
        // The sign records the loop flag: source 7 is stored as 7 when played once and as -7 when
        // looped.
        void Play(int source, bool loop) override { plays.push_back(source * (loop ? -1 : 1)); }
        bool enabled = true;
        std::vector<int> plays;
    } sounds;
    ScopedGlobal<ISound> soundOn{g_sound, &sounds};
    game.effectSource = 7;
    CEndNode* end = AddNode<CEndNode>(100, 0);
    CEngineNode* machine = AddNode<CEngineNode>(0, 0);
    // Each node asks for its sound while it is being added, so effectSource has to be set before
    // that. The paths follow the order in which the nodes are added.
    EXPECT_EQ(game.effectPaths, (std::vector<std::string>{".\\Sound\\End.wav", ".\\Sound\\Engine.wav"}));
    end->OnItemReached(AddItem(ItemRedCar, 62.5f, 0, end, 3));
    EXPECT_EQ(sounds.plays, std::vector<int>{7}); // once, not looping
    sounds.enabled = false;
    CEndNode* silent = AddNode<CEndNode>(300, 0);
    silent->OnItemReached(AddItem(ItemRedCar, 262.5f, 0, silent, 3));
    EXPECT_EQ(sounds.plays.size(), 1u);
    (void)machine;
}

TEST_F(NodeKindsTest, NodesWithoutExitsStaySafe) {
    CStartNode* start = AddNode<CStartNode>(0, 0); // never given its cells
    start->ResetEmission();
    // Twenty clock seconds would bring parts at 5, 10 and 15 if the node had an exit.
    for (int clock = 0; clock < 20; ++clock)
        start->TickEmission(clock, 0);
    EXPECT_EQ(game.itemsAdded, 0);

    CEngineNode* machine = AddNode<CEngineNode>(100, 0);
    const BorderCell cells[] = {In(62.5f, 0, 3), Out(137.5f, 0, 3)};
    ASSERT_TRUE(machine->SetBorder(cells, 2)); // an exit, but no successor was ever linked
    machine->OnItemReached(AddItem(ItemCrucible, 62.5f, 0, machine, 3));
    CTurnNode* turn = AddNode<CTurnNode>(0, 0);
    turn->OnItemReached(AddItem(ItemMisc, 0, 0, turn, 3));
    // With no exits there is nothing to step to, and the click must still return normally.
    turn->OnClick();
    // Items that cannot be sent on are destroyed instead of staying on the line without a target.
    EXPECT_TRUE(game.items.empty());
}

} // namespace
} // namespace th
