// The host functions called from Lua: argument handling (missing, wrong and out-of-range values never
// crash), the exact comparisons and conversions, the widgets they drive, the settings files they write and
// the programs they start.
#include "../ui/UiFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/FramePacing.h"
#include "game/progress/Settings.h"
#include "script/ScriptFunctions.h"
#include "support/FileSizeLimit.h"
#include "ui/DisplayWidgets.h"
#include "ui/InputWidgets.h"
#include "ui/ListWidgets.h"

namespace th {
namespace {

using testing::_;
using testing::Return;
using testing::StrEq;

class ScriptFunctionsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // A fatal failure here makes the framework skip the test body, so no case runs against
        // widgets that were not loaded.
        ASSERT_NE(LoadAll(), nullptr);
    }
    // Runs a statement and fails the test when it does not succeed.
    void Run(const std::string& statement) { ASSERT_EQ(script.DoString(statement.c_str()), 0) << statement; }
    // Passes the value through the Lua global "result". The reading converts, so text that is not
    // a number comes back as 0; cases that expect nil therefore assert inside Lua. When the
    // statement fails, Run records the failure but this method still goes on to read the global.
    double Number(const std::string& expression) {
        Run("result = " + expression);
        return script.GetNumber("result");
    }
    // Binary mode keeps "\r\n" as written, which the exact comparisons rely on. A file that cannot
    // be opened gives an empty string, not an error.
    std::string FileText(const std::string& relative) {
        std::ifstream in(dir.Path() + "/" + relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ScriptFunctionsTest, EveryFunctionToleratesMissingAndWrongArguments) {
    // Walks the table itself, so a function added there is covered without a change here.
    for (const ScriptFunction& f : ScriptFunctionTable()) {
        if (std::string(f.name) == "RestartApp") continue; // would start a program; covered below
        const std::string name = f.name;
        EXPECT_EQ(script.DoString((name + "()").c_str()), 0) << name;
        // Tables convert to neither a number nor a string, so each of the first four arguments has
        // the wrong type.
        EXPECT_EQ(script.DoString((name + "({}, {}, {}, {})").c_str()), 0) << name;
        // An unknown widget name, numbers far outside the int range, NaN (0/0), and eleven
        // arguments in all, more than the functions tested below take, apart from surplus ones
        // being ignored by Lua.
        EXPECT_EQ(script.DoString((name + "('Nobody', -1e300, 1e300, 0/0, 'x', 'y', 'z', 1, 2, 3, 4)").c_str()), 0) << name;
        // This name belongs to a real list, so list functions get past the lookup and meet the
        // out-of-range indices.
        EXPECT_EQ(script.DoString((name + "('OptionsMaps', 99999, -99999, 'text', 7)").c_str()), 0) << name;
    }
}

TEST_F(ScriptFunctionsTest, UnknownWidgetsGiveTheStatedDefaults) {
    EXPECT_EQ(Number("IsCheckButtonCheck('Nobody')"), 0);
    EXPECT_EQ(Number("GetComboBoxCurSel('Nobody')"), 0);
    EXPECT_EQ(Number("GetSliderPos('Nobody')"), 0);
    EXPECT_EQ(Number("ListGetCurSel('Nobody')"), 0);
    // Asserted in Lua because Number could not tell nil from a plain 0.
    Run("assert(GetEditBoxText('Nobody') == nil)");
    Run("assert(ListGetItemText('Nobody', 0, 0) == nil)");
    Run("assert(GetEditBoxText('OptionsMaps') == nil)"); // a widget of another kind
    // ActiveUI with an unknown name clears the focus.
    ui.SetFocus(Find("Menu"));
    Run("ActiveUI('Nobody')");
    // Focus was put on Menu just before, so null shows that the call cleared it and not that it
    // was empty all along.
    EXPECT_EQ(ui.GetFocus(), nullptr);
}

TEST_F(ScriptFunctionsTest, SetGameStateComparesExactly) {
    // Three names have states of their own; everything else gives 4. 'Pause' differs from 'pause'
    // only in case and still falls to 4, and the empty entry builds SetGameState() with no
    // argument.
    const std::pair<const char*, int> cases[] = {{"'working'", 0}, {"'pause'", 1},   {"'edit'", 3},
                                                 {"'Pause'", 4},   {"'playing'", 4}, {"", 4}};
    for (const auto& [argument, state] : cases) {
        EXPECT_CALL(fakes.game, SetState(state)).Times(1);
        Run(std::string("SetGameState(") + argument + ")");
        // Checks and drops the expectation on each pass, so a call made for one argument cannot
        // count for the next.
        testing::Mock::VerifyAndClearExpectations(&fakes.game);
    }
    // Unlike an unknown state, an unknown mode has no fallback: the game is not called at all.
    EXPECT_CALL(fakes.game, SetMode(_)).Times(0);
    Run("SetGameMode('Survival')");
    Run("SetGameMode(nil)");
    testing::Mock::VerifyAndClearExpectations(&fakes.game);
    EXPECT_CALL(fakes.game, SetMode(2));
    Run("SetGameMode('survival')");
    EXPECT_CALL(fakes.game, SetMode(1));
    Run("SetGameMode('normal')");
}

TEST_F(ScriptFunctionsTest, WidgetFunctionsDriveTheirWidgets) {
    Run("SetUIAlpha('Menu', 0.5)");
    EXPECT_EQ(Find("Menu")->GetAlpha(), 0);
    // A value past the range is neither refused nor kept: 257 reads back as 1.
    Run("SetUIAlpha('Menu', 257)");
    EXPECT_EQ(Find("Menu")->GetAlpha(), 1);
    Run("SetTextText('OptionsTitle', 'Settings') SetTextColor('OptionsTitle', 0.25, 0.5, 0.75, 1)");
    EXPECT_STREQ(Find<Text>("OptionsTitle")->GetText(), "Settings");
    // The four components passed differ from each other, so 0.75 in blue shows that the third
    // number landed there.
    EXPECT_FLOAT_EQ(Find<Text>("OptionsTitle")->GetColor().b, 0.75f);
    Run("SetEditBoxText('OptionsName', 'abc') ActiveEditBox('OptionsName', 1)");
    Run("assert(GetEditBoxText('OptionsName') == 'abc')");
    EXPECT_TRUE(Find<uiEditBox>("OptionsName")->IsActive());
    Run("SetCheckButtonCheck('OptionsShadows', 0.9)"); // truncated to 0: not checked
    EXPECT_EQ(Number("IsCheckButtonCheck('OptionsShadows')"), 0);
    // The sign does not matter: a value that is not zero after truncation checks the button, and
    // it reads back as 1, not -2.
    Run("SetCheckButtonCheck('OptionsShadows', -2)");
    EXPECT_EQ(Number("IsCheckButtonCheck('OptionsShadows')"), 1);
    // The position is limited to the range set just before it, so 25 in 0 to 10 becomes 10.
    Run("SetSliderRange('OptionsVolume', 0, 10) SetSliderPos('OptionsVolume', 25)");
    EXPECT_EQ(Number("GetSliderPos('OptionsVolume')"), 10);
    // One step adds 10 here: 85 becomes 95.
    Run("SetProgressPos('OptionsLoad', 85) ProgressStep('OptionsLoad')");
    EXPECT_EQ(Find<Progress>("OptionsLoad")->GetPos(), 95);
    // Indices count from 0, so 1 selects 'b'.
    Run("ComboBoxInsert('OptionsRes', 'a') ComboBoxInsert('OptionsRes', 'b') SetComboBoxCurSel('OptionsRes', 1)");
    EXPECT_EQ(Number("GetComboBoxCurSel('OptionsRes')"), 1);
    Run("ComboBoxClear('OptionsRes')");
    EXPECT_EQ(Number("GetComboBoxCurSel('OptionsRes')"), 0);
    // The path is unescaped twice, by C++ and then by Lua: four backslashes here are two in the
    // Lua source and one in the string the function gets.
    Run("ListInsertPicture('OptionsMaps', '.\\\\UIFiles\\\\Icon.tga') ListInsertColumn('OptionsMaps', 'Map', 100)"
        " ListInsertItem('OptionsMaps', 0, 'First', 0) ListInsertItem('OptionsMaps', 1, 'Second', 0)");
    Run("assert(ListGetItemText('OptionsMaps', 1, 0) == 'Second')");
    // Row 1 is selected first so that disabling it has a selection to take away. The -1 below
    // means no selection, while an unknown list gives 0.
    Find<List>("OptionsMaps")->SetCurSel(1);
    Run("ListDisable('OptionsMaps', 1, 1)");
    EXPECT_EQ(Number("ListGetCurSel('OptionsMaps')"), -1);
    Run("ListClear('OptionsMaps')");
    EXPECT_EQ(Find<List>("OptionsMaps")->GetItemCount(), 0);
    Run("HideUI('Options') ShowUI('Menu')");
    EXPECT_TRUE(Find("Menu")->IsVisible());
    Run("ActiveUI('OptionsOk')");
    EXPECT_EQ(ui.GetFocus(), Find("OptionsOk"));
}

TEST_F(ScriptFunctionsTest, VideoOptionsRoundTripAndBrightnessIsTruncatedOnlyBySetBrightness) {
    Run("SetBrightness(1.9)");
    EXPECT_FLOAT_EQ(renderer.GetVideoSettings()->brightness, 1.0f);
    Run("SaveVideoOptions(2, 2, 1, 2, 1, 2, 1, 0, 1, 1.9)");
    EXPECT_FLOAT_EQ(renderer.GetVideoSettings()->brightness, 1.9f);
    // Scripts pass a choice, not the sample count: the 2 given above is held as 4, and
    // LoadVideoOptions turns it back into 2.
    EXPECT_EQ(renderer.GetVideoSettings()->antialiasing, 4);
    Run("r, aa, tr, tf, m, e, fs, vs, sh, br = LoadVideoOptions()");
    EXPECT_EQ(script.GetInteger("r"), 2);
    EXPECT_EQ(script.GetInteger("aa"), 2);
    EXPECT_EQ(script.GetInteger("tf"), 2);
    EXPECT_EQ(script.GetInteger("e"), 2);
    EXPECT_EQ(script.GetInteger("fs"), 1);
    EXPECT_EQ(script.GetInteger("vs"), 0);
    EXPECT_EQ(script.GetInteger("sh"), 1);
    // The tolerance allows for rounding to float, where 1.9 becomes about 1.89999998.
    EXPECT_NEAR(script.GetNumber("br"), 1.9, 1e-6);
    // SaveConfig writes the live values; sound settings without a sound system are kept from the file.
    dir.Write("Config.cfg", FileText("Config.cfg") + "soundvolume 35\r\nissound 1\r\n");
    // Makes the file system notice the lines just added to Config.cfg before SaveConfig has to
    // keep them.
    ASSERT_TRUE(fs.Rescan());
    ScopedGlobal<ISound> noSound{g_sound, nullptr};
    // The frame cap goes to the engine (within its range) and is saved in a file of its own beside it.
    EXPECT_CALL(fakes.engine, SetFrameCap(120));
    // 5000 is above the limit and must arrive as kMaxFrameCap, while 120 passes unchanged.
    EXPECT_CALL(fakes.engine, SetFrameCap(kMaxFrameCap));
    Run("SetFrameCap(120) SetFrameCap(5000)");
    // The fake engine is told what to report, and both GetFrameCap and the saved file are checked
    // against this 120.
    ON_CALL(fakes.engine, GetFrameCap()).WillByDefault(Return(120));
    EXPECT_EQ(Number("GetFrameCap()"), 120);
    Run("SaveConfig()");
    const std::string config = FileText("Config.cfg");
    // Each line is searched for by itself, so their order does not matter here. Antialiasing is
    // saved as the live 4, not as the script's 2.
    for (const char* line : {"resolution 2\r\n", "antialiasing 4\r\n", "texturefilter 2\r\n", "shadow 1\r\n",
                             "soundvolume 35\r\n", "issound 1\r\n", "fullscreen 1\r\n"})
        EXPECT_NE(config.find(line), std::string::npos) << line << " in\n" << config;
    EXPECT_EQ(FileText("FrameRate.cfg"), "framecap 120\r\n");
}

// With a sound system, SaveConfig takes its volumes and switches as sound holds them, and writes the
// whole file through the one writer: what the start-up reads back is what was saved.
TEST_F(ScriptFunctionsTest, SaveConfigWritesWhatTheSoundSystemHolds) {
    // The two volumes differ and so do the two switches, so a mix-up of sound and music would
    // show.
    ON_CALL(fakes.sound, GetSettings())
        .WillByDefault(Return(SoundSettings{.soundVolume = 20, .musicVolume = 90, .soundOn = false, .musicOn = true}));
    Run("SaveConfig()");
    ConfigValues back;
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(ReadConfigFile(fs, back));
    EXPECT_EQ(back.audio.soundVolume, 20);
    EXPECT_EQ(back.audio.musicVolume, 90);
    EXPECT_FALSE(back.audio.soundOn);
    EXPECT_TRUE(back.audio.musicOn);
    EXPECT_EQ(back.video.resolution, renderer.GetVideoSettings()->resolution);
    const std::string config = FileText("Config.cfg");
    // Only the first line is compared, which fixes fullscreen as the opening entry of the file.
    EXPECT_EQ(config.substr(0, config.find("\r\n")),
              "fullscreen " + std::to_string(renderer.GetVideoSettings()->fullscreen ? 1 : 0));
}

TEST_F(ScriptFunctionsTest, GameOptionsAreSavedWithTheHelpFlags) {
    // The fake writes its line into the file it is handed. Finding "h0 1" at the end of
    // GameConfig.cfg below shows that the flags share that file and follow the four options.
    EXPECT_CALL(fakes.game, WriteHelpFlags(_)).WillRepeatedly([](IFile* f) { f->Printf("h0 1\r\n"); });
    Run("SaveGameOptions(7.9, 3, 0, 1)");
    EXPECT_EQ(options.mouseSpeed, 7);
    EXPECT_FALSE(options.tooltip);
    EXPECT_EQ(FileText("GameConfig.cfg"), "mouse 7\r\nkeyboard 3\r\ntooltip 0\r\nhelp 1\r\nh0 1\r\n");
    Run("a, b, c, d = LoadGameOptions()");
    EXPECT_EQ(script.GetInteger("a"), 7);
    EXPECT_EQ(script.GetInteger("c"), 0);
    EXPECT_EQ(script.GetInteger("d"), 1);
}

// Settings that cannot be written (a full disk) are told to the player on screen, and the files stay.
TEST_F(ScriptFunctionsTest, SettingsThatCannotBeWrittenAreToldAndTheFilesStay) {
    dir.Write("Config.cfg", "fullscreen 0\r\nverticalsync 1\r\nresolution 1\r\nantialiasing 4\r\nbrightness 1.5\r\n");
    ASSERT_TRUE(fs.Rescan());
    const std::string config = FileText("Config.cfg"), gameConfig = FileText("GameConfig.cfg");
    EXPECT_CALL(fakes.game, ShowNotice(StrEq("Cannot write GameConfig.cfg: the file is larger than the system allows")));
    EXPECT_CALL(fakes.game, ShowNotice(StrEq("Cannot write Config.cfg: the file is larger than the system allows")));
    {
        // The block keeps the limit to the two saves; the files are read and compared after it.
        const FileSizeLimit full(0);
        Run("SaveGameOptions(7, 3, 0, 1)");
        Run("SaveConfig()");
    }
    EXPECT_EQ(FileText("Config.cfg"), config);
    EXPECT_EQ(FileText("GameConfig.cfg"), gameConfig);
    // A failed save must not leave its temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Config.cfg.tmp"));
}

TEST_F(ScriptFunctionsTest, EditorFunctionsForwardTheirResults) {
    const char* held = nullptr;
    // The lambda captures by reference, so it reports null until TakeEntity stores the name, and
    // the new name after that.
    ON_CALL(fakes.gameEdit, GetHeldDescriptor()).WillByDefault([&] { return held; });
    // WillOnce makes a second read of the same file a failure, while EditAddEntity must still
    // return 1 both times.
    EXPECT_CALL(fakes.gameEdit, TakeEntity(StrEq(".\\Entity\\Start.ent"))).WillOnce([&](const char*) {
        held = ".\\Entity\\Start.ent";
        return true;
    });
    EXPECT_EQ(Number("EditAddEntity('.\\\\Entity\\\\Start.ent')"), 1);
    EXPECT_EQ(Number("EditAddEntity('.\\\\Entity\\\\Start.ent')"), 1); // the same file: not read again
    // 3 is the state that SetGameState sets for 'edit', so EditCreate starts from a running edit
    // session. It must leave that one first, and the refusal from StartEditMode comes back as 0.
    // The order of the calls is not checked.
    ON_CALL(fakes.game, GetState()).WillByDefault(Return(3));
    EXPECT_CALL(fakes.gameEdit, QuitEditMode());
    EXPECT_CALL(fakes.gameEdit, EnterEditState());
    EXPECT_CALL(fakes.gameEdit, StartEditMode()).WillOnce(Return(false));
    EXPECT_EQ(Number("EditCreate()"), 0);
    EXPECT_CALL(fakes.gameEdit, SaveMap(StrEq("Mine"))).WillOnce(Return(true));
    EXPECT_EQ(Number("EditSaveMap('Mine')"), 1);
    // Without a name the result is 0 and SaveMap is not reached; its one expected call is already
    // used up.
    EXPECT_EQ(Number("EditSaveMap()"), 0);
    EXPECT_CALL(fakes.console, Execute(StrEq("showfps 1")));
    Run("ConsoleCmd('showfps 1')");
}

TEST_F(ScriptFunctionsTest, PasteFillsTheWidgetFromTheClipboard) {
    EXPECT_CALL(fakes.system, GetClipboardText(_)).WillOnce([](std::string& t) {
        t = "pasted";
        return true;
    });
    Run("Paste('OptionsName')");
    Run("assert(GetEditBoxText('OptionsName') == 'pasted')");
}

// A stand-in program that writes its arguments to a file, found first in PATH or run by its path.
class ProgramTest : public ScriptFunctionsTest {
protected:
    // The script prints each argument followed by a bar, which makes the argument boundaries
    // visible: "a b" passed whole gives "a b|", split it gives "a|b|".
    void Install(const std::string& relative) {
        const std::string path = dir.Path() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before it is made executable and run.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << dir.Path() << "/ran.txt\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Polls for up to 2 seconds (200 waits of 10 ms), since the program runs in a process of its
    // own. If it never runs, the result is an empty string.
    std::string WaitForRun() {
        for (int i = 0; i < 200 && !std::filesystem::exists(dir.Path() + "/ran.txt"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The shell creates ran.txt before printf fills it, so the file can exist while still
        // empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return FileText("ran.txt");
    }
};

TEST_F(ProgramTest, OpenWebHandsTheAddressToTheOpenerAsOneArgument) {
    Install("bin/xdg-open");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.Path() + "/bin:" + oldPath).c_str(), 1);
    // The address holds characters a shell would act on (?, ; and $(x)). It must come out
    // unchanged with a single bar at the end.
    dir.Write("Web.cfg", "webpage https://example.org/tarnholt?a=1;b=$(x)\r\n");
    ASSERT_TRUE(fs.Rescan());
    Run("OpenWeb()");
    EXPECT_EQ(WaitForRun(), "https://example.org/tarnholt?a=1;b=$(x)|");
    // Anything but a web address is not handed on.
    std::filesystem::remove(dir.Path() + "/ran.txt");
    dir.Write("Web.cfg", "webpage /usr/bin/xterm\r\n");
    ASSERT_TRUE(fs.Rescan());
    warnings.clear();
    Run("OpenWeb()");
    // Restored ahead of the ASSERT below, which would leave the function on failure.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Failed to open web browser\n");
}

TEST_F(ProgramTest, RestartAppStartsTheRestartProgramBesideTheGameAndQuits) {
    Install("restart");
    const auto oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    EXPECT_CALL(fakes.game, Quit());
    Run("RestartApp()");
    std::filesystem::current_path(oldFolder);
    EXPECT_EQ(WaitForRun(), "--wait-pid|" + std::to_string(getpid()) + "|"); // told which process to wait for
}

} // namespace
} // namespace th
