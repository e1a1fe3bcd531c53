// The game's own interface played as a player would: the shipped layouts and ui.lua from the assembled game
// folder on the real UI manager, real Lua and the recording renderer, driven by clicks and keys. Options
// rows, the brightness saved, Escape after a click, keys past a list, tooltips after a window comes back,
// help cards at 800 x 600.
#include <cmath>
#include <filesystem>

#include "ShippedUiFixture.h"
#include "core/InputEvent.h"
#include "ui/DisplayWidgets.h"
#include "ui/InputWidgets.h"
#include "ui/ListWidgets.h"

namespace th {
namespace {

class ShippedInterfaceTest : public ShippedUiFixture {};

TEST_F(ShippedInterfaceTest, EveryResolutionRowCanBeChosen) {
    Lua("Options:Show()");
    auto* combo = Find<uiComboBox>("OptionsResolution");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetItemCount(), 17);
    for (int row = 0; row < combo->GetItemCount(); ++row) {
        const UIRect& box = combo->GetBoxRect();
        Click(Mid(box.left, box.right) - 10, Mid(box.top, box.bottom));
        ASSERT_TRUE(combo->IsOpen()) << row;
        const UIRect& list = combo->GetListRect();
        Click(Mid(list.left, list.right) - 10, static_cast<int>(list.top) + row * 12 + 6);
        EXPECT_EQ(combo->GetCurSel(), row) << "row " << row << " lies under another widget";
        EXPECT_FALSE(combo->IsOpen()) << row;
    }
}

// Options offers the sample counts the device can draw with, and the row chosen is the count saved.
TEST_F(ShippedInterfaceTest, AntialiasingOffersWhatTheDeviceCanDraw) {
    const struct {
        int most;
        std::vector<std::string> rows;
    } cases[] = {{0, {"Off"}}, {4, {"Off", "2 x", "4 x"}}, {8, {"Off", "2 x", "4 x", "8 x"}}, {16, {"Off", "2 x", "4 x", "8 x"}}};
    for (const auto& c : cases) {
        renderer.SetMaxSamplesCap(c.most);
        Lua("Options:Show()");
        auto* combo = Find<uiComboBox>("OptionsAntialiasing");
        ASSERT_NE(combo, nullptr);
        std::vector<std::string> rows;
        for (int row = 0; row < combo->GetItemCount(); ++row)
            rows.push_back(combo->GetItemText(row));
        EXPECT_EQ(rows, c.rows) << c.most;
        combo->SetCurSel(combo->GetItemCount() - 1);
        ClickOn("OptionsOk");
        EXPECT_EQ(renderer.GetVideoSettings()->antialiasing, std::min(c.most, 8)) << c.most;
    }
    renderer.SetMaxSamplesCap(0);
}

// A software rasteriser is offered no anisotropic filtering, and the page says why; a saved "Anisotropic"
// shows as the highest row offered.
TEST_F(ShippedInterfaceTest, FilteringOffersWhatHoldsTheFrameRate) {
    RenderSettings quality;
    quality.textureFilter = 2;
    ON_CALL(fakes.renderConfig, GetSettings()).WillByDefault(testing::ReturnRef(quality));
    const std::vector<std::string> hardware{"Bilinear", "Trilinear", "Anisotropic"}, software{"Bilinear", "Trilinear"};
    for (bool onSoftware : {false, true}) {
        renderer.SetSoftwareRasterizerCap(onSoftware);
        Lua("Options:Show()");
        auto* combo = Find<uiComboBox>("OptionsFilter");
        ASSERT_NE(combo, nullptr);
        std::vector<std::string> rows;
        for (int row = 0; row < combo->GetItemCount(); ++row)
            rows.push_back(combo->GetItemText(row));
        EXPECT_EQ(rows, onSoftware ? software : hardware);
        EXPECT_EQ(combo->GetCurSel(), onSoftware ? 1 : 2);
        auto* note = Find<uiText>("OptionsFilterNote");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(std::string(note->GetText()).find("software") != std::string::npos, onSoftware) << note->GetText();
        Lua("Options:Hide()");
    }
    renderer.SetSoftwareRasterizerCap(false);
}

TEST_F(ShippedInterfaceTest, TheBrightnessChosenIsTheBrightnessSaved) {
    Lua("Options:Show()");
    Lua("OptionsBrightness:SetPos(15)");
    ClickOn("OptionsOk");
    EXPECT_FALSE(Shown("Options"));
    EXPECT_FLOAT_EQ(renderer.GetVideoSettings()->brightness, 1.5f);
    EXPECT_NE(dir.Read("Config.cfg").find("brightness 1.500000"), std::string::npos) << dir.Read("Config.cfg");
}

TEST_F(ShippedInterfaceTest, EscapeLeavesAWindowAfterAClickInsideIt) {
    Lua("Options:Show()");
    ClickOn("OptionsFullscreen"); // the focus is now the check button
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("Options"));
    // A help card closed with its OK: the next Escape is the game's (the card is gone).
    Lua("Misc:Show()");
    ClickOn("MiscOk");
    EXPECT_FALSE(Shown("Misc"));
    EXPECT_FALSE(Key(KEY_ESCAPE, true));
    // The mission list: a row clicked, then Escape goes back to the menu.
    Lua("Menu:Hide() Start:Show()");
    auto* list = Find<uiList>("MapListList");
    ASSERT_NE(list, nullptr);
    ClickOn("MapListList");
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("Start"));
    EXPECT_TRUE(Shown("Menu"));
}

// The notices window shown over the Win window: Escape closes it first and leaves the Win window, and so
// does its OK.
TEST_F(ShippedInterfaceTest, TheNoticesWindowClosesWithEscapeOrOkAndLeavesTheWindowUnderIt) {
    for (const bool escape : {true, false}) {
        Lua("Menu:Hide() Win:Show() Notice:Show()");
        ASSERT_TRUE(Shown("Notice"));
        if (escape) EXPECT_TRUE(Key(KEY_ESCAPE, true));
        else ClickOn("NoticeOk");
        EXPECT_FALSE(Shown("Notice"));
        EXPECT_TRUE(Shown("Win"));
    }
}

TEST_F(ShippedInterfaceTest, AFocusedListLetsTheConsoleKeyAndScreenshotsThrough) {
    Lua("Menu:Hide() Start:Show()");
    ClickOn("MapListList");
    EXPECT_FALSE(Key(96, true)) << "the console key was swallowed";
    EXPECT_FALSE(Key(KEY_F12, true)) << "the screenshot key was swallowed";
    EXPECT_TRUE(Key(KEY_DOWN, true)); // its own keys it keeps
}

// A card that falls due while the console is open comes up under it and leaves the command line its keys:
// the rest of a command being typed still goes into the line (not to the game as its keys), Enter still runs
// it. Once the console is closed the card takes Escape and its OK as usual.
TEST_F(ShippedInterfaceTest, ACardComingUnderTheOpenConsoleLeavesItTheKeys) {
    for (const char* card : {"Crucible", "RuleCard"}) {
        UI* console = Find("Console");
        ASSERT_NE(console, nullptr);
        console->SetVisible(true); // as the console key opens it
        ui.SetTopWindow(console);
        auto* line = Find<uiEditBox>("ConsoleEdit");
        ASSERT_NE(line, nullptr);
        for (char c : std::string("cond"))
            EXPECT_TRUE(Char(c)) << card;
        Lua(std::string(card) + ":Show()");
        MoveTo(400, 300);
        for (char c : std::string("ump"))
            EXPECT_TRUE(Char(c)) << card << " took the key " << c;
        EXPECT_STREQ(line->GetText(), "condump") << card;
        EXPECT_TRUE(Key(KEY_ENTER, true)) << card; // runs the line, which is then empty for the next one
        EXPECT_STREQ(line->GetText(), "") << card;
        EXPECT_FALSE(Char(96)) << card; // the console key reaches the game, which closes the console
        console->SetVisible(false);
        ui.SetTopWindow(nullptr);
        MoveTo(400, 300);
        EXPECT_TRUE(Key(KEY_ESCAPE, true)) << card;
        EXPECT_FALSE(Shown(card)) << card;
        Lua(std::string(card) + ":Show()");
        ClickOn(std::string(card) == "RuleCard" ? "RuleCardOk" : "CrucibleOk");
        EXPECT_FALSE(Shown(card)) << card << "'s OK";
    }
}

// The editor's Save asks before it replaces a custom map and saves a new one at once; Open opens the row chosen;
// the mission list's Paste code shows a refusal without the name box; Delete asks, and only for custom rows;
// the Controls page waits for a key after "Change key" and Escape there stops waiting before it closes.
TEST_F(ShippedInterfaceTest, CustomMapWindowsAndTheControlsPageAskWhatTheyShould) {
    using testing::_;
    using testing::Return;
    using testing::StrEq;
    Lua("Edit:Show() SetEditBoxText('EditName', 'Mine')");
    EXPECT_CALL(fakes.gameEdit, IsCustomMap(StrEq("Mine"))).WillOnce(Return(false)).WillOnce(Return(true));
    EXPECT_CALL(fakes.gameEdit, SaveMap(StrEq("Mine"))).WillOnce(Return(true));
    Lua("SaveEditedMap()");
    EXPECT_FALSE(Shown("ReplaceWindow"));
    Lua("SaveEditedMap()");
    EXPECT_TRUE(Shown("ReplaceWindow"));
    EXPECT_CALL(fakes.gameEdit, ReplaceMap(StrEq("Mine"))).WillOnce(Return(true));
    ClickOn("ReplaceWindowReplaceYes");
    EXPECT_FALSE(Shown("ReplaceWindow"));

    EXPECT_CALL(fakes.gameEdit, ListCustomMaps(StrEq("OpenMapList"))).WillOnce([this](const char*) {
        auto* list = Find<uiList>("OpenMapList");
        list->InsertColumn("Name", 240);
        list->InsertItem(0, "Mine", 0);
    });
    Lua("ShowOpenMaps()");
    ASSERT_TRUE(Shown("OpenMapWindow"));
    Find<uiList>("OpenMapList")->SetCurSel(0);
    EXPECT_CALL(fakes.gameEdit, OpenMap(StrEq("Mine"))).WillOnce(Return(true));
    ClickOn("OpenMapWindowOpenChosen");
    EXPECT_FALSE(Shown("OpenMapWindow"));

    Lua("Edit:Hide() Start:Show()");
    EXPECT_CALL(fakes.game, CheckPastedCode())
        .WillOnce(Return("This code is damaged (a letter is missing or changed). Copy it again, whole."));
    ClickOn("StartPanelPasteCode");
    ASSERT_TRUE(Shown("PasteWindow"));
    EXPECT_STREQ(Find<Text>("PasteMessage")->GetText(),
                 "This code is damaged (a letter is missing or changed). Copy it again, whole.");
    EXPECT_FALSE(Shown("PasteName"));
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("PasteWindow"));
    // A good code: the name is typed at once (no click on the box) and Enter adds the mission; a name refused
    // stays in the box to be corrected.
    EXPECT_CALL(fakes.game, CheckPastedCode()).WillOnce(Return(""));
    ClickOn("StartPanelPasteCode");
    ASSERT_TRUE(Shown("PasteName"));
    for (char c : std::string("Mine"))
        EXPECT_TRUE(Char(c));
    EXPECT_CALL(fakes.game, AddPastedMission(StrEq("Mine")))
        .WillOnce(Return("There is a mission called \"Mine\" already."))
        .WillOnce(Return(""));
    EXPECT_TRUE(Key(KEY_ENTER, true));
    EXPECT_TRUE(Shown("PasteWindow"));
    EXPECT_STREQ(Find<Text>("PasteMessage")->GetText(), "There is a mission called \"Mine\" already.");
    EXPECT_STREQ(Find<EditBox>("PasteName")->GetText(), "Mine");
    EXPECT_TRUE(Key(KEY_ENTER, true));
    EXPECT_FALSE(Shown("PasteWindow"));

    auto* missions = Find<uiList>("MapListList");
    missions->InsertColumn("Level", 40);
    missions->InsertColumn("Name", 100);
    missions->InsertColumn("Type", 60);
    for (const char* cell : {"1", "A", "Official"})
        missions->InsertItem(0, cell, 0);
    for (const char* cell : {"2", "Mine", "Custom"})
        missions->InsertItem(1, cell, 0);
    missions->SetCurSel(0);
    ClickOn("StartPanelDelete");
    EXPECT_TRUE(Shown("DeleteWindow"));
    EXPECT_FALSE(Shown("DeleteYes")) << "an official mission offered for deleting";
    Lua("DeleteWindow:Hide()");
    missions->SetCurSel(1);
    ClickOn("StartPanelDelete");
    EXPECT_TRUE(Shown("DeleteYes"));
    EXPECT_CALL(fakes.game, DeleteCustomMission(1)).WillOnce(Return(true));
    ClickOn("DeleteYes");
    EXPECT_FALSE(Shown("DeleteWindow"));

    Lua("Start:Hide() Controls:Show()");
    Find<uiList>("ControlsList")->InsertColumn("Action", 200);
    Find<uiList>("ControlsList")->InsertItem(0, "Hint", 0);
    Find<uiList>("ControlsList")->SetCurSel(0);
    EXPECT_CALL(fakes.game, CaptureKey(0)).WillOnce(Return(true));
    ClickOn("ControlsChange");
    EXPECT_CALL(fakes.game, CaptureKey(-1)).WillOnce(Return(true)).WillOnce(Return(false));
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_TRUE(Shown("Controls")) << "Escape while waiting for a key closed the page";
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("Controls"));
}

// "Save as animation" asks for the size first, from the Win window (the mission just played) and from both
// mission lists (their row, in their mode); Escape closes the question, and Escape or Cancel on the progress
// window stops the export.
TEST_F(ShippedInterfaceTest, SaveAsAnimationAsksTheSizeThenSavesTheRightRun) {
    using testing::Return;
    using testing::StrEq;
    Lua("Game:Show() Win:Show()");
    ClickOn("WinAnimation");
    ASSERT_TRUE(Shown("AnimationAsk"));
    // The question lies over neither the Win window's buttons nor the top bar.
    const UIRect ask = Find("AnimationAsk")->GetRect();
    const auto overlaps = [&ask](const UIRect& r) {
        return r.left < ask.right && ask.left < r.right && r.top < ask.bottom && ask.top < r.bottom;
    };
    for (const char* button : {"WinNext", "WinAgain", "WinMissions", "WinAnimation", "Game"})
        EXPECT_FALSE(overlaps(Find(button)->GetRect())) << "the question covers " << button;
    // And it lies on the screen, in the middle of it (a window anchored only by its top went off its left edge).
    float width = 0, height = 0;
    renderer.GetVirtualSize(width, height);
    EXPECT_GE(ask.left, 0);
    EXPECT_GE(ask.top, 0);
    EXPECT_LE(ask.right, width);
    EXPECT_LE(ask.bottom, height);
    EXPECT_NEAR((ask.left + ask.right) / 2, width / 2, 1);
    Lua("Game:Hide()");
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("AnimationAsk"));
    EXPECT_TRUE(Shown("Win"));
    ClickOn("WinAnimation");
    EXPECT_CALL(fakes.game, SaveAnimation(-1, 640)).WillOnce(Return(true));
    ClickOn("AnimationAskLarge");
    EXPECT_FALSE(Shown("AnimationAsk"));

    Lua("Win:Hide() Survival:Show()");
    auto* list = Find<uiList>("SurMapList");
    list->InsertColumn("Name", 100);
    list->InsertItem(0, "A", 0);
    list->InsertItem(1, "B", 0);
    list->SetCurSel(1);
    ClickOn("SurvivalPanelAnimation");
    ASSERT_TRUE(Shown("AnimationAsk"));
    EXPECT_CALL(fakes.game, SetMode(2));
    EXPECT_CALL(fakes.game, SaveAnimation(1, 480)).WillOnce(Return(true));
    ClickOn("AnimationAskSmall");

    Lua("AnimationWindow:Show()");
    EXPECT_CALL(fakes.game, CancelAnimation()).WillOnce(Return(true)).WillOnce(Return(false));
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_FALSE(Shown("AnimationWindow"));
    Lua("AnimationWindow:Show()");
    ClickOn("AnimationOk");
    EXPECT_FALSE(Shown("AnimationWindow"));
}

TEST_F(ShippedInterfaceTest, NoTooltipIsLeftOverWhenTheMenuComesBack) {
    Lua("Menu:Show()");
    const UIRect play = Find("MenuPlay")->GetRect();
    MoveTo(Mid(play.left, play.right), Mid(play.top, play.bottom));
    EXPECT_TRUE(Shown("MenuPlayTip"));
    Click(Mid(play.left, play.right), Mid(play.top, play.bottom));
    Lua("Menu:Hide() Start:Show()"); // what the game does for "Play"
    MoveTo(5, 5);
    ClickOn("StartPanelBack");
    Lua("Start:Hide() Menu:Show()");
    MoveTo(600, 400); // an empty part of the menu
    EXPECT_FALSE(Shown("MenuPlayTip"));
}

TEST_F(ShippedInterfaceTest, HelpCardsWrapTheirLinesInsideThePanelAt800x600) {
    for (const char* card : {"Armor", "Car", "Carbody", "Crucible", "Help", "Misc", "Motor", "Redcar", "SurHelp"}) {
        Lua(std::string(card) + ":Show()");
        const UIRect panel = Find(card)->GetRect();
        const UIRect ok = Find((std::string(card) + "Ok").c_str())->GetRect();
        float bottom = 0;
        for (const char* line : {"Line1", "Line2"}) {
            auto* text = Find<uiText>((std::string(card) + line).c_str());
            ASSERT_NE(text, nullptr) << card << line;
            const UIRect r = text->GetRect();
            float w = 0, h = 0, y = r.top;
            for (const std::string& l : text->Lines()) {
                renderer.MeasureText(l.c_str(), -1, w, h, text->GetFont());
                EXPECT_LE(r.left + w, panel.right - 8) << card << line << ": \"" << l << "\" runs past the panel";
                y += h;
            }
            bottom = std::max(bottom, y);
        }
        EXPECT_LE(bottom, ok.top) << card << ": the text runs into the OK button";
        Lua(std::string(card) + ":Hide()");
    }
}

// Texts the game fills in stay inside their panels at 800 x 600: a long custom mission's name on the top bar
// ends in "..." (the whole name is still the text), and the Lose window's reasons wrap above its buttons.
TEST_F(ShippedInterfaceTest, LongNamesAndReasonsStayInsideTheirPanels) {
    auto* name = Find<uiText>("MapInfoText");
    ASSERT_NE(name, nullptr);
    const std::string longName = "The Longest Factory Anybody Ever Drew";
    for (const std::string& given : {std::string("01 First Turn"), longName}) {
        name->SetText(given.c_str());
        ASSERT_EQ(name->Lines().size(), 1u);
        const std::string shown = name->Lines()[0];
        float w = 0, h = 0;
        renderer.MeasureText(shown.c_str(), -1, w, h, name->GetFont());
        EXPECT_LE(name->GetRect().left + w, name->GetRect().right) << shown;
        EXPECT_EQ(shown == given, given != longName) << shown;
        if (given == longName) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        }
        EXPECT_EQ(name->GetText(), given);
    }
    Lua("Lose:Show()");
    auto* reason = Find<uiText>("LoseText");
    ASSERT_NE(reason, nullptr);
    reason->SetText("12 red cars short (3 of 15). 14 crucibles lost at the assembly; 9 car bodies destroyed at the colour "
                    "machine; 7 misc crates lost at the exit; 5 more elsewhere.");
    const UIRect panel = Find("Lose")->GetRect(), again = Find("LoseAgain")->GetRect();
    float w = 0, h = 0, y = reason->GetRect().top;
    for (const std::string& l : reason->Lines()) {
        renderer.MeasureText(l.c_str(), -1, w, h, reason->GetFont());
        EXPECT_LE(reason->GetRect().left + w, panel.right - 8) << l;
        y += h;
    }
    EXPECT_LE(y, again.top) << "the reasons run into Try again";
}

// The editor's line under Copy code says why a test run or a copy was refused: the longest of those reasons
// wrap inside the panel, clear of the Back button below.
TEST_F(ShippedInterfaceTest, TheEditorsReasonsWrapInsideItsPanel) {
    Lua("Edit:Show()");
    auto* message = Find<uiText>("EditMessage");
    ASSERT_NE(message, nullptr);
    const UIRect panel = Find("Edit")->GetRect(), back = Find("EditBack")->GetRect();
    for (const char* reason : {"Not copied: the colour machine needs a way in and a way out (row 32, column 32, marked)",
                               "No test run: a path turns without a turn point (row 32, column 32, marked)",
                               "No test run: the map needs a start", "Code copied (1234 letters)"}) {
        message->SetText(reason);
        float w = 0, h = 0, y = message->GetRect().top;
        std::string shown;
        for (const std::string& l : message->Lines()) {
            renderer.MeasureText(l.c_str(), -1, w, h, message->GetFont());
            EXPECT_LE(message->GetRect().left + w, panel.right - 8) << "\"" << l << "\" runs past the panel";
            y += h;
            shown += (shown.empty() ? "" : " ") + l;
        }
        EXPECT_LE(y, back.top) << reason << ": runs into Back";
        EXPECT_EQ(shown, reason) << "nothing cut off";
    }
    Lua("Edit:Hide()");
}

// The animation window's messages stay inside it and above its buttons: a saved file's long path (its folders
// one word, broken after a '/') and a folder that cannot take the file.
TEST_F(ShippedInterfaceTest, TheAnimationWindowsMessagesStayInsideIt) {
    Lua("AnimationWindow:Show()");
    auto* text = Find<uiText>("AnimationText");
    ASSERT_NE(text, nullptr);
    const UIRect panel = Find("AnimationWindow")->GetRect(), ok = Find("AnimationOk")->GetRect(),
                 bar = Find("AnimationProgress")->GetRect();
    for (const std::string& message :
         {std::string("/home/annabelle-marchetti/Pictures/Screenshots-of-the-factory/Tarnholt 17 Night Shift 03m41s (2).gif"),
          std::string("Can't save the animation in /home/annabelle-marchetti/Pictures/Shared/Tarnholt animations (Not a "
                      "directory)")}) {
        text->SetText(message.c_str());
        float w = 0, h = 0, y = text->GetRect().top;
        std::string joined;
        for (const std::string& l : text->Lines()) {
            renderer.MeasureText(l.c_str(), -1, w, h, text->GetFont());
            EXPECT_LE(text->GetRect().left + w, panel.right - 8) << "\"" << l << "\" runs past the window";
            y += h;
            joined += l;
        }
        EXPECT_LE(y, std::min(ok.top, bar.top)) << message << ": the text runs into the OK button's row";
        EXPECT_GE(text->Lines().size(), 2u) << message;
        // Nothing is lost in the breaking but the blanks the lines were broken at.
        std::string letters = message;
        std::erase(letters, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, letters);
    }
    Lua("AnimationWindow:Hide()");
}

// The top bar's speed buttons are one group with the chosen one marked under it, and no second readout.
TEST_F(ShippedInterfaceTest, TheChosenSpeedIsMarkedUnderItsButton) {
    Lua("Game:Show()");
    EXPECT_EQ(Find("GameSpeedText"), nullptr);
    const std::pair<int, const char*> speeds[] = {{0, "GameSpeedHold"}, {1, "GameSpeed1"}, {2, "GameSpeed2"}, {4, "GameSpeed4"}};
    for (const auto& [speed, button] : speeds) {
        Lua("ShowGameSpeed(" + std::to_string(speed) + ")");
        for (const auto& [other, name] : speeds) {
            const std::string mark = "GameSpeedMark" + std::to_string(other);
            ASSERT_NE(Find(mark.c_str()), nullptr) << mark;
            EXPECT_EQ(Shown(mark.c_str()), other == speed) << mark << " at speed " << speed;
            const UIRect m = Find(mark.c_str())->GetRect(), b = Find(name)->GetRect();
            EXPECT_TRUE(m.left >= b.left && m.right <= b.right && m.top >= b.bottom - 1 && m.top <= b.bottom + 2) << mark;
        }
    }
}

// The editor's panel marks the tool in hand under its button, and nothing when the hand is empty.
TEST_F(ShippedInterfaceTest, TheToolInHandIsMarkedUnderItsButton) {
    Lua("Edit:Show()");
    const std::pair<const char*, const char*> tools[] = {
        {"Path", "EditPath"},   {"TurnPoint", "EditTurnPoint"}, {"Start", "EditStart"},
        {"End", "EditEnd"},     {"Engine", "EditEngine"},       {"Body", "EditBody"},
        {"Color", "EditColor"}, {"Assembly", "EditAssembly"},   {"Delete", "EditRemove"}};
    for (const char* chosen : {"Engine", "Delete", ""}) {
        Lua(std::string("ShowEditTool(\"") + chosen + "\")");
        for (const auto& [tool, button] : tools) {
            const std::string mark = std::string("EditToolMark") + tool;
            ASSERT_NE(Find(mark.c_str()), nullptr) << mark;
            ASSERT_NE(Find(button), nullptr) << button;
            EXPECT_EQ(Shown(mark.c_str()), std::string(tool) == chosen) << mark << " with " << chosen;
            const UIRect m = Find(mark.c_str())->GetRect(), b = Find(button)->GetRect();
            EXPECT_TRUE(m.left >= b.left && m.right <= b.right && m.top >= b.bottom && m.top <= b.bottom + 3) << mark;
        }
    }
}

// Nothing behind a window reads through it: every window, list, box, field and tooltip of the shipped layouts
// is drawn on a texture whose every pixel is opaque. The menu and the mission lists stand on the backdrop, a
// veil over the live factory by design, and the minimap's frame is see-through around its map.
TEST_F(ShippedInterfaceTest, WindowsListsAndTooltipsAreOpaque) {
    const std::regex element("<(Window|List|ComboBox|EditBox|ToolTip|Slider) [^>]*texture=\"\\.\\\\UIFiles\\\\([^\"]+)\"");
    std::set<std::string> checked;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/UIFiles")) {
        if (e.path().extension() != ".xml") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string layout{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator m(layout.begin(), layout.end(), element), end; m != end; ++m) {
            const std::string texture = (*m)[2];
            if (texture == "Backdrop.tga" || !checked.insert(texture).second) continue;
            std::ifstream file(std::string(GAME_DIR) + "/UIFiles/" + texture, std::ios::binary);
            const std::string tga{std::istreambuf_iterator<char>(file), {}};
            // The game's textures are uncompressed 32-bit TGAs: an 18-byte header, then BGRA pixels.
            ASSERT_GT(tga.size(), 18u) << texture;
            ASSERT_EQ(static_cast<uint8_t>(tga[16]), 32) << texture;
            int seeThrough = 0;
            for (size_t a = 18 + 3; a < tga.size(); a += 4)
                seeThrough += static_cast<uint8_t>(tga[a]) != 255;
            EXPECT_EQ(seeThrough, 0) << texture << " (in " << e.path().filename().string() << ")";
        }
    }
    EXPECT_GE(checked.size(), 6u); // Panel, Tip, List, ComboBox, Edit, SliderTrack
}

// A tooltip is a small panel of the one palette: its picture has the panels' dark slate inside and their
// border at the edge (it was a light cream box outside the palette), and its label reads on it.
TEST_F(ShippedInterfaceTest, TooltipsWearThePanelsColours) {
    // The pixel at (x, y) of a game texture as 0xRRGGBBAA (an 18-byte header, then BGRA rows).
    const auto pixel = [](const std::string& texture, float fx, float fy) -> uint32_t {
        std::ifstream file(std::string(GAME_DIR) + "/UIFiles/" + texture, std::ios::binary);
        const std::string tga{std::istreambuf_iterator<char>(file), {}};
        if (tga.size() < 18) return 0;
        const int w = static_cast<uint8_t>(tga[12]) | static_cast<uint8_t>(tga[13]) << 8;
        const int h = static_cast<uint8_t>(tga[14]) | static_cast<uint8_t>(tga[15]) << 8;
        const size_t at = 18 + 4 * (static_cast<size_t>(fy * static_cast<float>(h - 1)) * static_cast<size_t>(w) +
                                    static_cast<size_t>(fx * static_cast<float>(w - 1)));
        if (at + 4 > tga.size()) return 0;
        const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(tga[at + i])); };
        return b(2) << 24 | b(1) << 16 | b(0) << 8 | b(3);
    };
    // Relative luminance of a colour given as channels in 0..1.
    const auto luminance = [](float r, float g, float b) {
        const auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
    };
    const uint32_t slate = pixel("Panel.tga", 0.5f, 0.5f), border = pixel("Panel.tga", 0, 0);
    ASSERT_EQ(slate, 0x1E2530FFu);
    const float slateLuminance = luminance(0x1E / 255.0f, 0x25 / 255.0f, 0x30 / 255.0f);
    const std::regex tip("<ToolTip [^>]*texture=\"\\.\\\\UIFiles\\\\([^\"]+)\" text=\"([^\"]*)\">"
                         "(<Color r=\"([0-9.]+)\" g=\"([0-9.]+)\" b=\"([0-9.]+)\")?");
    int tips = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/UIFiles")) {
        if (e.path().extension() != ".xml") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string layout{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator m(layout.begin(), layout.end(), tip), end; m != end; ++m, ++tips) {
            const std::string where = e.path().filename().string() + ": \"" + (*m)[2].str() + "\"";
            const std::string texture = (*m)[1];
            EXPECT_EQ(pixel(texture, 0.5f, 0.5f), slate) << where;
            EXPECT_EQ(pixel(texture, 0, 0), border) << where;
            ASSERT_TRUE((*m)[3].matched) << where << " names no text colour";
            const float text = luminance(std::stof((*m)[4]), std::stof((*m)[5]), std::stof((*m)[6]));
            EXPECT_GE((text + 0.05f) / (slateLuminance + 0.05f), 7.0f) << where << ": its text does not read on the panel";
        }
    }
    EXPECT_GE(tips, 20);
}

} // namespace
} // namespace th
