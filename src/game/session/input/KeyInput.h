// The session's keys: the player's keys read from and kept in ".\Keys.cfg", the command each key drives in
// each state (KeyBindingTable), and the key capture of the Controls page, where the next key pressed becomes
// an action's new key. It names the keys on the screen too: the top bar's tooltips, the help card and the
// Controls page's list.
#pragma once

#include <string>

#include "game/progress/KeyBindings.h"
#include "game/session/input/KeyBindingTable.h"

namespace th {

class Notices;

class KeyInput {
public:
    // A keys file that cannot be written is told in `notices`.
    explicit KeyInput(Notices& notices) : m_notices(notices) {}

    // Reads ".\Keys.cfg" and binds its keys; what the player must be told about it (refused, or keys shared),
    // empty when nothing.
    std::string Load();
    const KeyTable& Keys() const { return m_table.Keys(); }
    // The top bar's tooltips and the help card name the player's own keys, as the Controls page sets them.
    void ShowNames() const;
    // Fills the Controls page's list `listName` (none: nothing to fill); what the keys share, as a line.
    std::string FillList(const char* listName) const;
    // The next key pressed is `action`'s; a negative action stops waiting (true when it was waiting).
    bool Capture(int action);
    bool IsCapturing() const { return m_capturing >= 0; }
    // Every action back on its default key, kept in the file.
    void Reset();

    // A key pressed or released in session state `state` (`exporting`: an animation is being saved): the
    // commands it drives. A key the capture takes drives only ShowControls, and its release nothing.
    KeyRoute OnKey(int keyCode, bool pressed, int state, bool exporting);

private:
    // The capture's answer to a key: not its key, swallowed (the release of the key just taken), or taken.
    enum class Taken { No, Swallowed, Yes };
    Taken TakeCapturedKey(int keyCode, bool pressed);
    void Rebind(const KeyTable& keys);
    // Keeps the keys in ".\Keys.cfg"; a file that cannot be written is told.
    void Save();

    Notices& m_notices;
    KeyBindingTable m_table;
    int m_capturing = -1;     // the action waiting for its new key, -1 when none
    int m_swallowRelease = 0; // the key that was just taken, whose release drives nothing
};

} // namespace th
