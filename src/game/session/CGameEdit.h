// The map editor: entities taken from descriptor files, turned, placed on the 32 x 32 grid and deleted;
// the overlay grid and cursor; the test run through the session; saving custom maps; undo and redo.
// Shares the session's map entity list and camera. Included by the program's wiring and the tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/math/MathTypes.h"
#include "game/session/IGameEdit.h"
#include "game/maps/MapFile.h"

namespace th {

class CGame;

class CGameEdit final : public IGameEdit {
public:
    static constexpr int kGridSize = 32;
    static constexpr size_t kHistorySteps = 1024;

    explicit CGameEdit(CGame& game);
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
    const MapEntity* CellAt(int row, int column) const;
    size_t UndoSteps() const { return m_done; }

private:
    // One undoable step: an entity placed or deleted (its record as it was), or the rotation turned.
    struct Step {
        enum Kind { Place, Delete, Rotate } kind = Place;
        MapEntity record;   // kind, size, rotation, position, descriptor and model path
        int rotation = 1;   // Rotate: the rotation before the turn
    };

    bool MakeEntity(MapEntity& record);
    void ReleaseEntity(MapEntity& record);
    void DiscardHand();
    bool TakeFresh(const std::string& path, bool keepRotation);
    bool Footprint(float x, float z, bool big, std::vector<std::pair<int, int>>& cells) const;
    bool PlaceRecord(const MapEntity& record);
    bool RemoveAt(float x, float z, MapEntity* removed);
    void RebuildGrid();
    void SetRotation(int rotation);
    void Remember(const Step& step);
    void ClearHistory();
    bool WriteCustomMap(const std::string& name);
    void ShowTool();
    std::string PlayProblem(const std::string& time, const std::string& cars);
    void ForgetProblem();
    int LastPathRotation() const;

    CGame& m_game;
    bool m_holding = false;
    bool m_deleteMode = false;
    int m_rotation = 1;
    float m_angle = 0;
    float m_cursorX = 0, m_cursorZ = 0;
    float m_mapSize = 800;
    std::array<MapEntity*, kGridSize * kGridSize> m_grid{};
    Matrix3 m_turn;
    std::unique_ptr<MapEntity> m_hand;
    std::string m_shownTool = "-"; // the tool the panel marks; none shown yet
    std::string m_lastDescriptor; // the descriptor of the entity in hand or just placed
    std::vector<Step> m_history;
    size_t m_done = 0; // steps of the history that are in effect; the rest can be redone
    bool m_problemShown = false; // where the map last failed to link is marked
    float m_problemX = 0, m_problemZ = 0, m_problemHalf = 0;
};

} // namespace th
