// What the player sees of the turn points and the marks over them: merges drawn as plain junctions that do not
// answer the pointer, a click too late for the part leaving a turntable shown there, clicks close together all
// taken, and every hint answer on the screen with its ring and arrow drawn over the part.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "SessionFixture.h"
#include "core/InputEvent.h"
#include "game/session/CGame.h"
#include "game/session/SessionFakes.h"

namespace th {
namespace {

// The first turn point of the fixture line: it decides (engine, body or straight on); the other three merge.
CTurnNode* FirstTurn(CGame& game) {
    for (CNode* n : game.PlayRun().Line().nodes)
        if (n->kind == KindTurn && n->x == -187.5f && n->z == -12.5f) return static_cast<CTurnNode*>(n);
    return nullptr;
}

// Two shipped missions beside the fixture maps, so that the session loads them as the player would.
class ShippedTurnPointsTest : public SessionTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.Path() + "/Map");
        for (const char* name : {"01 First Turn.fct", "20 Final Shift.fct"})
            std::filesystem::copy_file(std::string(GAME_DIR) + "/Map/" + name, dir.Path() + "/Map/" + name);
        SessionTest::SetUp();
    }
    int RowOf(const std::string& name) {
        for (size_t r = 0; r < mapList.rows.size(); ++r)
            if (mapList.rows[r].cells.size() > 1 && mapList.rows[r].cells[1] == name) return static_cast<int>(r);
        return -1;
    }
    // Puts the pointer on a world point and runs a frame, so that the session works out what it hovers.
    void PointAt(float x, float z, float t) {
        int sx = -1, sy = -1;
        ASSERT_TRUE(game.ScreenPoint({x, 0.0f, z}, sx, sy));
        system.mouseX = sx, system.mouseY = sy;
        Frame(t);
    }
};

// Yellow and an arrow mean a choice: a turn point with one exit wears the plain junction, is no turntable on
// the count, does not answer the pointer and takes no click; one that decides keeps all of that. Loaded one
// after the other, so that the second map is dressed as freshly as the first.
TEST_F(ShippedTurnPointsTest, OnlyTurnPointsThatDecideAreTurntables) {
    game.Init();
    struct Case {
        const char* mission;
        int decide, turnPoints; // -1: whatever the map has
    };
    for (const Case c : {Case{"01 First Turn", -1, -1}, Case{"20 Final Shift", 4, 21}, Case{"01 First Turn", -1, -1}}) {
        SCOPED_TRACE(c.mission);
        const int row = RowOf(c.mission);
        ASSERT_GE(row, 0);
        game.SetMode(GameModeNormal);
        ASSERT_TRUE(game.OpenMission(row));
        for (int frames = 0; game.GetState() == GameLoading && frames < 10000; ++frames)
            Frame(0);
        ASSERT_EQ(game.GetState(), GameWorking);
        for (const char* help : {"Help", "Crucible", "Armor", "Misc", "Motor", "Carbody", "Car", "Redcar"})
            windows[help].visible = false;
        game.SetState(GameWorking);
        int decide = 0, turnPoints = 0;
        for (const MapEntity& e : game.PlayRun().Entities()) {
            if (e.kind != KindTurn) continue;
            ++turnPoints;
            CTurnNode* turn = nullptr;
            for (CNode* n : game.PlayRun().Line().nodes)
                if (n->kind == KindTurn && n->x == e.x && n->z == e.z) turn = static_cast<CTurnNode*>(n);
            ASSERT_NE(turn, nullptr);
            decide += turn->Decides();
            const auto* model = dynamic_cast<const RecordingModel*>(e.sceneObject.model);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->path, turn->Decides() ? e.modelPath : std::string(kJunctionModel)) << e.x << "," << e.z;
            EXPECT_EQ(turn->model, e.sceneObject.model) << "the node turns the model that is drawn";
            PointAt(e.x, e.z, 0);
            EXPECT_EQ(game.GetHoveredNode(), turn->Decides() ? turn : nullptr) << e.x << "," << e.z;
            const size_t clicks = game.PlayRun().Timing().Recording().clicks.size();
            game.OnKey(KEY_MOUSE_LEFT, 1);
            game.OnKey(KEY_MOUSE_LEFT, 0);
            EXPECT_EQ(game.PlayRun().Timing().Recording().clicks.size(), clicks + (turn->Decides() ? 1 : 0)) << e.x << "," << e.z;
        }
        EXPECT_GT(decide, 0);
        EXPECT_LT(decide, turnPoints) << "each of these maps has merges";
        EXPECT_EQ(game.TurntablesDrawn(), decide);
        if (c.decide >= 0) {
            EXPECT_EQ(decide, c.decide);
            EXPECT_EQ(turnPoints, c.turnPoints);
        }
        game.StopMission();
    }
}

// The editor shows the turn points as they were placed: a test run dresses its merges, and stopping it
// gives them their own model back.
TEST_F(SessionTest, AnEditorTestRunGivesItsMergesBackTheirOwnModel) {
    game.Init();
    Load(0, GameModeNormal);
    ASSERT_EQ(game.TurntablesDrawn(), 1);
    auto junctions = [&] {
        int n = 0;
        for (const MapEntity& e : game.PlayRun().Entities())
            if (const auto* m = dynamic_cast<const RecordingModel*>(e.sceneObject.model)) n += m->path == kJunctionModel;
        return n;
    };
    EXPECT_EQ(junctions(), 3);
    timeBox.SetText("5");
    carBox.SetText("2");
    ASSERT_TRUE(game.StartMission(true));
    EXPECT_EQ(junctions(), 3);
    game.StopMission();
    EXPECT_EQ(junctions(), 0);
}

// The player's clicks on a turn point that decides, through the mouse as the engine delivers them. A click
// that comes after the part has passed the turntable's centre is too late for that part: the turn point
// flashes and says so, and the click still turns the arrow for the next part. Clicks close together (in one
// slow frame, a frame apart, 100 ms apart) each count.
TEST_F(SessionTest, EveryClickCountsAndOneTooLateForItsPartSaysSo) {
    game.Init();
    Load(0, GameModeNormal);
    CTurnNode* turn = FirstTurn(game);
    ASSERT_NE(turn, nullptr);
    ASSERT_TRUE(turn->Decides());
    int sx = -1, sy = -1;
    ASSERT_TRUE(game.ScreenPoint({turn->x, 0.0f, turn->z}, sx, sy));
    system.mouseX = sx, system.mouseY = sy;
    float t = 0;
    Frame(t);
    ASSERT_EQ(game.GetHoveredNode(), turn);
    auto click = [&] {
        game.OnKey(KEY_MOUSE_LEFT, 1);
        game.OnKey(KEY_MOUSE_LEFT, 0);
    };

    // Too early and too late, by where the first part stands.
    struct Moment {
        const char* when;
        bool late;
    };
    for (const Moment m : {Moment{"coming in", false}, Moment{"leaving", true}}) {
        SCOPED_TRACE(m.when);
        t = RunUntil(t, t + 20000, [&] {
            const CItem* leaving = TurnPointLook::CommittedPart(*turn, game.PlayRun().Items());
            return m.late ? leaving != nullptr : turn->QueueHead() != nullptr && leaving == nullptr;
        });
        ASSERT_EQ(TurnPointLook::CommittedPart(*turn, game.PlayRun().Items()) != nullptr, m.late);
        const int exit = turn->CurrentExit();
        click();
        Frame(t += 20);
        EXPECT_EQ(turn->CurrentExit(), (exit + 1) % turn->ExitCount()) << "the click turned the arrow";
        EXPECT_EQ(game.Parts().turnLook.Flashing(engine.time), m.late);
        renderer.texts2D.clear();
        renderer.lines3D.clear();
        game.DrawOverlay(game.GetActiveCamera()->GetViewRecord());
        bool said = false;
        for (const auto& [text, at] : renderer.texts2D)
            said |= text == TurnPointLook::kTooLate;
        EXPECT_EQ(said, m.late) << "the caption is on the screen";
        EXPECT_EQ(engine.Printed(std::string(TurnPointLook::kTooLate) + "\n"), m.late) << "and on the console";
        if (m.late) {
            EXPECT_FALSE(renderer.lines3D.empty()) << "the turn point flashes";
            for (const auto& line : renderer.lines3D)
                EXPECT_FALSE(line.depthTest) << "over the part on it";
        }
        // The flash goes by itself.
        Frame(t += TurnPointLook::kLateMs + 20);
        EXPECT_FALSE(game.Parts().turnLook.Flashing(engine.time));
    }

    // Two clicks a person can make, however close: each turns the arrow and each is recorded.
    for (const float gap : {0.0f, 20.0f, 100.0f}) {
        SCOPED_TRACE(gap);
        const int exit = turn->CurrentExit();
        const size_t recorded = game.PlayRun().Timing().Recording().clicks.size();
        click();
        if (gap > 0) {
            for (float waited = 0; waited < gap; waited += 20)
                Frame(t += 20);
        }
        click();
        Frame(t += 20);
        EXPECT_EQ(turn->CurrentExit(), (exit + 2) % turn->ExitCount());
        EXPECT_EQ(game.PlayRun().Timing().Recording().clicks.size(), recorded + 2);
    }
}

// Every answer to H is on the screen, not only on the console, and the ring and arrow are drawn over
// whatever stands on the turntable, the arrow reaching well past the turntable along the exit to take.
TEST_F(SessionTest, EveryHintAnswerIsOnTheScreenAndItsMarkOverThePart) {
    game.Init();
    Load(0, GameModeNormal);
    CTurnNode* turn = FirstTurn(game);
    ASSERT_NE(turn, nullptr);
    float t = 0;
    auto drawn = [&] {
        renderer.texts2D.clear();
        renderer.lines3D.clear();
        game.DrawOverlay(game.GetActiveCamera()->GetViewRecord());
        std::string text;
        for (const auto& [s, at] : renderer.texts2D)
            text += s;
        return text;
    };

    // Nothing to do yet: no part is in play.
    EXPECT_FALSE(game.ShowHint());
    EXPECT_EQ(drawn(), HintOverlay::kNothingToDo);

    // A part comes to the first turn point: the answer marks it, and says whether it needs a click.
    t = RunUntil(t, 20000, [&] { return turn->QueueHead() != nullptr; });
    ASSERT_TRUE(game.ShowHint());
    ASSERT_EQ(game.Parts().hint.Current().turn, turn);
    const bool set = turn->CurrentExit() == game.Parts().hint.Current().exit;
    EXPECT_EQ(drawn(), set ? HintOverlay::kMarkedIsSet : HintOverlay::kClickMarked);
    const CNode* next = turn->ExitSuccessor(game.Parts().hint.Current().exit);
    ASSERT_NE(next, nullptr);
    float dx = next->x - turn->x, dz = next->z - turn->z;
    const float length = std::sqrt(dx * dx + dz * dz);
    dx /= length, dz /= length;
    float reach = 0;
    for (const auto& line : renderer.lines3D) {
        EXPECT_FALSE(line.depthTest) << "the part on the turntable hides no part of the hint";
        for (const Vector3& p : {line.from, line.to})
            reach = std::max(reach, (p.x - turn->x) * dx + (p.z - turn->z) * dz);
    }
    EXPECT_GT(reach, 30.0f) << "the arrow runs out past the turntable (12.5 across its half) along the exit";

    // Clicked round to the marked exit, the next answer says so.
    for (int i = 0; i < turn->ExitCount() && turn->CurrentExit() != game.Parts().hint.Current().exit; ++i) {
        SendGameEvent(turn, g_evNodeClick);
        DispatchGameEvents();
    }
    ASSERT_EQ(turn->CurrentExit(), game.Parts().hint.Current().exit);
    const bool more = game.ShowHint();
    const std::string said = drawn();
    // The screen says what the console says: the marked one is set, or there is nothing left to do.
    EXPECT_EQ(said, more && game.Parts().hint.Current().turn == turn ? HintOverlay::kMarkedIsSet
                    : more                                           ? HintOverlay::kClickMarked
                                                                     : HintOverlay::kNothingToDo);
    EXPECT_NE(engine.prints.back().find(more ? "the marked turn point" : "every turn point points the right way"),
              std::string::npos);

    // The caption goes by itself.
    Frame(t += Caption::kLifeMs + 20);
    EXPECT_EQ(drawn().find(said), std::string::npos);
}

} // namespace
} // namespace th
