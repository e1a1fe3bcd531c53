// The keys through the whole session: what the keys do in a mission, a key rebound on the Controls page,
// and the keys file read at start (also a broken one, and one that gives every action the same key).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InputEvent.h"
#include "game/progress/KeyBindings.h"
#include "game/session/SessionFixture.h"

namespace th {
namespace {

TEST_F(SessionTest, KeysDriveTheSession) {
    game.Init();
    Load(0, GameModeNormal);
    game.OnKey(96, 1); // the console character
    EXPECT_TRUE(windows["Console"].visible);
    EXPECT_EQ(ui.top, &windows["Console"]);
    EXPECT_TRUE(console.isOpen);
    game.OnKey(96, 1);
    EXPECT_FALSE(windows["Console"].visible);
    EXPECT_EQ(ui.top, nullptr);

    game.OnKey(39, 1); // right arrow held: key scrolling
    Frame(100);
    Frame(1100);
    const float x = game.GetActiveCamera()->GetTarget()->x;
    EXPECT_GT(x, 40);
    game.OnKey(39, 0);
    Frame(1200);
    EXPECT_FALSE(game.GetActiveCamera()->IsMoving());

    script.strings.clear(); // the top bar was told the mission's speed when it opened
    game.OnKey(27, 1);
    EXPECT_EQ(script.strings, std::vector<std::string>{"GameQuit:Show()"});
    EXPECT_EQ(game.GetState(), GamePaused);
    EXPECT_EQ(sound.states.back(), SourcePaused); // pausing pauses the music
    game.SetState(GameWorking);
    EXPECT_EQ(sound.states.back(), SourcePlaying);
}

// A key rebound on the Controls page drives its action at once and the old key no longer does, and the
// tooltips and help card name it; the keys file it writes is what the next start reads; Escape keeps the old key.
TEST_F(SessionTest, AReboundKeyDrivesItsActionAndIsKeptForTheNextStart) {
    game.Init();
    Load(0, GameModeNormal);
    ASSERT_TRUE(game.CaptureKey(KeyActionSpeed4));
    EXPECT_TRUE(game.IsCapturingKey());
    game.OnKey(KEY_MOUSE_LEFT, 1); // a click goes on to the interface
    EXPECT_TRUE(game.IsCapturingKey());
    game.OnKey('K', 1);
    game.OnKey('K', 0);
    EXPECT_FALSE(game.IsCapturingKey());
    game.OnKey('3', 1);
    EXPECT_EQ(game.GetGameSpeed(), 1) << "the old key still drives it";
    game.OnKey('K', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
    EXPECT_NE(dir.Read("Keys.cfg").find("speed-4 K\r\n"), std::string::npos);
    ASSERT_TRUE(game.CaptureKey(KeyActionSpeed4));
    game.OnKey(KEY_ESCAPE, 1);
    EXPECT_FALSE(game.IsCapturingKey());
    EXPECT_EQ(game.Parts().keyInput.Keys()[KeyActionSpeed4], 'K');
    EXPECT_FALSE(game.CaptureKey(-1)); // nothing was awaited
    // The tooltip and the help card name the key the player chose, not the default.
    EXPECT_EQ(texts["GameSpeed4TipText"].text, "Four times as fast (K)");
    EXPECT_GE(toolTips["GameSpeed4Tip"].width, 0) << "placed again for its new text";
    EXPECT_EQ(texts["HelpLine3"].text, "Space holds, 1 2 K set the speed, H hints.");
    EXPECT_EQ(texts["GameHintTipText"].text, "Show the turn point to click next (H)");
    game.ResetKeys();
    EXPECT_EQ(game.Parts().keyInput.Keys(), DefaultKeys());
    EXPECT_EQ(dir.Read("Keys.cfg"), FormatKeys(DefaultKeys()));
    EXPECT_EQ(texts["GameSpeed4TipText"].text, "Four times as fast (3)");
}

TEST_F(SessionTest, TheKeysFileIsReadAtStart) {
    dir.Write("Keys.cfg", "speed-4 K\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    Load(0, GameModeNormal);
    game.OnKey('K', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
    EXPECT_TRUE(engine.warnings.empty());
}

TEST_F(SessionTest, ABrokenKeysFileLeavesTheDefaultsWithAMessage) {
    dir.Write("Keys.cfg", "speed-4 K\r\nspeed-4 L\r\n");
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    const std::string said = "Keys refused: Keys.cfg: line 2: action named twice; the default keys are used";
    EXPECT_TRUE(engine.warnings.size() == 1 && engine.warnings[0] == said + "\n");
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_EQ(texts["NoticeText"].text, said + ".");
    Load(0, GameModeNormal);
    game.OnKey('3', 1);
    EXPECT_EQ(game.GetGameSpeed(), 4);
}

// A keys file that gives every action one key is read, but said on screen, and the console's key still
// opens and closes the console (Escape has no name a keys file could give it).
TEST_F(SessionTest, AKeysFileSharingOneKeyIsSaidAndTheConsoleKeepsItsKey) {
    std::string keys;
    for (int i = 0; i < KeyActionCount; ++i)
        keys += std::string(KeyActionOf(i).id) + " H\r\n";
    dir.Write("Keys.cfg", keys);
    ASSERT_TRUE(fs.Rescan());
    game.Init();
    const std::string said = "Keys.cfg: H is used by " + std::to_string(KeyActionCount) + " actions; the console keeps its key";
    EXPECT_EQ(engine.warnings, std::vector<std::string>{said + "\n"});
    EXPECT_TRUE(windows["Notice"].visible);
    EXPECT_EQ(texts["NoticeText"].text, said + ".");
    EXPECT_EQ(game.ListKeys(nullptr), said.substr(10));
    Load(0, GameModeNormal);
    game.OnKey('H', 1);
    EXPECT_TRUE(windows["Console"].visible);
    EXPECT_TRUE(console.isOpen);
    game.OnKey('H', 0);
    game.OnKey('H', 1);
    EXPECT_FALSE(windows["Console"].visible);
    EXPECT_FALSE(console.isOpen);
}

} // namespace
} // namespace th
