// The keys file: every action there and back, names of every bindable key, and broken files refused with
// their line while the defaults hold.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/InputEvent.h"
#include "game/progress/KeyBindings.h"

namespace th {
namespace {

// Writes key tables with FormatKeys, reads them back with ParseKeys, and checks the helpers for
// key names and conflicts. ParseKeys starts from the defaults and overlays the actions the text
// names; on an error it returns false with a reason and leaves the defaults in the table.
TEST(KeyBindingsTest, KeysGoThereAndBackByName) {
    KeyTable keys = DefaultKeys();
    keys[KeyActionHint] = 'J';
    // Function keys have consecutive codes, so F1 + 4 is written as F5 below.
    keys[KeyActionHold] = KEY_F1 + 4;
    keys[KeyActionConsole] = KEY_NUMPAD0;
    keys[KeyActionScrollLeft] = 'A';
    KeyTable back{};
    std::string error;
    ASSERT_TRUE(ParseKeys(FormatKeys(keys), back, error)) << error;
    EXPECT_EQ(back, keys);
    EXPECT_NE(FormatKeys(keys).find("hint J\r\n"), std::string::npos);
    EXPECT_NE(FormatKeys(keys).find("hold F5\r\n"), std::string::npos);
    // A file naming some actions leaves the others at their defaults.
    ASSERT_TRUE(ParseKeys("# mine\nhint K\n\n", back, error)) << error;
    EXPECT_EQ(back[KeyActionHint], 'K');
    // back held F5 from the first parse, so Space shows that a new parse does not build on the old
    // contents.
    EXPECT_EQ(back[KeyActionHold], KEY_SPACE);
    for (int code = 1; code < 256; ++code) {
        if (IsBindableKey(code)) {
            EXPECT_EQ(KeyFromName(KeyName(code)), code) << code;
        }
    }
    for (int code : {int{KEY_ESCAPE}, int{KEY_MOUSE_LEFT}, int{KEY_MOUSE_RIGHT}, int{KEY_MOUSE_MIDDLE}, 0, 255})
        EXPECT_FALSE(IsBindableKey(code)) << code;
    // The hint key is still J from above, so the two actions now collide; -1 means that no other
    // action uses the key.
    keys[KeyActionSpeed1] = 'J';
    EXPECT_EQ(ConflictOf(keys, KeyActionHint), KeyActionSpeed1);
    EXPECT_EQ(ConflictOf(keys, KeyActionHold), -1);
}

TEST(KeyBindingsTest, BrokenFilesAreRefusedWithTheirLineAndTheDefaultsHold) {
    // Comment lines count towards the line number. "hint" without a space is not a pair at all,
    // while "hint " has an empty key name; names are case-sensitive, so "h" is unknown.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"hint\n", "line 1: not ACTION KEY"},
        {"# ok\nfly F\n", "line 2: unknown action"},
        {"hint J\nhint K\n", "line 2: action named twice"},
        {"hint Hyper\n", "line 1: unknown key"},
        {"hint \n", "line 1: unknown key"},
        {"hold Escape\n", "line 1: unknown key"},
        {"hint h\n", "line 1: unknown key"},
        {std::string(kMaxKeysBytes + 1, '#'), "too large"},
    };
    for (const auto& c : cases) {
        // Starts zeroed, so matching the defaults afterwards proves that the parser filled the
        // table even though it failed.
        KeyTable keys{};
        std::string error;
        EXPECT_FALSE(ParseKeys(c.text, keys, error)) << c.text.substr(0, 30);
        EXPECT_EQ(error, c.reason) << c.text.substr(0, 30);
        EXPECT_EQ(keys, DefaultKeys());
    }
}

// What the keys share, as the player is told it: one shared key names its two actions (a count past two),
// several shared keys are counted, and a shared console key says the console keeps it.
TEST(KeyBindingsTest, SharedKeysAreSaidInOneLine) {
    const auto with = [](std::initializer_list<std::pair<int, int>> changes) {
        KeyTable keys = DefaultKeys();
        for (const auto& [action, key] : changes)
            keys[static_cast<size_t>(action)] = key;
        return keys;
    };
    KeyTable all{};
    all.fill('H');
    const struct {
        KeyTable keys;
        const char* line;
    } cases[] = {
        {DefaultKeys(), ""},
        {with({{KeyActionHint, 'J'}, {KeyActionSpeed1, 'J'}}), "J is used by Normal speed and Hint"},
        {with({{KeyActionSpeed2, '1'}, {KeyActionSpeed4, '1'}}), "1 is used by 3 actions"},
        {with({{KeyActionHint, KEY_NUMPAD0}}), "` is used by Hint and Console; the console keeps its key"},
        {with({{KeyActionHint, 'R'}, {KeyActionSpeed1, '2'}}), "2 keys are each used by more than one action (see Also used by)"},
        {all, "H is used by 15 actions; the console keeps its key"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedKeysLine(c.keys), c.line);
}

} // namespace
} // namespace th
