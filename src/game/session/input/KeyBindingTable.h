// Which command a key drives in each state of the session: the player's keys (a KeyTable) and the fixed ones
// (the mouse's buttons and wheel, Escape, Ctrl+Z and Ctrl+Y in the editor), a table for each state and one
// for every state. It only answers; the session runs the command.
#pragma once

#include <map>

#include "game/progress/KeyBindings.h"

namespace th {

enum class KeyCommand {
    None,
    Console,
    Screenshot,
    Drag,
    TurnCamera,
    DefaultView,
    WheelForward,
    WheelBackward,
    ScrollLeft,
    ScrollRight,
    ScrollUp,
    ScrollDown,
    NodeClick,
    EscapeGame,
    Hold,
    Hint,
    Speed1,
    Speed2,
    Speed4,
    EditClick,
    EditCancel,
    EditRotate,
    EditDelete,
    EditUndo,
    EditRedo,
    EscapeEdit,
    CancelExport, // Escape while an animation is saved
    ShowControls, // a key was taken for the Controls page (or Escape kept the old one): the page shows it
};

// What a key does: `first` is tried, and when it does not take the key (a click with no turn point under the
// pointer) `then`, the command the key has in every state.
struct KeyRoute {
    KeyCommand first = KeyCommand::None;
    KeyCommand then = KeyCommand::None;
};

class KeyBindingTable {
public:
    KeyBindingTable() { Bind(DefaultKeys()); }

    // The tables for `keys`; a key two actions of one table share drives the one bound last.
    void Bind(const KeyTable& keys);
    const KeyTable& Keys() const { return m_keys; }
    // Follows Ctrl and Shift; their own bindings still drive (Shift turns the camera).
    void TrackModifier(int keyCode, bool pressed);
    // The command of `keyCode` in session state `state`. While an animation is saved (`exporting`) Escape
    // stops it and only the console's and the screenshot's keys do anything else.
    KeyRoute Route(int state, int keyCode, bool exporting) const;

private:
    enum Table { AnyState, WorkingTable, PausedTable, EditingTable, TableCount };
    static int TableOf(int state);
    KeyCommand Find(int table, int keyCode) const;

    KeyTable m_keys{};
    std::map<int, KeyCommand> m_tables[TableCount];
    bool m_controlHeld = false, m_shiftHeld = false;
};

} // namespace th
