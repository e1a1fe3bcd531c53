// The session's keys on the real file system: the keys file read at start (and refused whole when it is
// broken), the Controls page's capture (the next key is the action's, Escape keeps the old one, a click goes
// on to the interface), the file each change writes, and going back to the defaults.
#include <gtest/gtest.h>

#include "core/InputEvent.h"
#include "fs/FileSystem.h"
#include "game/session/IGame.h"
#include "game/session/Notices.h"
#include "game/session/SessionFakes.h"
#include "game/session/input/KeyInput.h"
#include "support/ScopedGlobal.h"
#include "support/TempDir.h"

namespace th {
namespace {

class KeyInputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs.Mount()); }

    TempDir dir;
    FileSystem fs{dir.Path()};
    SessionEngine engine;
    Notices notices;
    KeyInput keys{notices};
    ScopedGlobal<IFileSystem> fsSlot{g_fileSystem, &fs};
    ScopedGlobal<IEngine> engineSlot{g_engine, &engine};
};

TEST_F(KeyInputTest, CaptureTakesTheNextKeyAndEscapeKeepsTheOldOne) {
    EXPECT_EQ(keys.Load(), "") << "no keys file: the defaults, nothing to say";
    EXPECT_FALSE(keys.Capture(KeyActionCount));
    EXPECT_FALSE(keys.Capture(-1)) << "nothing was awaited";

    // Escape keeps the old key, and its release drives nothing either.
    ASSERT_TRUE(keys.Capture(KeyActionSpeed4));
    EXPECT_EQ(keys.OnKey(KEY_ESCAPE, true, GameWorking, false).first, KeyCommand::ShowControls);
    EXPECT_FALSE(keys.IsCapturing());
    EXPECT_EQ(keys.OnKey(KEY_ESCAPE, false, GameWorking, false).first, KeyCommand::None);
    EXPECT_EQ(keys.Keys(), DefaultKeys());
    EXPECT_EQ(dir.Read("Keys.cfg"), "") << "nothing changed, nothing written";

    // A click goes on to the interface and the capture still waits; a key it cannot take (no name) as well.
    ASSERT_TRUE(keys.Capture(KeyActionSpeed4));
    EXPECT_EQ(keys.OnKey(KEY_MOUSE_LEFT, true, GameWorking, false).first, KeyCommand::NodeClick);
    ASSERT_FALSE(IsBindableKey(7));
    EXPECT_EQ(keys.OnKey(7, true, GameWorking, false).first, KeyCommand::None);
    EXPECT_TRUE(keys.IsCapturing());
    EXPECT_EQ(keys.FillList(nullptr), "");

    // The next key is the action's: its press and release drive nothing else, it is kept in the file, and it
    // drives the action from then on.
    EXPECT_EQ(keys.OnKey('K', true, GameWorking, false).first, KeyCommand::ShowControls);
    const KeyRoute release = keys.OnKey('K', false, GameWorking, false);
    EXPECT_EQ(release.first, KeyCommand::None);
    EXPECT_EQ(release.then, KeyCommand::None);
    EXPECT_FALSE(keys.IsCapturing());
    EXPECT_EQ(keys.Keys()[KeyActionSpeed4], 'K');
    EXPECT_NE(dir.Read("Keys.cfg").find("speed-4 K\r\n"), std::string::npos);
    EXPECT_EQ(keys.OnKey('K', true, GameWorking, false).first, KeyCommand::Speed4);
    EXPECT_EQ(keys.OnKey('3', true, GameWorking, false).first, KeyCommand::None);

    // A key another action has is taken too, and said.
    ASSERT_TRUE(keys.Capture(KeyActionHint));
    keys.OnKey('K', true, GameWorking, false);
    EXPECT_EQ(keys.FillList(nullptr), "K is used by Four times as fast and Hint");

    keys.Reset();
    EXPECT_EQ(keys.Keys(), DefaultKeys());
    EXPECT_EQ(dir.Read("Keys.cfg"), FormatKeys(DefaultKeys()));
    EXPECT_TRUE(notices.Messages().empty());
}

TEST_F(KeyInputTest, TheKeysFileIsReadAndABrokenOneLeavesTheDefaults) {
    dir.Write("Keys.cfg", "speed-4 K\r\n");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(keys.Load(), "");
    EXPECT_EQ(keys.OnKey('K', true, GameWorking, false).first, KeyCommand::Speed4);

    dir.Write("Keys.cfg", "speed-4 K\r\nspeed-4 L\r\n");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(keys.Load(), "Keys refused: Keys.cfg: line 2: action named twice; the default keys are used");
    EXPECT_EQ(keys.Keys(), DefaultKeys());
    EXPECT_EQ(keys.OnKey('3', true, GameWorking, false).first, KeyCommand::Speed4);

    dir.Write("Keys.cfg", std::string(kMaxKeysBytes + 1, '#'));
    ASSERT_TRUE(fs.Rescan());
    EXPECT_EQ(keys.Load(), "Keys refused: Keys.cfg: too large; the default keys are used");
}

} // namespace
} // namespace th
