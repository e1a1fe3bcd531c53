// The command each key drives in each state of the session: the default keys and the fixed ones, the
// console's key that always opens the console, Ctrl+Z and Ctrl+Y in the editor over a rebound Z or Y, the
// few keys an animation's export leaves, and a rebound key that drives its action where the old one no longer does.
#include <gtest/gtest.h>

#include "core/InputEvent.h"
#include "game/session/IGame.h"
#include "game/session/input/KeyBindingTable.h"

namespace th {
namespace {

using C = KeyCommand;

struct Case {
    const char* what;
    int state;
    int key;
    C first, then;
    bool control = false, shift = false, exporting = false;
};

TEST(KeyBindingTableTest, EachKeyDrivesItsCommandInItsState) {
    const Case cases[] = {
        {"the console in play", GameWorking, KEY_NUMPAD0, C::Console, C::None},
        {"the console in the editor", GameEditing, KEY_NUMPAD0, C::Console, C::None},
        {"the console while loading", GameLoading, KEY_NUMPAD0, C::Console, C::None},
        {"a click in play, then nothing", GameWorking, KEY_MOUSE_LEFT, C::NodeClick, C::None},
        {"a click in the editor", GameEditing, KEY_MOUSE_LEFT, C::EditClick, C::None},
        {"a click in the menus", GamePaused, KEY_MOUSE_LEFT, C::None, C::None},
        {"a right click in the editor", GameEditing, KEY_MOUSE_RIGHT, C::EditCancel, C::None},
        {"the middle button drags in every state", GamePaused, KEY_MOUSE_MIDDLE, C::None, C::Drag},
        {"the wheel forward", GameWorking, KEY_WHEEL_UP, C::None, C::WheelForward},
        {"the wheel back", GameEditing, KEY_WHEEL_DOWN, C::None, C::WheelBackward},
        {"Escape in play", GameWorking, KEY_ESCAPE, C::EscapeGame, C::None},
        {"Escape in the editor", GameEditing, KEY_ESCAPE, C::EscapeEdit, C::None},
        {"Escape in the menus is the interface's", GamePaused, KEY_ESCAPE, C::None, C::None},
        {"Space holds in play", GameWorking, KEY_SPACE, C::Hold, C::None},
        {"Space does nothing in the editor", GameEditing, KEY_SPACE, C::None, C::None},
        {"speeds", GameWorking, '3', C::Speed4, C::None},
        {"the hint", GameWorking, 'H', C::Hint, C::None},
        {"R turns the held entity", GameEditing, 'R', C::EditRotate, C::None},
        {"R in play is nothing", GameWorking, 'R', C::None, C::None},
        {"Delete in the editor", GameEditing, KEY_DELETE, C::EditDelete, C::None},
        {"an arrow scrolls in every state", GameWorking, KEY_LEFT, C::None, C::ScrollLeft},
        {"Shift turns the view", GameEditing, KEY_SHIFT, C::None, C::TurnCamera},
        {"Backspace gives the default view", GameWorking, KEY_BACKSPACE, C::None, C::DefaultView},
        {"F12 in the menus", GamePaused, KEY_F12, C::None, C::Screenshot},
        {"a key of nothing", GameWorking, 'Q', C::None, C::None},
        {"Ctrl+Z undoes in the editor", GameEditing, 'Z', C::EditUndo, C::None, true},
        {"Ctrl+Shift+Z redoes", GameEditing, 'Z', C::EditRedo, C::None, true, true},
        {"Ctrl+Y redoes", GameEditing, 'Y', C::EditRedo, C::None, true},
        {"Ctrl+Z in play is nothing", GameWorking, 'Z', C::None, C::None, true},
        {"exporting: Escape stops it", GameWorking, KEY_ESCAPE, C::CancelExport, C::None, false, false, true},
        {"exporting: the speed is the export's", GameWorking, '3', C::None, C::None, false, false, true},
        {"exporting: no click", GameWorking, KEY_MOUSE_LEFT, C::None, C::None, false, false, true},
        {"exporting: the console", GameWorking, KEY_NUMPAD0, C::Console, C::None, false, false, true},
        {"exporting: a screenshot", GameWorking, KEY_F12, C::None, C::Screenshot, false, false, true},
    };
    for (const Case& c : cases) {
        KeyBindingTable table;
        table.TrackModifier(KEY_CONTROL, c.control);
        table.TrackModifier(KEY_SHIFT, c.shift);
        const KeyRoute route = table.Route(c.state, c.key, c.exporting);
        EXPECT_EQ(route.first, c.first) << c.what;
        EXPECT_EQ(route.then, c.then) << c.what;
    }
}

TEST(KeyBindingTableTest, ReboundKeysDriveTheirActionsAndTheFixedOnesStay) {
    KeyTable keys = DefaultKeys();
    keys[KeyActionSpeed4] = 'K';
    keys[KeyActionEditRotate] = 'Z';
    keys[KeyActionHint] = 'Y';
    KeyBindingTable table;
    table.Bind(keys);
    EXPECT_EQ(table.Keys(), keys);
    EXPECT_EQ(table.Route(GameWorking, 'K', false).first, C::Speed4);
    EXPECT_EQ(table.Route(GameWorking, '3', false).first, C::None) << "the old key no longer drives it";
    // The letter alone goes to the action it was given; with Ctrl it stays undo or redo.
    EXPECT_EQ(table.Route(GameEditing, 'Z', false).first, C::EditRotate);
    EXPECT_EQ(table.Route(GameWorking, 'Y', false).first, C::Hint);
    table.TrackModifier(KEY_CONTROL, true);
    EXPECT_EQ(table.Route(GameEditing, 'Z', false).first, C::EditUndo);
    EXPECT_EQ(table.Route(GameEditing, 'Y', false).first, C::EditRedo);
    table.TrackModifier(KEY_CONTROL, false);
    EXPECT_EQ(table.Route(GameEditing, 'Z', false).first, C::EditRotate) << "Ctrl let go";
}

// Whatever else a keys file gives the console's key, it opens the console: a file that gives every action
// one key locks the player out of nothing.
TEST(KeyBindingTableTest, TheConsolesKeyOpensTheConsoleWhateverElseItIsGiven) {
    KeyTable keys{};
    keys.fill('H');
    KeyBindingTable table;
    table.Bind(keys);
    for (const int state : {GameWorking, GamePaused, GameLoading, GameEditing})
        for (const bool exporting : {false, true}) {
            const KeyRoute route = table.Route(state, 'H', exporting);
            EXPECT_EQ(route.first, C::Console) << state;
            EXPECT_EQ(route.then, C::None) << state;
        }
    // Escape cannot be given away: it still leaves play and the editor.
    EXPECT_EQ(table.Route(GameWorking, KEY_ESCAPE, false).first, C::EscapeGame);
    EXPECT_EQ(table.Route(GameEditing, KEY_ESCAPE, false).first, C::EscapeEdit);
}

} // namespace
} // namespace th
