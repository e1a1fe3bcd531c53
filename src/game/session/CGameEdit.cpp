// The map editor (see CGameEdit.h).
// Builds on the session (its entity list, camera, state and test run), the scene manager for models and
// bodies, the file system for descriptors and maps, and the renderer for the overlay.
#include "game/session/CGameEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "fs/SafeWrite.h"
#include "game/objects/CCameraView.h"
#include "game/objects/Grid.h"
#include "game/session/CGame.h"
#include "game/session/Overlay.h"
#include "game/maps/EntityDescriptor.h"
#include "game/maps/MissionCode.h"
#include "game/maps/MissionLine.h"
#include "game/progress/MissionName.h"
#include "game/progress/Records.h"
#include "render/Renderer.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {
namespace {

constexpr float kCell = 25;
constexpr float kHalfCell = 12.5f;
constexpr float kCursorLimit = 387.5f;
constexpr float kPi = 3.14159265f;
constexpr int kMaxDescriptorBytes = 4096;
const Color kGridWhite{1, 1, 1, 1}, kGridGreen{0, 1, 0, 1}, kCursorMagenta{1, 0, 1, 1};
constexpr Color kProblemRed{0.84f, 0.37f, 0.0f, 1}; // vermillion, #D55E00

// Takes the 3x3 turn out of the 4x4 matrix, because a physics body gets its position and its
// rotation separately.
Matrix3 TurnMatrix(float angle) {
    const Matrix4 r = RotationY(angle);
    return Matrix3{{r.At(0, 0), r.At(0, 1), r.At(0, 2), r.At(1, 0), r.At(1, 1), r.At(1, 2), r.At(2, 0), r.At(2, 1),
                    r.At(2, 2)}};
}

// Rotations are numbered from 1, a quarter turn each: 1 gives 0, 2 gives pi/2, 4 gives 3*pi/2.
float AngleOf(int rotation) { return static_cast<float>(rotation - 1) * kPi / 2; }

// A missing widget, one that is not an edit box and an empty box all read as "", so callers need
// no null checks. The pointer belongs to the widget, so callers copy it into a string at once.
const char* TextOf(const char* widget) {
    EditBox* box = g_uiManager ? dynamic_cast<EditBox*>(g_uiManager->FindUI(widget)) : nullptr;
    return box && box->GetText() ? box->GetText() : "";
}

void SetTextOf(const char* widget, const char* text) {
    if (EditBox* box = g_uiManager ? dynamic_cast<EditBox*>(g_uiManager->FindUI(widget)) : nullptr) box->SetText(text);
}

// The editor's panel line under Copy code: what the last test run or copy said.
void SetPanelMessage(const std::string& text) {
    if (Text* message = g_uiManager ? dynamic_cast<Text*>(g_uiManager->FindUI("EditMessage")) : nullptr)
        message->SetText(text.c_str());
}

} // namespace

CGameEdit::CGameEdit(CGame& game) : m_game(game) {}

CGameEdit::~CGameEdit() = default;

void CGameEdit::EnterEditState() { m_game.SetState(GameEditing); }

// --- Entities and the grid -----------------------------------------------------------------------------------

bool CGameEdit::MakeEntity(MapEntity& e) {
    // The scene is given the address of e.sceneObject, so the record must already be where it will
    // stay: in the session's list or on the heap. On failure the parts made so far stay in the
    // record, and the caller must pass it to ReleaseEntity.
    e.sceneObject.visible = true;
    e.sceneObject.model = g_sceneManager->CreateModel(e.modelPath.c_str());
    if (!e.sceneObject.model) {
        g_engine->Error("Can't create model: %s\n", e.modelPath.c_str());
        return false;
    }
    e.sceneObject.physics = g_sceneManager->CreatePhysics();
    if (!e.sceneObject.physics) return false;
    e.sceneObject.physics->SetPosition({e.x, 0, e.z});
    e.sceneObject.physics->SetRotation(TurnMatrix(AngleOf(e.rotation)));
    e.sceneEntry = g_sceneManager->AddObject(&e.sceneObject);
    return e.sceneEntry != nullptr;
}

// Copes with a half-built record, since each part is checked, and with a second call, since
// everything is nulled at the end. The scene entry goes first because it refers to the model and
// body deleted after it.
void CGameEdit::ReleaseEntity(MapEntity& e) {
    if (e.sceneEntry) g_sceneManager->RemoveObject(e.sceneEntry);
    if (e.sceneObject.model) g_sceneManager->DeleteModel(e.sceneObject.model);
    if (e.sceneObject.physics) g_sceneManager->DeletePhysics(e.sceneObject.physics);
    e.sceneEntry = nullptr;
    e.sceneObject = SceneObject{};
}

// Null means either a free cell or one off the grid. Callers that must tell these apart check the
// footprint first, as PlaceRecord does.
const MapEntity* CGameEdit::CellAt(int row, int column) const {
    if (!IsCellIndex(row) || !IsCellIndex(column)) return nullptr;
    return m_grid[static_cast<size_t>(row * kGridSize + column)];
}

// The cells an entity at (x, z) covers; false when one of them lies off the grid (a big entity snapped to
// the map's edge), which refuses the placement rather than reaching outside the grid.
bool CGameEdit::Footprint(float x, float z, bool big, std::vector<std::pair<int, int>>& cells) const {
    cells.clear();
    // A big entity is two cells wide and its centre lies on a cell corner, so points 12.5 to each
    // side fall on four cell centres: at (25, 25) they are 12.5 and 37.5 on both axes. For a small
    // one the offset is 0 and all four points are the same.
    const float half = big ? kHalfCell : 0;
    for (float dz : {-half, half})
        for (float dx : {-half, half}) {
            const int row = CellIndex(z + dz), column = CellIndex(x + dx);
            if (!IsCellIndex(row) || !IsCellIndex(column)) return false;
            // Drops repeats, so a small entity yields one cell instead of the same cell four
            // times.
            if (std::find(cells.begin(), cells.end(), std::make_pair(row, column)) == cells.end())
                cells.emplace_back(row, column);
        }
    return true;
}

// The grid is only an index into the session's entity list: each covered cell points at its record
// and nothing is owned here. It must be rebuilt or cleared whenever a record leaves the list, or
// CellAt would return a dangling pointer. Size 1 means big.
void CGameEdit::RebuildGrid() {
    m_grid.fill(nullptr);
    std::vector<std::pair<int, int>> cells;
    for (MapEntity& e : m_game.MapEntities())
        if (Footprint(e.x, e.z, e.size == 1, cells))
            for (const auto& [row, column] : cells) m_grid[static_cast<size_t>(row * kGridSize + column)] = &e;
}

// A record placed on free cells: appended to the list with its own scene object.
bool CGameEdit::PlaceRecord(const MapEntity& record) {
    std::vector<std::pair<int, int>> cells;
    // All cells are checked before anything changes, so a refused placement leaves the list, the
    // scene and the grid as they were.
    if (!Footprint(record.x, record.z, record.size == 1, cells)) return false;
    for (const auto& [row, column] : cells)
        if (CellAt(row, column)) return false;
    // The record is added to the list before its scene object is made, because the scene keeps
    // that address. Only the describing fields are copied, never the scene pointers, so two
    // records cannot release the same model or body.
    MapEntity& e = m_game.MapEntities().emplace_back();
    e.kind = record.kind, e.size = record.size, e.rotation = record.rotation;
    e.x = record.x, e.z = record.z;
    e.descriptor = record.descriptor, e.modelPath = record.modelPath;
    if (!MakeEntity(e)) {
        ReleaseEntity(e);
        m_game.MapEntities().pop_back();
        return false;
    }
    // The grid is filled last, so a failed MakeEntity leaves no cell pointing at the record just
    // popped.
    for (const auto& [row, column] : cells) m_grid[static_cast<size_t>(row * kGridSize + column)] = &e;
    return true;
}

// Takes the entity covering the cell of (x, z) out of the list; the other records stay where they are.
bool CGameEdit::RemoveAt(float x, float z, MapEntity* removed) {
    // Any covered cell will do: hitting one corner of a big entity finds the whole entity.
    const MapEntity* target = CellAt(CellIndex(z), CellIndex(x));
    if (!target) return false;
    auto& list = m_game.MapEntities();
    auto it = std::find_if(list.begin(), list.end(), [&](const MapEntity& e) { return &e == target; });
    if (it == list.end()) return false;
    // The copy carries the entity's own centre, not the point asked for, and no scene object. That
    // is just what PlaceRecord needs to put the same entity back on an undo.
    if (removed) {
        *removed = MapEntity{};
        removed->kind = it->kind, removed->size = it->size, removed->rotation = it->rotation;
        removed->x = it->x, removed->z = it->z;
        removed->descriptor = it->descriptor, removed->modelPath = it->modelPath;
    }
    ReleaseEntity(*it);
    list.erase(it);
    // Clears every cell that pointed at the erased record, up to four for a big one.
    RebuildGrid();
    return true;
}

// --- Modes ---------------------------------------------------------------------------------------------------

bool CGameEdit::StartEditMode() {
    g_sceneManager->DestroyTerrain();
    if (!g_sceneManager->CreateTerrain(8, 8, 200.0f, 25.0f)) return false;
    for (MapEntity& e : m_game.MapEntities()) ReleaseEntity(e);
    m_game.MapEntities().clear();
    if (CCameraView* camera = m_game.GetActiveCamera()) {
        camera->Reset();
        camera->SetEye({0, 400, std::tan(40 * kPi / 180) * 400 * 0.70710677f});
        camera->SetTarget({0, 0, 0});
    }
    m_grid.fill(nullptr);
    ClearHistory();
    ForgetProblem();
    m_shownTool = "-"; // the panel comes up with all its marks: ask again
    g_engine->Print("Start Edit Mode\n");
    return true;
}

void CGameEdit::QuitEditMode() {
    for (MapEntity& e : m_game.MapEntities()) ReleaseEntity(e);
    m_game.MapEntities().clear();
    m_grid.fill(nullptr);
    m_game.SetState(GamePaused);
    g_sceneManager->DestroyTerrain();
    // The entity in hand is not in the session's list, so the loop above does not reach it and it
    // needs its own release.
    if (m_hand) ReleaseEntity(*m_hand);
    m_hand.reset();
    m_holding = m_deleteMode = false;
    // Together with the cleared descriptor below, this makes the next edit start unturned even if
    // the same entity is taken first.
    SetRotation(1);
    m_cursorX = m_cursorZ = 0;
    m_lastDescriptor.clear();
    ClearHistory();
    g_engine->Print("Quit Edit Mode\n");
}

void CGameEdit::EnterDeleteMode() {
    // Must come before the flag is set: in delete mode Cancel only leaves that mode and would keep
    // the entity in hand. Holding and deleting therefore exclude each other.
    if (m_holding) Cancel();
    m_deleteMode = true;
}

// Keeps the hand and the holding flag in step, and does nothing harmful when the hand is empty.
void CGameEdit::DiscardHand() {
    if (m_hand) ReleaseEntity(*m_hand);
    m_hand.reset();
    m_holding = false;
}

void CGameEdit::Cancel() {
    if (m_holding && !m_deleteMode) {
        DiscardHand();
        // Forgetting the descriptor makes the same entity come back at rotation 1 when it is taken
        // again after a cancel.
        m_lastDescriptor.clear();
    } else if (m_deleteMode) {
        m_deleteMode = false;
    }
}

// The number, the angle and the matrix describe one turn and are changed only here, so they cannot
// drift apart. MoveCursor applies the matrix to the entity in hand.
void CGameEdit::SetRotation(int rotation) {
    m_rotation = rotation;
    m_angle = AngleOf(rotation);
    m_turn = TurnMatrix(m_angle);
}

// --- Taking, turning, placing ----------------------------------------------------------------------------------

const char* CGameEdit::GetHeldDescriptor() { return m_hand ? m_hand->descriptor.c_str() : nullptr; }

bool CGameEdit::TakeEntity(const char* descriptorPath) {
    // The path is copied below before the old hand is dropped, so a pointer obtained from
    // GetHeldDescriptor can be passed in although its string dies with the hand.
    if (!descriptorPath) return false;
    const std::string path = descriptorPath;
    // The rotation carries over only between entities of the same descriptor.
    return TakeFresh(path, path == m_lastDescriptor);
}

bool CGameEdit::TakeFresh(const std::string& path, bool keepRotation) {
    DiscardHand();
    m_deleteMode = false;
    if (!keepRotation) SetRotation(1);
    m_lastDescriptor.clear();
    auto record = std::make_unique<MapEntity>();
    record->descriptor = path;
    IFile* file = g_fileSystem->Open(path.c_str(), FileRead);
    if (!file) {
        g_engine->Error("Can't find file: %s\n", path.c_str());
        return false;
    }
    const int size = file->GetSize();
    std::string text;
    if (size > 0 && size <= kMaxDescriptorBytes) {
        text.resize(static_cast<size_t>(size));
        if (file->Read(text.data(), size) != size) text.clear();
    }
    g_fileSystem->Close(file);
    EntityDescriptor descriptor;
    const DescriptorResult result = ParseEntityDescriptor(text, descriptor);
    if (result == DescriptorResult::WrongSize) {
        g_engine->Error("Wrong size: %s\n", path.c_str());
        return false;
    }
    if (result != DescriptorResult::Ok) {
        g_engine->Error("Can't read entity descriptor: %s\n", path.c_str());
        return false;
    }
    record->kind = descriptor.kind;
    record->size = descriptor.size;
    record->modelPath = descriptor.modelPath;
    // A path taken afresh runs on the way the map's last path went (or the way its start faces), not
    // back into the start.
    if (!keepRotation && descriptor.kind == KindPath) SetRotation(LastPathRotation());
    record->rotation = m_rotation;
    record->x = m_cursorX;
    record->z = m_cursorZ;
    if (!MakeEntity(*record)) {
        ReleaseEntity(*record);
        return false;
    }
    m_hand = std::move(record);
    m_holding = true;
    m_lastDescriptor = path;
    return true;
}

int CGameEdit::LastPathRotation() const {
    int rotation = 0, start = 0;
    for (const MapEntity& e : m_game.MapEntities()) {
        if (e.kind == KindPath) rotation = e.rotation;
        if (e.kind == KindStart) start = e.rotation;
    }
    if (rotation >= 1 && rotation <= 4) return rotation;
    // A start turned r quarter turns faces the way a path turned r + 2 runs (unturned, it faces +x, where a
    // path of rotation 3 runs, as on every shipped map).
    if (start >= 1 && start <= 4) return (start + 1) % 4 + 1;
    return 1;
}

void CGameEdit::ForgetProblem() {
    if (!m_problemShown) return;
    m_problemShown = false;
    SetPanelMessage(""); // what it said was about the map before this change
}

void CGameEdit::RotateHeld() {
    const int before = m_rotation;
    // Cycles 1, 2, 3, 4 and back to 1. The model in hand shows the new turn at the next
    // MoveCursor.
    SetRotation(m_rotation >= 4 ? 1 : m_rotation + 1);
    // The step keeps the rotation from before the turn, which Undo sets back and from which Redo
    // works out the next. With an empty hand there is nothing to undo, so no step is kept.
    if (m_hand) {
        Step step;
        step.kind = Step::Rotate;
        step.rotation = before;
        Remember(step);
    }
    if (g_uiManager) g_uiManager->SetFocus(nullptr); // the next keys go to the game
}

void CGameEdit::MoveCursor(float px, float pz) {
    // A small entity sits on a cell's centre, a big one on a corner between cells. With px = 30
    // the cell starts at 25, so x becomes 37.5 for a small entity and 50 for a big one.
    const float offset = m_hand && m_hand->size == 1 ? kCell : kHalfCell;
    m_cursorX = std::floor(px / kCell) * kCell + offset;
    // Z rounds up to the cell's far edge and steps back. With pz = 30 the edge is 50, giving 37.5
    // for a small entity, as on x, but 25 for a big one: it extends towards lower z, while on x it
    // extends towards higher x.
    m_cursorZ = std::floor(pz / -kCell) * -kCell - offset;
    // The raw point is clamped, not the snapped one.
    if (px < -kCursorLimit) m_cursorX = -kCursorLimit;
    else if (px > kCursorLimit) m_cursorX = kCursorLimit;
    if (pz < -kCursorLimit) m_cursorZ = -kCursorLimit;
    else if (pz > kCursorLimit) m_cursorZ = kCursorLimit;
    // NaN passes both clamps, since every comparison with it is false, and would otherwise reach
    // the body's position.
    if (!std::isfinite(px) || !std::isfinite(pz)) m_cursorX = m_cursorZ = 0;
    // The hand follows the cursor and takes the current turn here. The scene is told last, once
    // the body has its new pose.
    if (m_hand && m_hand->sceneObject.physics) {
        m_hand->x = m_cursorX, m_hand->z = m_cursorZ;
        m_hand->sceneObject.physics->SetPosition({m_cursorX, 0, m_cursorZ});
        m_hand->sceneObject.physics->SetRotation(m_turn);
        if (m_hand->sceneEntry) g_sceneManager->UpdateObject(m_hand->sceneEntry);
    }
}

void CGameEdit::Click() {
    if (m_holding || m_deleteMode) ForgetProblem();
    if (m_holding && !m_deleteMode && m_hand) {
        MapEntity record;
        record.kind = m_hand->kind, record.size = m_hand->size, record.rotation = m_rotation;
        record.x = m_cursorX, record.z = m_cursorZ;
        record.descriptor = m_hand->descriptor, record.modelPath = m_hand->modelPath;
        if (!PlaceRecord(record)) return; // an occupied or off-grid cell: nothing happens
        Step step;
        step.kind = Step::Place;
        step.record = record;
        Remember(step);
        // A fresh entity of the same kind comes into hand with the same rotation.
        const std::string path = m_hand->descriptor;
        TakeFresh(path, true);
    } else if (m_deleteMode) {
        Step step;
        step.kind = Step::Delete;
        if (RemoveAt(m_cursorX, m_cursorZ, &step.record)) Remember(step);
    }
}

// --- Undo and redo ---------------------------------------------------------------------------------------------

void CGameEdit::Remember(const Step& step) {
    m_history.resize(m_done); // a new step drops what could have been redone
    m_history.push_back(step);
    // Over the limit the oldest step goes, which shifts the others down, so m_done is taken from
    // the size afterwards.
    if (m_history.size() > kHistorySteps) m_history.erase(m_history.begin());
    m_done = m_history.size();
}

void CGameEdit::ClearHistory() {
    m_history.clear();
    m_done = 0;
}

bool CGameEdit::Undo() {
    if (m_done == 0) return false;
    ForgetProblem();
    const Step& step = m_history[m_done - 1];
    switch (step.kind) {
    case Step::Place:
        RemoveAt(step.record.x, step.record.z, nullptr);
        break;
    case Step::Delete:
        PlaceRecord(step.record);
        break;
    case Step::Rotate:
        SetRotation(step.rotation);
        break;
    }
    --m_done;
    return true;
}

bool CGameEdit::Redo() {
    if (m_done >= m_history.size()) return false;
    ForgetProblem();
    const Step& step = m_history[m_done];
    switch (step.kind) {
    case Step::Place:
        PlaceRecord(step.record);
        break;
    case Step::Delete:
        RemoveAt(step.record.x, step.record.z, nullptr);
        break;
    case Step::Rotate:
        SetRotation(step.rotation >= 4 ? 1 : step.rotation + 1);
        break;
    }
    ++m_done;
    return true;
}

// --- Test run and saving ----------------------------------------------------------------------------------------

// Why the map cannot play, in a few words for the panel (empty when it can); a linking problem is marked on
// the map where it lies.
std::string CGameEdit::PlayProblem(const std::string& time, const std::string& cars) {
    m_problemShown = false;
    MapDocument map;
    map.header = {ParseFloat(time.c_str()), ParseInt(cars.c_str()), 0};
    map.entities.assign(m_game.MapEntities().begin(), m_game.MapEntities().end());
    map.header.entityCount = static_cast<int32_t>(map.entities.size());
    MissionLine line;
    bool linking = false;
    std::string why = CheckPlayableMap(map, line, linking);
    if (why.empty() || !linking) return why;
    if (!line.failure.rule.empty()) {
        m_problemHalf = line.failure.Where(m_problemX, m_problemZ);
        m_problemShown = true;
        std::string brief = line.failure.Brief();
        if (!brief.empty() && brief.back() == ')') brief.insert(brief.size() - 1, ", marked");
        return brief;
    }
    if (why == "There is no StartNode") return "the map needs a start";
    return why;
}

bool CGameEdit::TestRun() {
    const std::string time = TextOf("TimeEditBox"), cars = TextOf("CarEditBox");
    // The same checks as saving, with a name that passes them; what stops it is said on the panel.
    std::string message = CheckMapForSave("test", time, cars, {});
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    if (message.empty()) message = PlayProblem(time, cars);
    if (!message.empty()) {
        message = "No test run: " + message;
        SetPanelMessage(message);
        g_engine->Print("%s\n", message.c_str());
        return false;
    }
    if (!m_game.StartMission(true)) {
        SetPanelMessage("No test run: the map cannot start");
        g_engine->Error("Can't create map\n");
        return false;
    }
    SetPanelMessage("");
    m_game.SetMode(GameModeNormal);
    m_shownTool = "-"; // the panel comes back with all its marks after the test run
    return true;
}

bool CGameEdit::SaveMap(const char* name) {
    const std::string mapName = TypedMissionName(name ? name : "");
    std::vector<std::string> existing;
    if (List* list = g_uiManager ? dynamic_cast<List*>(g_uiManager->FindUI("MapListList")) : nullptr)
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (const char* text = list->GetItemText(row, 1)) existing.push_back(text);
    // Records and best runs are kept by mission name: a custom map may not take an official mission's.
    std::vector<std::string> official;
    ListMissionNames(*g_fileSystem, kOfficialMapFolder, official);
    existing.insert(existing.end(), official.begin(), official.end());
    const std::string time = TextOf("TimeEditBox"), cars = TextOf("CarEditBox");
    const std::string message = CheckMapForSave(mapName, time, cars, existing);
    if (message == "-") return false;
    if (!message.empty()) {
        g_engine->Error("%s", message.c_str());
        return false;
    }
    if (!WriteCustomMap(mapName)) return false;
    g_engine->Print("Save map: %s, successfully\n", mapName.c_str());
    return true;
}

bool CGameEdit::WriteCustomMap(const std::string& name) {
    const std::string time = TextOf("TimeEditBox"), cars = TextOf("CarEditBox");
    const std::vector<MapEntity> entities(m_game.MapEntities().begin(), m_game.MapEntities().end());
    const float minutes = ParseFloat(time.c_str());
    const int target = ParseInt(cars.c_str());
    const std::string path = std::string(kCustomMapFolder) + "\\" + name + ".fct";
    std::string failure;
    if (!SafeWriteFile(*g_fileSystem, path.c_str(), [&](IFile& file) { return WriteMap(file, minutes, target, entities); },
                       &failure)) {
        m_game.ShowNotice(failure.c_str());
        return false;
    }
    return true;
}

bool CGameEdit::IsCustomMap(const char* typed) {
    const std::string name = TypedMissionName(typed ? typed : "");
    if (!IsMissionName(name)) return false;
    g_fileSystem->Rescan(); // a map saved since the last listing counts
    IFile* file = g_fileSystem->Open((std::string(kCustomMapFolder) + "\\" + name + ".fct").c_str(), FileRead);
    if (!file) return false;
    g_fileSystem->Close(file);
    return true;
}

bool CGameEdit::ReplaceMap(const char* name) {
    const std::string mapName = TypedMissionName(name ? name : "");
    if (!IsCustomMap(mapName.c_str())) return SaveMap(mapName.c_str()); // nothing to replace: an ordinary save
    // The same checks as a new map, the name itself excepted: it is the custom map being replaced.
    const std::string message = CheckMapForSave(mapName, TextOf("TimeEditBox"), TextOf("CarEditBox"), {});
    if (message == "-") return false;
    if (!message.empty()) {
        g_engine->Error("%s", message.c_str());
        return false;
    }
    if (!WriteCustomMap(mapName)) return false;
    // Another map under the old name: what was won on the old one does not count for it (the question said so).
    m_game.ForgetResults(mapName);
    g_engine->Print("Save map: %s, successfully\n", mapName.c_str());
    return true;
}

void CGameEdit::ListCustomMaps(const char* listName) {
    // Without such a list nothing happens. Otherwise the rows are rebuilt from the folder after a
    // rescan, so a map just saved is included.
    List* list = listName && g_uiManager ? dynamic_cast<List*>(g_uiManager->FindUI(listName)) : nullptr;
    if (!list) return;
    list->ClearItems();
    list->InsertColumn("Name", 240);
    g_fileSystem->Rescan();
    std::vector<std::string> names;
    ListMissionNames(*g_fileSystem, kCustomMapFolder, names);
    for (size_t i = 0; i < names.size(); ++i)
        list->InsertItem(static_cast<int>(i), names[i].c_str(), 0);
}

bool CGameEdit::OpenMap(const char* name) {
    const std::string mapName = name ? name : "";
    const std::string path = std::string(kCustomMapFolder) + "\\" + mapName + ".fct";
    if (!IsMissionName(mapName)) return false;
    g_fileSystem->Rescan(); // a map saved since the last listing opens too
    std::string bytes, error;
    const CappedRead read = ReadCappedFile(*g_fileSystem, path.c_str(), kMaxMapBytes, bytes);
    MapDocument map;
    if (read != CappedRead::Read) error = read == CappedRead::Missing ? "no such map" : "too large";
    else ReadMapBytes(bytes, map, error);
    if (!error.empty()) {
        g_engine->Error("Can't open map: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (!StartEditMode()) return false;
    for (size_t i = 0; i < map.entities.size(); ++i) {
        if (PlaceRecord(map.entities[i])) continue;
        g_engine->Error("Can't open map: %s: record %zu cannot be placed\n", path.c_str(), i + 1);
        StartEditMode();
        return false;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(map.header.timeLimitMinutes));
    SetTextOf("TimeEditBox", text);
    std::snprintf(text, sizeof text, "%d", map.header.carTarget);
    SetTextOf("CarEditBox", text);
    SetTextOf("EditName", mapName.c_str());
    g_engine->Print("Open map: %s\n", mapName.c_str());
    return true;
}

std::string CGameEdit::CopyMissionCode() {
    const std::string time = TextOf("TimeEditBox"), cars = TextOf("CarEditBox");
    std::string message = CheckMapForSave("code", time, cars, {});
    if (!message.empty()) {
        while (!message.empty() && message.back() == '\n') message.pop_back();
        return "Not copied: " + message;
    }
    // A code is only worth sharing when the map plays: the reader of the code checks the same.
    const std::string why = PlayProblem(time, cars);
    if (!why.empty()) return "Not copied: " + why;
    MapDocument map;
    map.header = {ParseFloat(time.c_str()), ParseInt(cars.c_str()), 0};
    map.entities.assign(m_game.MapEntities().begin(), m_game.MapEntities().end());
    map.header.entityCount = static_cast<int32_t>(map.entities.size());
    const std::string code = EncodeMissionCode(MapBytes(map));
    if (!g_system || !g_system->SetClipboardText(code.c_str())) return "Not copied: the clipboard cannot be used";
    return "Code copied (" + std::to_string(code.size()) + " letters)";
}

// --- Overlay -------------------------------------------------------------------------------------------------------

// The panel marks the tool in hand: the descriptor's name (".\Entity\Engine\Engine.ent" is "Engine"), "Delete"
// or nothing. The script is asked only when the tool changes.
void CGameEdit::ShowTool() {
    const char* tool = m_deleteMode ? "Delete" : m_hand ? m_hand->descriptor.c_str() : "";
    if (m_shownTool == tool) return;
    m_shownTool = tool;
    std::string name = m_shownTool.substr(m_shownTool.find_last_of('\\') + 1);
    name = name.substr(0, name.find('.'));
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }); // a name, never code
    if (g_script) g_script->DoString(("if ShowEditTool then ShowEditTool(\"" + name + "\") end").c_str());
}

void CGameEdit::DrawOverlay(const ViewRecord* camera) {
    ShowTool();
    if (!camera || !g_renderer) return;
    Renderer& r = *g_renderer;
    BeginWorldOverlay(r, *camera);
    constexpr float y = 1.15f, edge = 400;
    const float cx = m_cursorX, cz = m_cursorZ;
    for (int i = 0; i <= kGridSize; ++i) {
        const float w = static_cast<float>(i) * kCell - edge;
        const Color& color = i % 8 == 0 ? kGridGreen : kGridWhite;
        if (w == cx - kHalfCell || w == cx + kHalfCell) {
            r.DrawLine3D({w, y, -edge}, {w, y, cz - kHalfCell}, color);
            r.DrawLine3D({w, y, cz + kHalfCell}, {w, y, edge}, color);
        } else {
            r.DrawLine3D({w, y, -edge}, {w, y, edge}, color);
        }
        if (w == cz - kHalfCell || w == cz + kHalfCell) {
            r.DrawLine3D({-edge, y, w}, {cx - kHalfCell, y, w}, color);
            r.DrawLine3D({cx + kHalfCell, y, w}, {edge, y, w}, color);
        } else {
            r.DrawLine3D({-edge, y, w}, {edge, y, w}, color);
        }
    }
    const Vector3 corners[4] = {{cx - kHalfCell, y, cz - kHalfCell}, {cx + kHalfCell, y, cz - kHalfCell},
                                {cx + kHalfCell, y, cz + kHalfCell}, {cx - kHalfCell, y, cz + kHalfCell}};
    for (int i = 0; i < 4; ++i) r.DrawLine3D(corners[i], corners[(i + 1) % 4], kCursorMagenta);
    if (m_problemShown) {
        // Where the map does not link: a vermillion square with a dark edge round the cell, over the pieces.
        BeginWorldOverlay(r, *camera, true);
        const float px = m_problemX, pz = m_problemZ, h = m_problemHalf + 2, ph = 5;
        const Vector3 sides[4][2] = {{{px - h, ph, pz - h}, {px + h, ph, pz - h}}, {{px + h, ph, pz - h}, {px + h, ph, pz + h}},
                                     {{px + h, ph, pz + h}, {px - h, ph, pz + h}}, {{px - h, ph, pz + h}, {px - h, ph, pz - h}}};
        for (const auto& side : sides) DrawOutlinedStroke(r, side[0], side[1], 1.5f, kProblemRed);
        EndWorldOverlay(r);
    }
}

} // namespace th
