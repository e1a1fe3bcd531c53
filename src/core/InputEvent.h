// Input records shared by the platform layer, the engine queue, the UI manager and the game.
// Key codes are the Win32 virtual-key codes the program was written against, plus the mouse codes below.
#pragma once

#include <cstdint>

namespace th {

enum EventKind : int32_t { EventKey = 1, EventChar = 2, EventMouseMove = 3 };

// kind EventKey: value1 = key code, value2 = 1 pressed / 0 released.
// kind EventChar: value1 = character code, value2 = 1.
// kind EventMouseMove: value1 = x, value2 = y in client pixels.
struct InputEvent {
    int32_t kind = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;

    bool operator==(const InputEvent&) const = default;
};

// Key codes used by name somewhere in the program.
enum KeyCode : int32_t {
    KEY_MOUSE_LEFT = 1,
    KEY_MOUSE_RIGHT = 2,
    KEY_MOUSE_MIDDLE = 4,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_SHIFT = 16,
    KEY_CONTROL = 17,
    KEY_ALT = 18,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_PAGE_UP = 33,
    KEY_PAGE_DOWN = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_INSERT = 45,
    KEY_DELETE = 46,
    KEY_WHEEL_DOWN = 58,
    KEY_WHEEL_UP = 59,
    KEY_NUMPAD0 = 96, // never produces a key-down; the same code as the backquote character
    KEY_F1 = 112,
    KEY_F12 = 123,
};

// The mouse's buttons and wheel, which come as key codes too.
inline bool IsMouseCode(int32_t code) {
    return code == KEY_MOUSE_LEFT || code == KEY_MOUSE_RIGHT || code == KEY_MOUSE_MIDDLE || code == KEY_WHEEL_DOWN ||
           code == KEY_WHEEL_UP;
}

// Local date and time, as used for log stamps.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

} // namespace th
