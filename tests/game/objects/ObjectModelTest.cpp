// Object model: registration, dispatch-table lookup rules, argument packing and the event queue.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/math/SmallAlloc.h"
#include "game/objects/CCameraView.h"
#include "game/objects/NodeKinds.h"
#include "game/objects/ObjectModel.h"
#include "support/Stubs.h"

namespace th {
namespace {

// Handlers of two small test classes append text to one shared list, and the tests compare that
// list with the calls, order and arguments they expect. Classes and events are registered once for
// the suite, while the pool and the dispatch tables are set up and torn down around each fixture
// test. Sending an event only queues it, so a test must dispatch before it looks at the list or at
// an object's state.
std::vector<std::string> g_calls;

// The maps below and the registry refer to these objects by address, so they are globals that
// outlive every test.
GameEvent g_evTestA, g_evTestB, g_evTestArgs, g_evTestChain;
ClassInfo g_classTestBase, g_classTestDerived;

class TestBase : public CClass {
public:
    ClassInfo* GetClass() override { return &g_classTestBase; }
};
class TestDerived : public TestBase {
public:
    ClassInfo* GetClass() override { return &g_classTestDerived; }
};

void Record(const char* what) { g_calls.push_back(what); }

// An empty entry closes the map.
const EventMapEntry kBaseMap[] = {
    {&g_evTestA, [](CClass*, const EventArgs&) { Record("base A"); }},
    {&g_evTestB, [](CClass*, const EventArgs&) { Record("base B"); }},
    {},
};
// There is no entry for g_evTestB, so that event must fall through to the base's handler.
const EventMapEntry kDerivedMap[] = {
    {&g_evTestA, [](CClass*, const EventArgs&) { Record("derived A"); }},
    {&g_evTestA, [](CClass*, const EventArgs&) { Record("derived A again"); }}, // first entry wins
    {&g_evTestArgs,
     [](CClass*, const EventArgs& a) {
         // std::to_string prints six decimals, so 2.5 becomes "2.500000". The vector is
         // dereferenced unchecked, which relies on a null one arriving as zeros.
         g_calls.push_back(std::to_string(a.Int(0)) + "|" + std::to_string(a.Float(1)) + "|" + a.String(2) + "|" +
                           std::to_string(a.Vector(3)->z) + "|" + std::to_string(a.Object(4) != nullptr));
     }},
    {&g_evTestChain,
     [](CClass* target, const EventArgs& a) {
         g_calls.push_back("chain " + std::to_string(a.Int(0)));
         // The limit ends the chain: 1 sends 2, 2 sends 3, and 3 sends nothing.
         if (a.Int(0) < 3) SendGameEvent(target, g_evTestChain, {a.Int(0) + 1});
     }},
    {},
};

class ObjectModelTest : public testing::Test {
protected:
    // Runs once, before the first test of the suite; the registrations stay in place while the
    // tables are rebuilt for each test.
    static void SetUpTestSuite() {
        // Test classes and events join the game's own, as more classes of the program would.
        RegisterEvent(g_evTestA, "TEST_A", nullptr);
        RegisterEvent(g_evTestB, "TEST_B", nullptr);
        // Five arguments exceed what handlers are given in the game, but packing handles any signature.
        RegisterEvent(g_evTestArgs, "TEST_ARGS", "ifsve");
        // A signature has one letter per argument. In "ifsve" above, the letters line up with
        // Int(0), Float(1), String(2), Vector(3) and Object(4).
        RegisterEvent(g_evTestChain, "TEST_CHAIN", "i");
        // A base is given by its name, so TestBase goes in before TestDerived refers to it.
        RegisterGameClass(g_classTestBase, "TestBase", "CClass", kBaseMap);
        RegisterGameClass(g_classTestDerived, "TestDerived", "TestBase", kDerivedMap);
    }
    void SetUp() override {
        SmallAllocInit();
        BuildDispatchTables();
        // The list is global and would otherwise carry one test's calls into the next.
        g_calls.clear();
    }
    void TearDown() override {
        // Events still queued may point at objects that died with the test body, so they are
        // dropped before anything else is torn down.
        ClearGameEvents();
        FreeDispatchTables();
        SmallAllocRelease();
    }
};

TEST_F(ObjectModelTest, ClassesRegisterBaseFirstWithTheirBases) {
    const char* chain[] = {"CCameraView", "CCamera", "CEntity", "CClass"};
    const ClassInfo* c = FindClass("CCameraView");
    for (const char* name : chain) {
        // ASSERT leaves the test here, before a null class is dereferenced below.
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->name, name);
        c = c->base;
    }
    EXPECT_EQ(c, nullptr); // "NULL" matches no class
    EXPECT_EQ(FindClass("CTurnNode")->base, FindClass("CNode"));
    // Class names are matched case-sensitively.
    EXPECT_EQ(FindClass("cnode"), nullptr);
}

TEST_F(ObjectModelTest, MostDerivedHandlerWinsAndFirstEntryWins) {
    TestDerived derived;
    TestBase base;
    SendGameEvent(&derived, g_evTestA);
    SendGameEvent(&derived, g_evTestB);
    SendGameEvent(&base, g_evTestA);
    // Neither TestBase nor its base handles this event. It has to vanish without a call, which is
    // why four sends give three records.
    SendGameEvent(&base, g_evTestArgs, {1, 2.0f, "x", static_cast<const Vector3*>(nullptr), &base}); // no handler
    DispatchGameEvents();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived A", "base B", "base A"}));
}

TEST_F(ObjectModelTest, ArgumentsArePackedByTheSignature) {
    TestDerived derived;
    const Vector3 v{1, 2, 3};
    const std::string forty(40, 'k');
    SendGameEvent(&derived, g_evTestArgs, {7, 2.5f, forty.c_str(), &v, &derived});
    // The casts pick the argument type; a bare nullptr would not say which kind of pointer is
    // meant.
    SendGameEvent(
        &derived, g_evTestArgs,
        {-1, 0.0f, static_cast<const char*>(nullptr), static_cast<const Vector3*>(nullptr), static_cast<CClass*>(nullptr)});
    // Both events wait in the queue at this point, and no handler has run yet.
    EXPECT_EQ(GetQueuedEventCount(), 2);
    DispatchGameEvents();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "7|2.500000|" + std::string(31, 'k') + "|3.000000|1"); // cut to 31 characters
    EXPECT_EQ(g_calls[1], "-1|0.000000||0.000000|0");                            // null text and vector: zeros
}

TEST_F(ObjectModelTest, EventsSentDuringDispatchAreHandledBeforeItReturns) {
    TestDerived derived;
    SendGameEvent(&derived, g_evTestChain, {1});
    DispatchGameEvents();
    // One dispatch call drains the whole chain, including events queued while it was running.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"chain 1", "chain 2", "chain 3"}));
    EXPECT_EQ(GetQueuedEventCount(), 0);
}

TEST_F(ObjectModelTest, NodeEventsReachTheKindsOwnOperations) {
    // "NODE_CLICK" to an engine node reaches the base's do-nothing handler; to a turn node it turns.
    auto* engine = new CEngineNode;
    auto* turn = new CTurnNode;
    // The last number marks an outgoing cell, so this border has one way in and two ways out, and
    // a click has another exit to turn to.
    const BorderCell cells[] = {{0, 0, 1, 0}, {0, 0, 3, 1}, {0, 0, 2, 1}};
    ASSERT_TRUE(turn->SetBorder(cells, 3));
    SendGameEvent(engine, g_evNodeClick);
    SendGameEvent(turn, g_evNodeClick);
    DispatchGameEvents();
    EXPECT_EQ(turn->CurrentExit(), 1);
    // The dispatch table is indexed by the event's registered index. The comparison relies on the
    // end node's map listing g_evNodeReached first.
    EXPECT_EQ(FindClass("CEndNode")->dispatchTable[g_evNodeReached.index],
              FindClass("CEndNode")->eventMap[0].handler); // the end node's own entry, not CNode's
    delete engine;
    delete turn;
}

TEST_F(ObjectModelTest, TheTwoScrollRegistrationsAreDistinctEvents) {
    EXPECT_STREQ(g_evCameraMouseMoveEdge.name, g_evCameraMouseMoveKey.name);
    // The two share one name, so only the index tells them apart.
    EXPECT_NE(g_evCameraMouseMoveEdge.index, g_evCameraMouseMoveKey.index);
    auto* camera = new CCameraView;
    ViewRecord view;
    view.eye = {0, 300, 150};
    camera->SetView(view);
    camera->Reset();
    GameOptions options;
    options.mouseSpeed = 1;
    options.keyboardSpeed = 5;
    class OptionsGame final : public StubIFactoryHost {
    public:
        // Keeps a reference, so the options must outlive the game object.
        explicit OptionsGame(GameOptions& o) : m_options(o) {}
        GameOptions& GetGameOptions() override { return m_options; }
        GameOptions& m_options;
    } game(options);
    // The host is a global, and `game` is a local. The old pointer is put back at the end, and a
    // failed EXPECT does not return early, so that line is still reached.
    IFactoryHost* saved = g_factoryHost;
    g_factoryHost = &game;
    SendGameEvent(camera, g_evCameraMouseMoveKey, {2});
    DispatchGameEvents();
    EXPECT_FLOAT_EQ(camera->Velocity().x, 50); // keyboard speed 5, not mouse speed 1
    // The argument is the same 2 as before, so only the speed option differs: 5 gave 50, and 1
    // gives 10.
    SendGameEvent(camera, g_evCameraMouseMoveEdge, {2});
    DispatchGameEvents();
    EXPECT_FLOAT_EQ(camera->Velocity().x, 10);
    g_factoryHost = saved;
    delete camera;
}

// EXPECT_EXIT runs the block in a child process, so the filler events never use up the registry of
// the other tests. One more than the maximum overflows it however many are already registered.
TEST(ObjectModelDeathTest, TooManyEventsEndTheProgram) {
    EXPECT_EXIT(
        {
            static std::vector<GameEvent> events(kMaxGameEvents + 1);
            for (GameEvent& e : events)
                RegisterEvent(e, "FILLER", nullptr);
        },
        testing::ExitedWithCode(1), "Too many game events!");
}

} // namespace
} // namespace th
