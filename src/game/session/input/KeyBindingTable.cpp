/*
 * Turns key codes into game commands through one lookup table per game state plus one that applies
 * in any state. Bind fills the tables from the player's keys and a few fixed ones, and has to run
 * before Route can find anything in them. TrackModifier keeps the Ctrl and Shift state that Route
 * reads for undo and redo. Route returns the state's own command and the any-state one side by
 * side.
 */
#include "game/session/input/KeyBindingTable.h"

#include "core/InputEvent.h"
#include "game/session/IGame.h"

namespace th {

void KeyBindingTable::Bind(const KeyTable& keys) {
    m_keys = keys;
    // Without this, keys from an earlier binding would go on working beside the new ones.
    for (auto& table : m_tables)
        table.clear();
    // A later bind to the same table and key replaces the earlier: if Hold and Hint share a key,
    // Hint stays.
    auto bind = [this](int table, int code, KeyCommand command) { m_tables[table][code] = command; };
    auto key = [this](KeyAction action) { return m_keys[static_cast<size_t>(action)]; };
    bind(AnyState, key(KeyActionConsole), KeyCommand::Console);
    bind(AnyState, KEY_MOUSE_MIDDLE, KeyCommand::Drag);
    bind(AnyState, key(KeyActionTurnCamera), KeyCommand::TurnCamera);
    bind(AnyState, key(KeyActionDefaultView), KeyCommand::DefaultView);
    bind(AnyState, KEY_WHEEL_UP, KeyCommand::WheelForward);
    bind(AnyState, KEY_WHEEL_DOWN, KeyCommand::WheelBackward);
    bind(EditingTable, KEY_MOUSE_LEFT, KeyCommand::EditClick);
    bind(EditingTable, KEY_MOUSE_RIGHT, KeyCommand::EditCancel);
    bind(WorkingTable, KEY_MOUSE_LEFT, KeyCommand::NodeClick);
    bind(AnyState, key(KeyActionScrollLeft), KeyCommand::ScrollLeft);
    bind(AnyState, key(KeyActionScrollRight), KeyCommand::ScrollRight);
    bind(AnyState, key(KeyActionScrollUp), KeyCommand::ScrollUp);
    bind(AnyState, key(KeyActionScrollDown), KeyCommand::ScrollDown);
    bind(WorkingTable, KEY_ESCAPE, KeyCommand::EscapeGame);
    bind(EditingTable, KEY_ESCAPE, KeyCommand::EscapeEdit);
    bind(WorkingTable, key(KeyActionHold), KeyCommand::Hold);
    bind(WorkingTable, key(KeyActionHint), KeyCommand::Hint);
    bind(WorkingTable, key(KeyActionSpeed1), KeyCommand::Speed1);
    bind(WorkingTable, key(KeyActionSpeed2), KeyCommand::Speed2);
    bind(WorkingTable, key(KeyActionSpeed4), KeyCommand::Speed4);
    bind(EditingTable, key(KeyActionEditRotate), KeyCommand::EditRotate);
    bind(EditingTable, key(KeyActionEditDelete), KeyCommand::EditDelete);
    bind(AnyState, key(KeyActionScreenshot), KeyCommand::Screenshot);
}

// Needs both presses and releases, or a modifier would stay held.
void KeyBindingTable::TrackModifier(int keyCode, bool pressed) {
    if (keyCode == KEY_CONTROL) m_controlHeld = pressed;
    if (keyCode == KEY_SHIFT) m_shiftHeld = pressed;
}

// Gives -1 for a state with no table of its own; check for it before Find, which uses the number
// as an index.
int KeyBindingTable::TableOf(int state) {
    switch (state) {
    case GameWorking:
        return WorkingTable;
    case GamePaused:
        return PausedTable;
    case GameEditing:
        return EditingTable;
    default:
        return -1;
    }
}

KeyCommand KeyBindingTable::Find(int table, int keyCode) const {
    const auto it = m_tables[table].find(keyCode);
    return it == m_tables[table].end() ? KeyCommand::None : it->second;
}

KeyRoute KeyBindingTable::Route(int state, int keyCode, bool exporting) const {
    // The console's key opens the console whatever else the keys file binds to it (Escape can be bound to
    // nothing), so no keys file locks the player out of either.
    if (keyCode == m_keys[static_cast<size_t>(KeyActionConsole)]) return {KeyCommand::Console};
    // During an export the screenshot key goes on to the normal lookup below, even when it is
    // Escape; otherwise Escape cancels and other keys do nothing.
    if (exporting && keyCode != m_keys[static_cast<size_t>(KeyActionScreenshot)])
        return {keyCode == KEY_ESCAPE ? KeyCommand::CancelExport : KeyCommand::None};
    const int table = TableOf(state);
    // Ctrl+Z and Ctrl+Y stay undo and redo in the editor even when a rebound action uses Z or Y; the letter
    // alone still goes to that action. Ctrl+Shift+Z redoes too.
    if (table == EditingTable && m_controlHeld && (keyCode == 'Z' || keyCode == 'Y'))
        return {keyCode == 'Z' && !m_shiftHeld ? KeyCommand::EditUndo : KeyCommand::EditRedo};
    // In the editor the left button gives EditClick and None, the wheel up None and WheelForward.
    return {table >= 0 ? Find(table, keyCode) : KeyCommand::None, Find(AnyState, keyCode)};
}

} // namespace th
