// The player's keys: every keyboard action the game has, its default key, and the file ".\Keys.cfg" that keeps
// the player's own choices ("ACTION KEY" a line, names as the Controls page shows them). The file is the
// player's to edit, so its reader trusts nothing: a bad file is refused with its line and reason, and the
// defaults hold. Escape stays backing out and the mouse buttons stay the mouse's: neither can be bound.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace th {

inline constexpr const char* kKeysPath = ".\\Keys.cfg";
inline constexpr size_t kMaxKeysBytes = 16 * 1024;

enum KeyAction {
    KeyActionScrollLeft,
    KeyActionScrollRight,
    KeyActionScrollUp,
    KeyActionScrollDown,
    KeyActionTurnCamera,
    KeyActionDefaultView,
    KeyActionHold,
    KeyActionSpeed1,
    KeyActionSpeed2,
    KeyActionSpeed4,
    KeyActionHint,
    KeyActionConsole,
    KeyActionScreenshot,
    KeyActionEditRotate,
    KeyActionEditDelete,
    KeyActionCount
};

struct KeyActionInfo {
    const char* id;    // the name in the file
    const char* label; // the name on the Controls page
    int defaultKey;
};
const KeyActionInfo& KeyActionOf(int action);

using KeyTable = std::array<int, KeyActionCount>;
KeyTable DefaultKeys();

// "Space", "F12", "A", "Left"...; empty for a code without a name (never bindable).
std::string KeyName(int code);
// The code of a key name (as KeyName gives it), 0 when there is none.
int KeyFromName(std::string_view name);
// Whether a key may take an action: a named key that is neither Escape nor a mouse button.
bool IsBindableKey(int code);
// The other action that uses the same key, -1 when none.
int ConflictOf(const KeyTable& keys, int action);
// What the keys share, in a line for the player; empty when every action has a key of its own. One shared
// key: "J is used by Hint and Normal speed" ("H is used by 3 actions" past two); more: "3 keys are each
// used by more than one action (see Also used by)". When the console shares its key, "; the console keeps
// its key" follows: that key opens the console, whatever else it is bound to.
std::string SharedKeysLine(const KeyTable& keys);

class IFileSystem;

std::string FormatKeys(const KeyTable& keys);
// Writes ".\Keys.cfg" whole or not at all; false with the message in `failure` when given.
bool SaveKeysFile(IFileSystem& fs, const KeyTable& keys, std::string* failure = nullptr);
// Actions the file does not name keep their defaults. False, `keys` the defaults, with "line N: reason".
bool ParseKeys(std::string_view text, KeyTable& keys, std::string& error);

} // namespace th
