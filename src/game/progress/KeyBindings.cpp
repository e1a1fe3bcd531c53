// The player's keys (see KeyBindings.h).
#include "game/progress/KeyBindings.h"

#include <cstdio>
#include <vector>

#include "core/InputEvent.h"
#include "core/TextFields.h"
#include "fs/SafeWrite.h"

namespace th {

namespace {

// Turns key choices into text and back, and finds the actions that share a key. One table gives
// each action its file name, label and default key, and a KeyTable holds the chosen code at the
// same index. Both directions of the file go through KeyName, so a key reads back by the very name
// it was written with. The rows must stay in the order of KeyAction, since the enum value is the
// index: row 7, "speed-1", is KeyActionSpeed1. Changing an id makes files that use the old one
// fail to parse.
constexpr KeyActionInfo kActions[KeyActionCount] = {
    {"camera-left", "Move the view left", KEY_LEFT},
    {"camera-right", "Move the view right", KEY_RIGHT},
    {"camera-up", "Move the view up", KEY_UP},
    {"camera-down", "Move the view down", KEY_DOWN},
    {"camera-turn", "Turn the view (hold)", KEY_SHIFT},
    {"camera-reset", "Default view", KEY_BACKSPACE},
    {"hold", "Hold the factory / go on", KEY_SPACE},
    {"speed-1", "Normal speed", '1'},
    {"speed-2", "Twice as fast", '2'},
    {"speed-4", "Four times as fast", '3'},
    {"hint", "Hint", 'H'},
    {"console", "Console", KEY_NUMPAD0},
    {"screenshot", "Screenshot", KEY_F12},
    {"editor-rotate", "Editor: turn the entity", 'R'},
    {"editor-delete", "Editor: delete mode", KEY_DELETE},
};

struct NamedKey {
    int code;
    const char* name;
};
// Keys whose name is neither a letter, a digit nor an F key. A key missing from here has no name,
// which also makes it impossible to bind or to write to the file. Names must hold no spaces and
// stay distinct, or KeyFromName could not tell them apart.
constexpr NamedKey kNamedKeys[] = {
    {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_ENTER, "Enter"},
    {KEY_SHIFT, "Shift"},
    {KEY_CONTROL, "Ctrl"},
    {KEY_ALT, "Alt"},
    {KEY_SPACE, "Space"},
    {KEY_PAGE_UP, "PageUp"},
    {KEY_PAGE_DOWN, "PageDown"},
    {KEY_END, "End"},
    {KEY_HOME, "Home"},
    {KEY_LEFT, "Left"},
    {KEY_UP, "Up"},
    {KEY_RIGHT, "Right"},
    {KEY_DOWN, "Down"},
    {KEY_INSERT, "Insert"},
    {KEY_DELETE, "Delete"},
    {KEY_NUMPAD0, "`"},
    {186, ";"},
    {187, "="},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "'"},
};

} // namespace

// An index out of range gives the first action, so the reference is valid for whatever number
// comes in.
const KeyActionInfo& KeyActionOf(int action) { return kActions[action >= 0 && action < KeyActionCount ? action : 0]; }

KeyTable DefaultKeys() {
    KeyTable keys{};
    for (int i = 0; i < KeyActionCount; ++i)
        keys[static_cast<size_t>(i)] = kActions[i].defaultKey;
    return keys;
}

std::string KeyName(int code) {
    // Letter and digit keys have their own character as code, so the code is the name.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
    if (code >= KEY_F1 && code <= KEY_F1 + 11) return "F" + std::to_string(code - KEY_F1 + 1);
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    return "";
}

int KeyFromName(std::string_view name) {
    // No key name comes near 16 characters, so a longer text is turned down without the search
    // below.
    if (name.empty() || name.size() > 16) return 0;
    // Searches by asking KeyName for each code, which keeps the two functions in step without a
    // second table. The match is exact, so "space" does not find "Space".
    for (int code = 1; code < 256; ++code)
        if (KeyName(code) == name) return code;
    return 0;
}

bool IsBindableKey(int code) {
    return code != KEY_ESCAPE && code != KEY_MOUSE_LEFT && code != KEY_MOUSE_RIGHT && code != KEY_MOUSE_MIDDLE &&
           !KeyName(code).empty();
}

int ConflictOf(const KeyTable& keys, int action) {
    if (action < 0 || action >= KeyActionCount) return -1;
    // The lowest other index wins, so with three actions on one key the first gets the second as
    // its answer, and the other two get the first.
    for (int i = 0; i < KeyActionCount; ++i)
        if (i != action && keys[static_cast<size_t>(i)] == keys[static_cast<size_t>(action)]) return i;
    return -1;
}

std::string SharedKeysLine(const KeyTable& keys) {
    std::vector<std::vector<int>> groups; // the actions of each key that more than one uses, in action order
    bool consoleShares = false;
    for (int i = 0; i < KeyActionCount; ++i) {
        bool first = true;
        // Only the first action on a key opens a group, otherwise a shared key would be listed
        // once for each of its actions. With J on actions 7 and 10, action 7 opens the group {7,
        // 10} and action 10 is passed over.
        for (int j = 0; j < i; ++j)
            first = first && keys[static_cast<size_t>(j)] != keys[static_cast<size_t>(i)];
        if (!first || ConflictOf(keys, i) < 0) continue;
        groups.emplace_back();
        for (int j = i; j < KeyActionCount; ++j)
            if (keys[static_cast<size_t>(j)] == keys[static_cast<size_t>(i)]) groups.back().push_back(j);
    }
    for (const auto& group : groups)
        for (int action : group)
            consoleShares = consoleShares || action == KeyActionConsole;
    if (groups.empty()) return "";
    std::string line;
    if (groups.size() > 1) {
        line = std::to_string(groups.size()) + " keys are each used by more than one action (see Also used by)";
    } else {
        // A group has at least two members, because ConflictOf found another action on the key, so
        // group[1] below exists. The names come out in action order: "J is used by Normal speed
        // and Hint".
        const std::vector<int>& group = groups.front();
        line = KeyName(keys[static_cast<size_t>(group.front())]) + " is used by ";
        // Two names fit the Controls page's line; more are counted.
        if (group.size() > 2) line += std::to_string(group.size()) + " actions";
        else
            line += std::string(kActions[static_cast<size_t>(group[0])].label) + " and " +
                    kActions[static_cast<size_t>(group[1])].label;
    }
    return consoleShares ? line + "; the console keeps its key" : line;
}

bool SaveKeysFile(IFileSystem& fs, const KeyTable& keys, std::string* failure) {
    return SafeWriteBytes(fs, kKeysPath, FormatKeys(keys), failure);
}

std::string FormatKeys(const KeyTable& keys) {
    std::string text = "# The keys of the game: ACTION KEY, one a line (the Controls page writes this file).\r\n";
    // Each code must have a name: an empty one would leave a line that ParseKeys refuses as an
    // unknown key.
    for (int i = 0; i < KeyActionCount; ++i)
        text += std::string(kActions[i].id) + " " + KeyName(keys[static_cast<size_t>(i)]) + "\r\n";
    return text;
}

bool ParseKeys(std::string_view text, KeyTable& keys, std::string& error) {
    // Choices gather in this copy and reach `keys` only after the last line, so a bad line late in
    // the file does not leave the earlier ones half applied.
    KeyTable read = DefaultKeys();
    std::array<bool, KeyActionCount> seen{};
    keys = DefaultKeys();
    if (text.size() > kMaxKeysBytes) return error = "too large", false;
    const bool parsed = ForEachLine(text, [&](std::string_view line, int number) {
        const auto fail = [&](const char* reason) {
            error = LineError(number, reason);
            return false;
        };
        if (line.empty() || line.front() == '#') return true;
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return fail("not ACTION KEY");
        const std::string_view id = line.substr(0, space), keyName = line.substr(space + 1);
        int action = -1;
        for (int i = 0; i < KeyActionCount; ++i)
            if (id == kActions[i].id) action = i;
        if (action < 0) return fail("unknown action");
        // Tracked apart from the values, since a line may name the very key that is the default
        // and still count as a first mention. Two actions on one key are accepted here;
        // SharedKeysLine reports them.
        if (seen[static_cast<size_t>(action)]) return fail("action named twice");
        const int code = KeyFromName(keyName);
        if (code == 0) return fail("unknown key");
        if (!IsBindableKey(code)) return fail("that key cannot be bound");
        seen[static_cast<size_t>(action)] = true;
        read[static_cast<size_t>(action)] = code;
        return true;
    });
    if (!parsed) return false;
    keys = read;
    return true;
}

} // namespace th
