// The map editor's modes, the entity in hand, the cursor, undo and redo and the overlay (see CGameEdit.h).
// Builds on the run it edits (its entities) and its host (the state, the camera), the scene manager for
// models and bodies, the file system for descriptors, and the renderer for the overlay.
#include "game/editor/CGameEdit.h"

#include <cctype>
#include <cmath>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "game/GameTypes.h"
#include "game/editor/EditPanel.h"
#include "game/editor/EditorHost.h"
#include "game/maps/EntityDescriptor.h"
#include "game/maps/MapScene.h"
#include "game/objects/CCameraView.h"
#include "game/session/run/FactoryRun.h"
#include "render/Renderer.h"
#include "render/WorldOverlay.h"
#include "scene/Physics.h"
#include "scene/SceneManager.h"
#include "script/IScript.h"
#include "ui/IUIManager.h"

namespace th {
namespace {

constexpr float kCell = EditGrid::kCell;
constexpr float kHalfCell = EditGrid::kHalfCell;
constexpr float kCursorLimit = 387.5f;
constexpr float kPi = 3.14159265f;
constexpr int kMaxDescriptorBytes = 4096;
const Color kGridWhite{1, 1, 1, 1}, kGridGreen{0, 1, 0, 1}, kCursorMagenta{1, 0, 1, 1};
constexpr Color kProblemRed{0.84f, 0.37f, 0.0f, 1}; // vermillion, #D55E00

} // namespace

CGameEdit::CGameEdit(FactoryRun& run, EditorHost& host) : m_run(run), m_host(host), m_grid(run.Entities()) {}

CGameEdit::~CGameEdit() = default;

void CGameEdit::EnterEditState() { m_host.SetState(GameEditing); }

// --- Modes ---------------------------------------------------------------------------------------------------

bool CGameEdit::StartEditMode() {
    g_sceneManager->DestroyTerrain();
    if (!g_sceneManager->CreateTerrain(8, 8, 200.0f, 25.0f)) return false;
    m_grid.Clear();
    if (CCameraView* camera = m_host.GetActiveCamera()) {
        camera->Reset();
        camera->SetEye({0, 400, std::tan(40 * kPi / 180) * 400 * 0.70710677f});
        camera->SetTarget({0, 0, 0});
    }
    m_history.Clear();
    ForgetProblem();
    m_shownTool = "-"; // the panel comes up with all its marks: ask again
    g_engine->Print("Start Edit Mode\n");
    return true;
}

void CGameEdit::QuitEditMode() {
    m_grid.Clear();
    m_host.SetState(GamePaused);
    g_sceneManager->DestroyTerrain();
    if (m_hand) ReleaseFromScene(*m_hand);
    m_hand.reset();
    m_holding = m_deleteMode = false;
    SetRotation(1);
    m_cursorX = m_cursorZ = 0;
    m_lastDescriptor.clear();
    m_history.Clear();
    g_engine->Print("Quit Edit Mode\n");
}

void CGameEdit::EnterDeleteMode() {
    if (m_holding) Cancel();
    m_deleteMode = true;
}

void CGameEdit::DiscardHand() {
    if (m_hand) ReleaseFromScene(*m_hand);
    m_hand.reset();
    m_holding = false;
}

void CGameEdit::Cancel() {
    if (m_holding && !m_deleteMode) {
        DiscardHand();
        m_lastDescriptor.clear();
    } else if (m_deleteMode) {
        m_deleteMode = false;
    }
}

void CGameEdit::SetRotation(int rotation) {
    m_rotation = rotation;
    m_angle = RecordAngle(rotation);
    m_turn = TurnMatrix(m_angle);
}

// --- Taking, turning, placing ----------------------------------------------------------------------------------

const char* CGameEdit::GetHeldDescriptor() { return m_hand ? m_hand->descriptor.c_str() : nullptr; }

bool CGameEdit::TakeEntity(const char* descriptorPath) {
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
    if (!EditGrid::MakeEntity(*record)) {
        ReleaseFromScene(*record);
        return false;
    }
    m_hand = std::move(record);
    m_holding = true;
    m_lastDescriptor = path;
    return true;
}

int CGameEdit::LastPathRotation() const {
    int rotation = 0, start = 0;
    for (const MapEntity& e : m_run.Entities()) {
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
    SetRotation(m_rotation >= 4 ? 1 : m_rotation + 1);
    if (m_hand) {
        EditStep step;
        step.kind = EditStep::Rotate;
        step.rotation = before;
        m_history.Remember(step);
    }
    if (g_uiManager) g_uiManager->SetFocus(nullptr); // the next keys go to the game
}

void CGameEdit::MoveCursor(float px, float pz) {
    const float offset = m_hand && m_hand->size == 1 ? kCell : kHalfCell;
    m_cursorX = std::floor(px / kCell) * kCell + offset;
    m_cursorZ = std::floor(pz / -kCell) * -kCell - offset;
    // The raw point is clamped, not the snapped one.
    if (px < -kCursorLimit) m_cursorX = -kCursorLimit;
    else if (px > kCursorLimit) m_cursorX = kCursorLimit;
    if (pz < -kCursorLimit) m_cursorZ = -kCursorLimit;
    else if (pz > kCursorLimit) m_cursorZ = kCursorLimit;
    if (!std::isfinite(px) || !std::isfinite(pz)) m_cursorX = m_cursorZ = 0;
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
        if (!m_grid.Place(record)) return; // an occupied or off-grid cell: nothing happens
        EditStep step;
        step.kind = EditStep::Place;
        step.record = record;
        m_history.Remember(step);
        // A fresh entity of the same kind comes into hand with the same rotation.
        const std::string path = m_hand->descriptor;
        TakeFresh(path, true);
    } else if (m_deleteMode) {
        EditStep step;
        step.kind = EditStep::Delete;
        if (m_grid.RemoveAt(m_cursorX, m_cursorZ, &step.record)) m_history.Remember(step);
    }
}

// --- Undo and redo ---------------------------------------------------------------------------------------------

bool CGameEdit::Undo() {
    const EditStep* step = m_history.Undo();
    if (!step) return false;
    ForgetProblem();
    switch (step->kind) {
    case EditStep::Place:
        m_grid.RemoveAt(step->record.x, step->record.z, nullptr);
        break;
    case EditStep::Delete:
        m_grid.Place(step->record);
        break;
    case EditStep::Rotate:
        SetRotation(step->rotation);
        break;
    }
    return true;
}

bool CGameEdit::Redo() {
    const EditStep* step = m_history.Redo();
    if (!step) return false;
    ForgetProblem();
    switch (step->kind) {
    case EditStep::Place:
        m_grid.Place(step->record);
        break;
    case EditStep::Delete:
        m_grid.RemoveAt(step->record.x, step->record.z, nullptr);
        break;
    case EditStep::Rotate:
        SetRotation(step->rotation >= 4 ? 1 : step->rotation + 1);
        break;
    }
    return true;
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
    const Vector3 corners[4] = {{cx - kHalfCell, y, cz - kHalfCell},
                                {cx + kHalfCell, y, cz - kHalfCell},
                                {cx + kHalfCell, y, cz + kHalfCell},
                                {cx - kHalfCell, y, cz + kHalfCell}};
    for (int i = 0; i < 4; ++i)
        r.DrawLine3D(corners[i], corners[(i + 1) % 4], kCursorMagenta);
    if (m_problemShown) {
        // Where the map does not link: a vermillion square with a dark edge round the cell, over the pieces.
        BeginWorldOverlay(r, *camera, true);
        const float px = m_problemX, pz = m_problemZ, h = m_problemHalf + 2, ph = 5;
        const Vector3 sides[4][2] = {{{px - h, ph, pz - h}, {px + h, ph, pz - h}},
                                     {{px + h, ph, pz - h}, {px + h, ph, pz + h}},
                                     {{px + h, ph, pz + h}, {px - h, ph, pz + h}},
                                     {{px - h, ph, pz + h}, {px - h, ph, pz - h}}};
        for (const auto& side : sides)
            DrawOutlinedStroke(r, side[0], side[1], 1.5f, kProblemRed);
        EndWorldOverlay(r);
    }
}

} // namespace th
