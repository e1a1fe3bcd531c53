// The map editor's interface: placing, rotating and deleting entities, test runs and saving custom maps.
// Implemented by CGameEdit; reached through g_gameEdit.
#pragma once

#include <string>

#include "render/ViewRecord.h"

namespace th {

class IGameEdit {
public:
    virtual ~IGameEdit() = default;

    // The session's SetState(3).
    virtual void EnterEditState() = 0;
    virtual void QuitEditMode() = 0;
    // Fresh terrain, empty map, default camera; false when the terrain cannot be created.
    virtual bool StartEditMode() = 0;
    // Starts the placed line as a mission; false when it cannot start.
    virtual bool TestRun() = 0;
    // Reserved slot; does nothing.
    virtual void Reserved() = 0;
    // Validates and writes ".\CustomMap\<name>.fct"; false with a message when the map is not valid.
    virtual bool SaveMap(const char* name) = 0;
    // Takes a new entity described by the descriptor file into the hand.
    virtual bool TakeEntity(const char* descriptorPath) = 0;
    // The descriptor name of the entity in hand, or null.
    virtual const char* GetHeldDescriptor() = 0;
    virtual void RotateHeld() = 0;
    virtual void Click() = 0;
    virtual void EnterDeleteMode() = 0;
    virtual void Cancel() = 0;
    virtual void DrawOverlay(const ViewRecord* camera) = 0;
    // The point where the mouse ray meets the ground, every frame in edit mode.
    virtual void MoveCursor(float x, float z) = 0;

    // Additions of this game, after the operations above: the edit history (placements, deletions and
    // turns). False when there is nothing to undo or redo. The history is cleared by a new or closed map.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    // Puts the map being edited on the clipboard as a mission code; the message says what happened.
    virtual std::string CopyMissionCode() = 0;
    // Custom maps opened again: fills a list with their names; opens one (its entities on the grid as saved,
    // its time, cars and name in the boxes, the history empty); true when a custom map has the name; saves
    // over that custom map (after the player said yes). False, with a message, when it cannot.
    virtual void ListCustomMaps(const char* listName) = 0;
    virtual bool OpenMap(const char* name) = 0;
    virtual bool IsCustomMap(const char* name) = 0;
    virtual bool ReplaceMap(const char* name) = 0;
};

// The one IGameEdit of the program (see core/Globals.cpp).
extern IGameEdit* g_gameEdit;

} // namespace th
