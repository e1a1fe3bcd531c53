// The map editor with the real session and simulation: placing, turning and deleting on the grid's edges and
// corners, big entities, the test run, saving and loading a custom map and winning it, undo and redo, names
// that would leave the custom map folder, descriptor problems and the overlay; opening a saved map again,
// and mission codes copied and pasted back.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/editor/CGameEdit.h"
#include "game/maps/MissionCode.h"
#include "game/session/SessionFixture.h"

namespace th {
namespace {

class EditorTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // One descriptor per kind; the models are recording fakes, so any path serves.
        // The model paths are those of the map texts, so a built map reads back the same.
        const std::pair<const char*, const char*> kinds[] = {{"path", "Path"}, {"turnpoint", "TurnPoint"}, {"start", "Start"},
                                                             {"end", "End"},   {"engine", "Engine"},       {"color", "Color"},
                                                             {"body", "Body"}, {"assembly", "Assembly"}};
        for (const auto& [kind, model] : kinds) {
            const bool big = std::string(kind) != "path" && std::string(kind) != "turnpoint";
            dir.Write(std::string("Entity/") + kind + ".ent", std::string(kind) + "\r\n" + (big ? "big" : "small") +
                                                                  "\r\n.\\Entity\\" + model + "\\" + model + ".mdl\r\n");
        }
        dir.Write("Entity/wrongsize.ent", "path\r\nhuge\r\n.\\Entity\\path.mdl\r\n");
        dir.Write("CustomMap/.keep", "");
        ui.widgets["EditMessage"] = &texts["EditMessage"];
        ASSERT_TRUE(fs.Rescan());
        game.Init();
        edit.EnterEditState();
        ASSERT_TRUE(edit.StartEditMode());
    }
    static std::string Descriptor(const std::string& kind) { return ".\\Entity\\" + kind + ".ent"; }
    // Takes an entity of a kind (if not already in hand), turns it to `rotation` and places it at (x, z).
    bool Place(const std::string& kind, int rotation, float x, float z) {
        if (!edit.GetHeldDescriptor() || Descriptor(kind) != edit.GetHeldDescriptor()) {
            EXPECT_TRUE(edit.TakeEntity(Descriptor(kind).c_str()));
        }
        while (edit.GetRotation() != rotation)
            edit.RotateHeld();
        const size_t before = game.PlayRun().Entities().size();
        edit.MoveCursor(x, z);
        edit.Click();
        return game.PlayRun().Entities().size() == before + 1;
    }
    // Builds a map text's entities through the editor, in the text's order.
    void BuildFromText(const char* fixture) {
        MapDocument map;
        std::string error;
        ASSERT_TRUE(MapFromText(ReadFixture(fixture), map, error)) << error;
        // A big entity stands on a cell corner: the ground point half a cell inside it snaps there.
        for (const MapEntity& e : map.entities) {
            const float half = e.size == 1 ? 12.5f : 0;
            ASSERT_TRUE(Place(KindKeyword(e.kind), e.rotation, e.x - half, e.z + half))
                << KindKeyword(e.kind) << " " << e.x << " " << e.z;
        }
        edit.Cancel();
        ASSERT_EQ(game.PlayRun().Entities().size(), map.entities.size());
    }
    std::string SavedText(const std::string& name) {
        IFile* file = fs.Open((".\\CustomMap\\" + name + ".fct").c_str(), FileRead);
        if (!file) return "<none>";
        MapDocument doc;
        ReadMapHeader(*file, doc.header);
        for (int i = 0; i < doc.header.entityCount; ++i) {
            MapEntity e;
            if (!ReadMapRecord(*file, e)) break;
            doc.entities.push_back(e);
        }
        fs.Close(file);
        return MapToText(doc);
    }

    CGameEdit edit{game.PlayRun(), game.HostForEditor()};
    ScopedGlobal<IGameEdit> realEditorSlot{g_gameEdit, &edit};
};

// The editor opened from the menu gives a new map a time and an order, so that Test run works at once; what
// the player typed before is kept.
TEST_F(EditorTest, ANewMapStartsWithATimeAndAnOrder) {
    // Showing the editor's window empties its edit boxes, as the real one does.
    windows["Edit"].onShow = [&] { timeBox.text = carBox.text = ""; };
    timeBox.text = carBox.text = "";
    game.ShowEditor();
    EXPECT_EQ(timeBox.text, kEditorDefaultMinutes);
    EXPECT_EQ(carBox.text, kEditorDefaultCars);
    timeBox.text = "7";
    game.ShowEditor();
    EXPECT_EQ(timeBox.text, "7");
}

TEST_F(EditorTest, PlacesTurnsAndDeletesOnTheGridsEdgesAndCorners) {
    EXPECT_TRUE(engine.Printed("Start Edit Mode\n"));
    // The four corner cells, from ground points far outside the map: the cursor never leaves -387.5..387.5.
    const std::pair<float, float> corners[] = {{-900, -900}, {900, -900}, {-900, 900}, {900, 900}};
    for (const auto& [x, z] : corners) {
        ASSERT_TRUE(Place("path", 1, x, z));
        EXPECT_EQ(std::fabs(edit.GetCursorX()), 387.5f);
        EXPECT_EQ(std::fabs(edit.GetCursorZ()), 387.5f);
    }
    for (int row : {0, 31})
        for (int column : {0, 31})
            EXPECT_NE(edit.CellAt(row, column), nullptr) << row << "," << column;
    // An occupied cell refuses a second entity.
    EXPECT_FALSE(Place("turnpoint", 1, -900, -900));
    // Four turns come back to rotation 1 and angle 0 exactly; the placed entity keeps the turn it had.
    ASSERT_TRUE(Place("path", 3, 0, 0));
    EXPECT_EQ(game.PlayRun().Entities().back().rotation, 3);
    EXPECT_EQ(edit.GetRotation(), 3); // the next one in hand keeps it
    for (int i = 0; i < 2; ++i)
        edit.RotateHeld();
    EXPECT_EQ(edit.GetRotation(), 1);
    EXPECT_EQ(edit.GetAngle(), 0.0f);
    // Another descriptor starts at rotation 1 again.
    for (int i = 0; i < 2; ++i)
        edit.RotateHeld();
    ASSERT_TRUE(edit.TakeEntity(Descriptor("turnpoint").c_str()));
    EXPECT_EQ(edit.GetRotation(), 1);
    // Delete mode drops the entity in hand and removes what the cursor points at.
    edit.EnterDeleteMode();
    EXPECT_EQ(edit.GetHeldDescriptor(), nullptr);
    edit.MoveCursor(900, -900);
    edit.Click();
    EXPECT_EQ(edit.CellAt(0, 31), nullptr);
    EXPECT_EQ(game.PlayRun().Entities().size(), 4u);
    edit.MoveCursor(100, 100); // nothing there
    edit.Click();
    EXPECT_EQ(game.PlayRun().Entities().size(), 4u);
    edit.Cancel();
    EXPECT_FALSE(edit.IsDeleteMode());
    EXPECT_EQ(scene.liveEntries, 4); // no scene object left behind by the deletion or the dropped hand
}

// The panel marks the tool in hand: the interface is told the tool's name when it changes, and only then.
TEST_F(EditorTest, ThePanelIsToldWhichToolIsInHand) {
    const ViewRecord* view = game.GetActiveCamera()->GetViewRecord();
    auto told = [&] {
        script.strings.clear();
        edit.DrawOverlay(view);
        return script.strings.empty() ? std::string("(nothing)") : script.strings.back();
    };
    EXPECT_EQ(told(), "if ShowEditTool then ShowEditTool(\"\") end");
    ASSERT_TRUE(edit.TakeEntity(Descriptor("engine").c_str()));
    EXPECT_EQ(told(), "if ShowEditTool then ShowEditTool(\"engine\") end");
    EXPECT_EQ(told(), "(nothing)"); // the same tool, every frame: nothing to say
    edit.EnterDeleteMode();
    EXPECT_EQ(told(), "if ShowEditTool then ShowEditTool(\"Delete\") end");
    edit.Cancel();
    EXPECT_EQ(told(), "if ShowEditTool then ShowEditTool(\"\") end");
}

TEST_F(EditorTest, BigEntitiesCoverFourCellsAndNeedThemAllFree) {
    ASSERT_TRUE(Place("turnpoint", 1, 10, -10)); // the cell with centre (12.5, -12.5)
    ASSERT_NE(edit.CellAt(CellIndex(-12.5f), CellIndex(12.5f)), nullptr);
    ASSERT_TRUE(edit.TakeEntity(Descriptor("engine").c_str()));
    edit.MoveCursor(10, -10);
    EXPECT_EQ(edit.GetCursorX(), 25);
    EXPECT_EQ(edit.GetCursorZ(), -25);
    // A big node whose footprint takes in that cell is refused.
    EXPECT_FALSE(Place("engine", 1, 10, -10));
    ASSERT_TRUE(Place("engine", 1, 60, -60));
    EXPECT_EQ(edit.GetCursorX(), 75);
    EXPECT_EQ(edit.GetCursorZ(), -75);
    const MapEntity* engine = &game.PlayRun().Entities().back();
    int covered = 0;
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            covered += edit.CellAt(row, column) == engine;
    EXPECT_EQ(covered, 4);
    // Near the map's edge a big node's corner can snap onto the border, and its footprint would leave the
    // grid: refused. A ground point beyond the edge clamps to the last cell centre, which stays on the grid.
    EXPECT_FALSE(Place("engine", 1, 380, -380));
    EXPECT_EQ(edit.GetCursorX(), 400);
    EXPECT_EQ(edit.GetCursorZ(), -400);
    // Deleting it from any of its cells frees all four.
    edit.EnterDeleteMode();
    edit.MoveCursor(85, -85);
    edit.Click();
    covered = 0;
    for (int row = 0; row < 32; ++row)
        for (int column = 0; column < 32; ++column)
            covered += edit.CellAt(row, column) != nullptr;
    EXPECT_EQ(covered, 1); // the turn point
}

TEST_F(EditorTest, ABuiltLineTestRunsToRedCarsAndStopsBackInTheEditorIntact) {
    BuildFromText("line.txt");
    const std::string before = MapToText(MapDocument{{}, {game.PlayRun().Entities().begin(), game.PlayRun().Entities().end()}});
    timeBox.text = "";
    EXPECT_FALSE(edit.TestRun());
    EXPECT_EQ(texts["EditMessage"].text, "No test run: time is empty"); // on the panel, the console left shut
    timeBox.text = "5";
    carBox.text = "2";
    ASSERT_TRUE(edit.TestRun());
    EXPECT_EQ(game.GetMode(), GameModeNormal);
    RunUntil(0, 300000, [&] { return game.PlayRun().CarsBuilt() >= 1; });
    EXPECT_GE(game.PlayRun().CarsBuilt(), 1);
    game.StopMission();
    EXPECT_EQ(game.GetState(), GameEditing);
    EXPECT_EQ(MapToText(MapDocument{{}, {game.PlayRun().Entities().begin(), game.PlayRun().Entities().end()}}), before);
    // The editor still works on the same map.
    edit.EnterDeleteMode();
    edit.MoveCursor(-262.5f, -12.5f);
    edit.Click();
    EXPECT_EQ(edit.CellAt(CellIndex(-12.5f), CellIndex(-262.5f)), nullptr);
}

TEST_F(EditorTest, ASavedMapReadsBackTheSameAndIsWonAsAMission) {
    BuildFromText("line.txt");
    timeBox.text = "5";
    carBox.text = "2";
    ASSERT_TRUE(edit.SaveMap("Mine"));
    EXPECT_TRUE(engine.Printed("Save map: Mine, successfully\n"));
    MapDocument expected;
    std::string error;
    ASSERT_TRUE(MapFromText(ReadFixture("line.txt"), expected, error));
    expected.header.timeLimitMinutes = 5;
    expected.header.carTarget = 2;
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(SavedText("Mine"), MapToText(expected));
    // Back to the menu, the lists rebuilt, the custom map chosen, loaded and played to a win.
    edit.QuitEditMode();
    game.RefreshMissionLists();
    int row = -1;
    for (size_t r = 0; r < mapList.rows.size(); ++r)
        if (mapList.rows[r].cells.size() > 1 && mapList.rows[r].cells[1] == "Mine") row = static_cast<int>(r);
    ASSERT_GE(row, 0) << "the saved map is not in the mission list";
    Load(row, GameModeNormal);
    ASSERT_EQ(game.GetState(), GameWorking);
    RunUntil(0, 400000, [&] { return game.GetState() != GameWorking; });
    EXPECT_TRUE(windows["Win"].visible) << "cars " << game.PlayRun().CarsBuilt();
    EXPECT_EQ(game.PlayRun().CarsBuilt(), 2);
}

// A map shared as a code: copied in the editor and pasted back in the mission list under a new name as the
// same bytes (what the mission list does with codes and names is CustomMissionsTest's).
TEST_F(EditorTest, ACopiedCodePastesBackAsTheSameMap) {
    BuildFromText("line.txt");
    timeBox.text = "5";
    carBox.text = "2";
    ASSERT_TRUE(edit.SaveMap("Mine"));
    const std::string copied = edit.CopyMissionCode();
    EXPECT_EQ(copied, "Code copied (" + std::to_string(system.clipboard.size()) + " letters)");
    EXPECT_EQ(system.clipboard.rfind("THM2.", 0), 0u);
    edit.QuitEditMode();
    game.RefreshMissionLists();

    EXPECT_EQ(game.CheckPastedCode(), "");
    EXPECT_EQ(game.AddPastedMission(" From a friend "), "");
    EXPECT_EQ(dir.Read("CustomMap/From a friend.fct"), dir.Read("CustomMap/Mine.fct"));

    // A map that does not link is not copied.
    edit.EnterEditState();
    ASSERT_TRUE(edit.StartEditMode());
    BuildFromText("deadend.txt");
    EXPECT_EQ(edit.CopyMissionCode(), "Not copied: a path ends in an empty cell (row 16, column 17, marked)");
}

// A test run of a map that cannot play says on the panel what is wrong and where, and marks the cell on the
// map over the pieces; the mark and the words go with the next change to the map.
TEST_F(EditorTest, ATestRunThatCannotStartSaysWhyOnThePanelAndMarksWhere) {
    struct Case {
        const char* fixture;
        const char* said;
        float x, z; // the marked cell's centre; NAN: none
    };
    const Case cases[] = {
        {"deadend.txt", "No test run: a path ends in an empty cell (row 16, column 17, marked)", 12.5f, -12.5f},
        {"noturn.txt", "No test run: a path turns without a turn point (row ", NAN, NAN},
        {"border.txt", "No test run: the end touches the grid's edge (row ", NAN, NAN},
        {nullptr, "No test run: the map needs a start", NAN, NAN},
    };
    timeBox.text = "5";
    carBox.text = "2";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture ? c.fixture : "empty");
        ASSERT_TRUE(edit.StartEditMode());
        if (c.fixture) {
            ASSERT_NO_FATAL_FAILURE(BuildFromText(c.fixture));
        }
        const int errorsBefore = static_cast<int>(engine.errors.size());
        EXPECT_FALSE(edit.TestRun());
        EXPECT_EQ(game.GetState(), GameEditing);
        const std::string& said = texts["EditMessage"].text;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(static_cast<int>(engine.errors.size()), errorsBefore) << "the console stays shut";
        // The mark: lines drawn over the pieces round the cell the words name.
        renderer.lines3D.clear();
        edit.DrawOverlay(game.GetActiveCamera()->GetViewRecord());
        float sx = 0, sz = 0;
        int marks = 0;
        for (const auto& l : renderer.lines3D)
            if (!l.depthTest) sx += l.from.x + l.to.x, sz += l.from.z + l.to.z, marks += 2;
        int row = 0, column = 0;
        const size_t at = said.find("(row ");
        if (at == std::string::npos) {
            EXPECT_EQ(marks, 0);
            continue;
        }
        ASSERT_EQ(std::sscanf(said.c_str() + at, "(row %d, column %d", &row, &column), 2) << said;
        ASSERT_GT(marks, 0);
        // Round the named cell, or round the machine that stands on it.
        EXPECT_NEAR(sx / static_cast<float>(marks), CellCentre(column - 1), 13.0f);
        EXPECT_NEAR(sz / static_cast<float>(marks), CellCentre(row - 1), 13.0f);
        if (!std::isnan(c.x)) {
            EXPECT_EQ(CellCentre(column - 1), c.x);
            EXPECT_EQ(CellCentre(row - 1), c.z);
        }
        // The next change to the map takes the mark and the words away.
        edit.EnterDeleteMode();
        edit.MoveCursor(-190, -10);
        edit.Click();
        EXPECT_EQ(said, "");
        renderer.lines3D.clear();
        edit.DrawOverlay(game.GetActiveCamera()->GetViewRecord());
        for (const auto& l : renderer.lines3D)
            EXPECT_TRUE(l.depthTest);
    }
}

// A path taken afresh runs on the way the last path went, or the way the start faces: never back into the
// start.
TEST_F(EditorTest, ANewPathPointsTheWayTheLastOneWent) {
    struct Case {
        int start, path; // rotations placed before (0: none)
        int expected;
    };
    // An unturned start faces +x, the way a path of rotation 3 runs.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 3}, Case{2, 0, 4}, Case{3, 0, 1}, Case{3, 2, 2}, Case{1, 4, 4}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", path " << c.path);
        ASSERT_TRUE(edit.StartEditMode());
        if (c.start) {
            ASSERT_TRUE(Place("start", c.start, -300, 0));
        }
        if (c.path) {
            ASSERT_TRUE(Place("path", c.path, -250, -12));
        }
        ASSERT_TRUE(edit.TakeEntity(Descriptor(c.path ? "engine" : "end").c_str())); // another tool between
        ASSERT_TRUE(edit.TakeEntity(Descriptor("path").c_str()));
        EXPECT_EQ(edit.GetRotation(), c.expected);
        edit.Cancel();
    }
}

TEST_F(EditorTest, UndoAndRedoStepThroughPlacementsTurnsAndDeletions) {
    ASSERT_TRUE(Place("path", 1, 0, 0));
    ASSERT_TRUE(Place("path", 1, 25, 0));
    edit.RotateHeld(); // rotation 2
    edit.EnterDeleteMode();
    edit.MoveCursor(0, 0);
    edit.Click();
    ASSERT_EQ(game.PlayRun().Entities().size(), 1u);
    EXPECT_EQ(edit.UndoSteps(), 4u);
    // Undo brings the deleted path back, then the turn, then the second placement.
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(game.PlayRun().Entities().size(), 2u);
    EXPECT_NE(edit.CellAt(CellIndex(-12.5f), CellIndex(12.5f)), nullptr);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.GetRotation(), 1);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(game.PlayRun().Entities().size(), 1u);
    // Redo replays them; Ctrl+Y and Ctrl+Shift+Z through the session's keys.
    game.OnKey(KEY_CONTROL, 1);
    game.OnKey('Y', 1);
    EXPECT_EQ(game.PlayRun().Entities().size(), 2u);
    game.OnKey(KEY_SHIFT, 1);
    game.OnKey('Z', 1);
    game.OnKey(KEY_SHIFT, 0);
    EXPECT_EQ(edit.GetRotation(), 2);
    game.OnKey('Z', 1); // Ctrl+Z: undo the turn again
    EXPECT_EQ(edit.GetRotation(), 1);
    game.OnKey(KEY_CONTROL, 0);
    game.OnKey('Z', 1); // without Control nothing happens
    EXPECT_EQ(edit.GetRotation(), 1);
    // Rebinding the editor's turn to Z leaves Ctrl+Z as undo; Z alone turns.
    ASSERT_TRUE(game.CaptureKey(KeyActionEditRotate));
    game.OnKey('Z', 1);
    game.OnKey('Z', 0);
    game.OnKey('Z', 1);
    EXPECT_EQ(edit.GetRotation(), 2);
    const size_t steps = edit.UndoSteps();
    game.OnKey(KEY_CONTROL, 1);
    game.OnKey('Z', 1);
    EXPECT_EQ(edit.UndoSteps(), steps - 1) << "Ctrl+Z still undoes";
    game.OnKey('Y', 1);
    EXPECT_EQ(edit.UndoSteps(), steps);
    EXPECT_EQ(edit.GetRotation(), 2) << "and does not turn";
    game.OnKey(KEY_CONTROL, 0);
    game.ResetKeys();
    // A new step drops what could have been redone; saving does not touch the history.
    ASSERT_TRUE(Place("turnpoint", 1, 100, 100));
    EXPECT_FALSE(edit.Redo());
    timeBox.text = "3";
    carBox.text = "1";
    ASSERT_TRUE(edit.SaveMap("Undoable"));
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(game.PlayRun().Entities().size(), 2u);
    // The list keeps its order and every record its scene object after removals in the middle.
    EXPECT_EQ(scene.liveEntries, static_cast<int>(game.PlayRun().Entities().size()) + (edit.GetHeldDescriptor() ? 1 : 0));
    // A new map starts with an empty history.
    ASSERT_TRUE(edit.StartEditMode());
    EXPECT_FALSE(edit.Undo());
}

TEST_F(EditorTest, NamesThatWouldLeaveTheCustomMapFolderAreRefused) {
    ASSERT_TRUE(Place("path", 1, 0, 0));
    timeBox.text = "3";
    carBox.text = "1";
    const std::string before = dir.Path();
    const struct {
        const char* name;
        const char* message;
    } refused[] = {{"../x", "Invalid map name"},
                   {"a/b", "Invalid map name"},
                   {"a\\b", "Invalid map name"},
                   {"tab\there", "Invalid map name"},
                   {"..", "Invalid map name"},
                   // NAME.fct would be listed under another name, or hidden, or not at all.
                   {"v1.2", "A map name cannot contain '.': v1.2"},
                   {".hidden", "cannot contain '.'"},
                   {"end.", "cannot contain '.'"}};
    for (const auto& r : refused) {
        engine.errors.clear();
        EXPECT_FALSE(edit.SaveMap(r.name)) << r.name;
        ASSERT_FALSE(engine.errors.empty()) << r.name;
        EXPECT_NE(engine.errors.back().find(r.message), std::string::npos) << engine.errors.back();
    }
    engine.errors.clear();
    EXPECT_FALSE(edit.SaveMap("")); // an empty name is refused without a message
    EXPECT_TRUE(engine.errors.empty());
    // Nothing but the placeholder exists in or around the custom map folder.
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(before))
        files += entry.path().extension() == ".fct" && entry.path().parent_path().filename() != "Map";
    EXPECT_EQ(files, 1u); // the broken custom map of the fixture
    // A name of the mission list is taken.
    EXPECT_FALSE(edit.SaveMap("A Line"));
    EXPECT_TRUE(engine.Errored("A file named 'A Line' already exists\n"));
    // So is an official mission's name when the list is not showing it: records go by name.
    mapList.rows.clear();
    EXPECT_FALSE(edit.SaveMap("B Short"));
    EXPECT_TRUE(engine.Errored("A file named 'B Short' already exists\n"));
}

TEST_F(EditorTest, DescriptorProblemsAreReportedAndLeaveNothingInHand) {
    EXPECT_FALSE(edit.TakeEntity(".\\Entity\\missing.ent"));
    EXPECT_TRUE(engine.Errored("Can't find file: .\\Entity\\missing.ent\n"));
    EXPECT_FALSE(edit.TakeEntity(".\\Entity\\wrongsize.ent"));
    EXPECT_TRUE(engine.Errored("Wrong size: .\\Entity\\wrongsize.ent\n"));
    scene.failModels = true;
    EXPECT_FALSE(edit.TakeEntity(Descriptor("engine").c_str()));
    EXPECT_TRUE(engine.Errored("Can't create model: .\\Entity\\Engine\\Engine.mdl\n"));
    EXPECT_EQ(edit.GetHeldDescriptor(), nullptr);
    EXPECT_EQ(scene.liveEntries, 0);
    edit.Click(); // holding nothing: nothing happens
    EXPECT_TRUE(game.PlayRun().Entities().empty());
}

TEST_F(EditorTest, TheOverlayDrawsTheGridWithAGapForTheCursorSquare) {
    edit.MoveCursor(10, -10); // the cursor square spans 0..25 on x and -25..0 on z
    ViewRecord camera;
    renderer.lines3D.clear();
    edit.DrawOverlay(&camera);
    // 33 lines each way, two of them split on each axis, and the four sides of the square.
    EXPECT_EQ(renderer.lines3D.size(), 33u * 2 + 4 + 4);
    int green = 0, magenta = 0;
    for (const auto& line : renderer.lines3D) {
        EXPECT_FLOAT_EQ(line.from.y, 1.15f);
        green += line.color.g == 1 && line.color.r == 0;
        magenta += line.color.r == 1 && line.color.g == 0 && line.color.b == 1;
    }
    EXPECT_EQ(magenta, 4);
    EXPECT_EQ(green, 5 * 2 + 2); // every eighth line each way; the ones through 0 touch the square and split
}

TEST_F(EditorTest, DeletingAndUndoingNeverLeaveTheSceneAStaleObject) {
    // Every object the scene holds must be a live record's (or the hand's): the scene reads them each frame.
    auto everyObjectIsLive = [&] {
        scene.ReadObjects();
        for (const auto& [entry, object] : scene.objects) {
            bool live = false;
            for (const MapEntity& e : game.PlayRun().Entities())
                live = live || &e.sceneObject == object;
            if (!live && edit.GetHeldDescriptor()) continue; // the entity in hand
            if (!live) return false;
        }
        return true;
    };
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(Place("path", 1, -100.0f + 25.0f * static_cast<float>(i), 0));
    edit.EnterDeleteMode();
    for (int i = 0; i < 4; ++i) {
        edit.MoveCursor(-75.0f + 25.0f * static_cast<float>(i), 0); // always the second of those left
        edit.Click();
        ASSERT_TRUE(everyObjectIsLive()) << "deletion " << i;
    }
    EXPECT_EQ(game.PlayRun().Entities().size(), 5u);
    ASSERT_TRUE(edit.Undo()); // a deletion undone: placed again
    ASSERT_TRUE(edit.Redo()); // and deleted again
    ASSERT_TRUE(everyObjectIsLive());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(edit.Undo());
    ASSERT_TRUE(edit.Undo()); // a placement undone: removed from the list
    ASSERT_TRUE(everyObjectIsLive());
    EXPECT_EQ(scene.liveEntries, static_cast<int>(game.PlayRun().Entities().size()));
}

TEST_F(EditorTest, AFreshProgramFolderTakesAMap) {
    std::filesystem::remove_all(dir.Path() + "/CustomMap");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(Place("path", 1, 0, 0));
    timeBox.text = "3";
    carBox.text = "1";
    EXPECT_TRUE(edit.SaveMap("First")) << (engine.errors.empty() ? "" : engine.errors.back());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/CustomMap/First.fct"));
}

TEST_F(EditorTest, ATestRunKeepsTheTimeTheCarTargetAndTheName) {
    FakeEditBox nameBox;
    ui.widgets["EditName"] = &nameBox;
    // Showing the editor's window empties its edit boxes, as the real one does.
    windows["Edit"].onShow = [&] { timeBox.text = carBox.text = nameBox.text = ""; };
    BuildFromText("line.txt");
    timeBox.text = "5";
    carBox.text = "2";
    nameBox.text = "Mine";
    ASSERT_TRUE(edit.TestRun());
    game.StopMission();
    EXPECT_TRUE(windows["Edit"].visible);
    EXPECT_EQ(timeBox.text, "5");
    EXPECT_EQ(carBox.text, "2");
    EXPECT_EQ(nameBox.text, "Mine");
    EXPECT_TRUE(edit.SaveMap(nameBox.text.c_str())) << (engine.errors.empty() ? "" : engine.errors.back());
}

// A saved map opened again: its entities, time, cars and name come back, the history starts there, and saved
// over (after the question the interface asks) it is the same file again.
TEST_F(EditorTest, AnOpenedMapChangesUndoesAndSavesBackTheSameFile) {
    FakeEditBox nameBox;
    ui.widgets["EditName"] = &nameBox;
    MemoryList openList;
    ui.widgets["OpenMapList"] = &openList;
    BuildFromText("line.txt");
    timeBox.text = "4.5";
    carBox.text = "2";
    ASSERT_TRUE(edit.SaveMap("Mine"));
    const std::string saved = dir.Read("CustomMap/Mine.fct");
    const size_t entities = game.PlayRun().Entities().size();

    edit.ListCustomMaps("OpenMapList");
    ASSERT_EQ(openList.rows.size(), 2u);
    EXPECT_EQ(openList.rows[0].cells[0], "Broken"); // the fixture's own custom map
    EXPECT_EQ(openList.rows[1].cells[0], "Mine");
    ASSERT_TRUE(edit.StartEditMode()); // a fresh grid, as after leaving and coming back
    timeBox.text = carBox.text = "";
    ASSERT_TRUE(edit.OpenMap("Mine"));
    EXPECT_EQ(game.PlayRun().Entities().size(), entities);
    EXPECT_EQ(timeBox.text, "4.5");
    EXPECT_EQ(carBox.text, "2");
    EXPECT_EQ(nameBox.text, "Mine");
    EXPECT_EQ(edit.UndoSteps(), 0u);
    EXPECT_FALSE(edit.Undo()); // nothing before the opened state

    ASSERT_TRUE(Place("path", 1, -387.5f, 387.5f)); // a change, then undone
    edit.Cancel();
    EXPECT_EQ(game.PlayRun().Entities().size(), entities + 1);
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(game.PlayRun().Entities().size(), entities);
    EXPECT_TRUE(edit.IsCustomMap("Mine"));
    EXPECT_FALSE(edit.IsCustomMap("A Line")); // an official map is never saved over
    game.RefreshMissionLists();
    EXPECT_FALSE(edit.SaveMap("Mine")); // a plain save still refuses the name
    dir.Write("Replay/Mine.rpl", "run");
    dir.Write("Replay/Mine.survival.rpl", "run");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(edit.ReplaceMap("Mine"));
    EXPECT_EQ(dir.Read("CustomMap/Mine.fct"), saved);
    // The old map's best runs do not hold on the new one: they go, as the question said.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Replay/Mine.rpl"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Replay/Mine.survival.rpl"));

    EXPECT_FALSE(edit.OpenMap("Nothing"));
    EXPECT_EQ(engine.errors.back(), "Can't open map: .\\CustomMap\\Nothing.fct: no such map\n");
    dir.Write("CustomMap/Cut.fct", saved.substr(0, saved.size() - 3));
    EXPECT_FALSE(edit.OpenMap("Cut"));
    EXPECT_EQ(engine.errors.back().rfind("Can't open map: .\\CustomMap\\Cut.fct: it ends inside record", 0), 0u);
    EXPECT_EQ(game.PlayRun().Entities().size(), entities); // a refused map leaves the grid as it was
}

} // namespace
} // namespace th
