// The map editor: entities taken from descriptor files, turned, placed on the 32 x 32 grid and deleted;
// the overlay grid and cursor; the test run through the session; saving custom maps; undo and redo.
// Edits the entities of the run it is given (the session's play run, which the test run then starts) and
// asks the rest of its host. Included by the program's wiring and the tests.
// CGameEdit.cpp: the modes, the hand, the cursor, undo and redo, the overlay; CGameEdit_maps.cpp: the test
// run, saving, opening and mission codes.
#pragma once

#include <memory>
#include <string>

#include "core/math/MathTypes.h"
#include "game/editor/EditGrid.h"
#include "game/editor/EditHistory.h"
#include "game/editor/IGameEdit.h"
#include "game/maps/MapFile.h"

namespace th {

class EditorHost;
class FactoryRun;

class CGameEdit final : public IGameEdit {
public:
    static constexpr int kGridSize = EditGrid::kSize;
    static constexpr size_t kHistorySteps = EditHistory::kSteps;

    CGameEdit(FactoryRun& run, EditorHost& host);
    ~CGameEdit() override;

    void EnterEditState() override;
    void QuitEditMode() override;
    bool StartEditMode() override;
    bool TestRun() override;
    void Reserved() override {}
    bool SaveMap(const char* name) override;
    bool TakeEntity(const char* descriptorPath) override;
    const char* GetHeldDescriptor() override;
    void RotateHeld() override;
    void Click() override;
    void EnterDeleteMode() override;
    void Cancel() override;
    void DrawOverlay(const ViewRecord* camera) override;
    void MoveCursor(float x, float z) override;
    bool Undo() override;
    bool Redo() override;
    std::string CopyMissionCode() override;
    void ListCustomMaps(const char* listName) override;
    bool OpenMap(const char* name) override;
    bool IsCustomMap(const char* name) override;
    bool ReplaceMap(const char* name) override;

    // What tests look at.
    int GetRotation() const { return m_rotation; }
    float GetAngle() const { return m_angle; }
    bool IsDeleteMode() const { return m_deleteMode; }
    float GetCursorX() const { return m_cursorX; }
    float GetCursorZ() const { return m_cursorZ; }
    const MapEntity* CellAt(int row, int column) const { return m_grid.CellAt(row, column); }
    size_t UndoSteps() const { return m_history.Done(); }

private:
    void DiscardHand();
    bool TakeFresh(const std::string& path, bool keepRotation);
    void SetRotation(int rotation);
    bool WriteCustomMap(const std::string& name);
    void ShowTool();
    std::string PlayProblem(const std::string& time, const std::string& cars);
    void ForgetProblem();
    int LastPathRotation() const;

    FactoryRun& m_run;
    EditorHost& m_host;
    bool m_holding = false;
    bool m_deleteMode = false;
    int m_rotation = 1;
    float m_angle = 0;
    float m_cursorX = 0, m_cursorZ = 0;
    float m_mapSize = 800;
    EditGrid m_grid;
    Matrix3 m_turn;
    std::unique_ptr<MapEntity> m_hand;
    std::string m_shownTool = "-"; // the tool the panel marks; none shown yet
    std::string m_lastDescriptor;  // the descriptor of the entity in hand or just placed
    EditHistory m_history;
    bool m_problemShown = false; // where the map last failed to link is marked
    float m_problemX = 0, m_problemZ = 0, m_problemHalf = 0;
};

} // namespace th
