// The UI manager with real Lua and real Xerces-C: layouts into widget trees, anchors and relative sizes,
// names and Lua objects, malformed files, input routing, focus, hover and the windows' scripts.
#include "UiFixture.h"

#include "ui/DisplayWidgets.h"
#include "ui/InputWidgets.h"
#include "ui/ListWidgets.h"
#include "ui/uiWindow.h"

namespace th {
namespace {

void ExpectRect(UI* widget, UIRect expected) {
    ASSERT_NE(widget, nullptr);
    const UIRect& r = widget->GetRect();
    EXPECT_FLOAT_EQ(r.left, expected.left) << widget->GetName();
    EXPECT_FLOAT_EQ(r.top, expected.top) << widget->GetName();
    EXPECT_FLOAT_EQ(r.right, expected.right) << widget->GetName();
    EXPECT_FLOAT_EQ(r.bottom, expected.bottom) << widget->GetName();
}

using UIManagerTest = UiFixture;

TEST_F(UIManagerTest, ALayoutBuildsTheWidgetTreeWithNamesLuaObjectsAndPlacement) {
    UI* last = LoadAll();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "Menu");
    EXPECT_TRUE(script.GetBoolean("scriptElementRan"));

    // Kinds and names: "$" takes the parent's name, the nested window's for its own children.
    const std::pair<const char*, const char*> kinds[] = {{"Options", "Window"},
                                                         {"OptionsTitle", "Text"},
                                                         {"OptionsOk", "Button"},
                                                         {"OptionsOkText", "Text"},
                                                         {"OptionsOkTip", "ToolTip"},
                                                         {"OptionsShadows", "CheckButton"},
                                                         {"OptionsShadowsText", "Text"},
                                                         {"OptionsName", "EditBox"},
                                                         {"OptionsNameText", "Text"},
                                                         {"OptionsLoad", "Progress"},
                                                         {"OptionsLoadText", "Text"},
                                                         {"OptionsVolume", "Slider"},
                                                         {"OptionsRes", "ComboBox"},
                                                         {"OptionsResTip", "ToolTip"},
                                                         {"OptionsMaps", "List"},
                                                         {"OptionsMap", "Minimap"},
                                                         {"OptionsInner", "Window"},
                                                         {"OptionsInnerIcon", "Picture"},
                                                         {"OptionsInnerIconTip", "ToolTip"},
                                                         {"OptionsInnerLabel", "Text"},
                                                         {"MenuStart", "Button"}};
    for (const auto& [name, type] : kinds) {
        UI* w = ui.FindUI(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_STREQ(w->GetType(), type) << name;
    }
    // Lua objects for the widget elements, none for companions, tooltips and the minimap.
    for (const char* name : {"Options", "OptionsTitle", "OptionsOk", "OptionsShadows", "OptionsName", "OptionsLoad",
                             "OptionsVolume", "OptionsRes", "OptionsMaps", "OptionsInner", "OptionsInnerIcon", "Menu"}) {
        ASSERT_EQ(script.DoString((std::string("assert(") + name + ".name == '" + name + "')").c_str()), 0) << name;
    }
    for (const char* name : {"OptionsOkText", "OptionsOkTip", "OptionsMap"})
        EXPECT_NE(script.DoString((std::string("assert(") + name + ")").c_str()), 0) << name;

    // Placement on the 640 x 480 screen.
    ExpectRect(Find("Options"), {120, 90, 520, 390});         // centred 400 x 300
    ExpectRect(Find("OptionsOk"), {430, 360, 510, 380});      // bottom right, offset inwards
    ExpectRect(Find("OptionsShadows"), {130, 120, 142, 132}); // the box is 12 x 12 at the top left
    EXPECT_FLOAT_EQ(Find("OptionsShadowsText")->GetRect().left, 145);
    ExpectRect(Find("OptionsName"), {130, 140, 290, 154});
    ExpectRect(Find("OptionsLoad"), {130, 150, 330, 165}); // relative size and offset, against the parent
    ExpectRect(Find("OptionsVolume"), {130, 260, 236, 272});
    ExpectRect(Find("OptionsRes"), {130, 280, 250, 292}); // relative to the slider
    ExpectRect(Find("OptionsMaps"), {350, 120, 510, 240});
    ExpectRect(Find("OptionsMap"), {130, 284, 226, 380});
    ExpectRect(Find("OptionsInner"), {410, 290, 510, 350});
    ExpectRect(Find("OptionsInnerIcon"), {410, 290, 426, 306});
    // A centred text is centred on its measured size; a button's caption in the button.
    const UIRect title = Find("OptionsTitle")->GetRect();
    EXPECT_NEAR((title.left + title.right) / 2, 320, 0.01);
    EXPECT_LT(title.right - title.left, 200);
    const UIRect caption = Find("OptionsOkText")->GetRect();
    EXPECT_NEAR((caption.left + caption.right) / 2, 470, 0.01);
    // The tooltip is pinned to the right edge above the fixed line.
    EXPECT_FLOAT_EQ(Find("OptionsOkTip")->GetRect().bottom, 363);
    EXPECT_FLOAT_EQ(Find("OptionsOkTip")->GetRect().right, 639);
    // The minimap's target: 80 units of 640 at 800 pixels are 100 pixels, so 128.
    EXPECT_EQ(Find<uiMinimap>("OptionsMap")->GetTargetWidth(), 128);
    EXPECT_EQ(Find<uiList>("OptionsMaps")->GetVisibleRowCount(), 9);
}

TEST_F(UIManagerTest, TheLayoutPassPlacesAnchoredWidgetsForANewScreenSize) {
    ASSERT_NE(LoadAll(), nullptr);
    ui.UpdateLayout();
    ExpectRect(Find("Options"), {120, 90, 520, 390});
    ExpectRect(Find("OptionsRes"), {130, 280, 250, 292});
    ExpectRect(Find("OptionsLoad"), {130, 150, 330, 165});
    // A wider screen: the centred window moves, everything anchored to it follows.
    renderer.GetVideoSettings()->resolution = 4;
    ASSERT_TRUE(renderer.Init());
    renderer.ResetDevice();
    float vw = 0, vh = 0;
    renderer.GetVirtualSize(vw, vh);
    ASSERT_NE(vw, 640) << "the test needs a resolution of another aspect";
    const float left = (vw - 400) / 2;
    ExpectRect(Find("Options"), {left, 90, left + 400, 390});
    ExpectRect(Find("OptionsOk"), {left + 310, 360, left + 390, 380});
    ExpectRect(Find("OptionsRes"), {left + 10, 280, left + 130, 292});
}

struct BrokenLayout {
    const char* name;
    const char* text;
    const char* reason; // part of the logged warning
    int line;           // the line named in the warning, 0 when none is expected
};

class BrokenLayoutTest : public UiFixture, public testing::WithParamInterface<BrokenLayout> {};

TEST_P(BrokenLayoutTest, IsRefusedWithItsFileLineAndReasonAndTheOtherWindowsStay) {
    const BrokenLayout& c = GetParam();
    const std::string good =
        R"(<Window name="Good" texture="NULL"><Rect><Size><AbsDimension x="10" y="10"/></Size></Rect></Window>)";
    const std::string text = std::string("<Ui>\n") + good + "\n" + c.text + "\n" + good + "\n</Ui>\n";
    EXPECT_EQ(Load("Broken.xml", text), nullptr);
    ASSERT_FALSE(warnings.empty());
    const std::string& w = warnings.back();
    EXPECT_NE(w.find(".\\UIFiles\\Broken.xml"), std::string::npos) << w;
    EXPECT_NE(w.find(c.reason), std::string::npos) << w;
    if (c.line) {
        EXPECT_NE(w.find("line " + std::to_string(c.line)), std::string::npos) << w;
    }
    // Nothing of the failed window is left; a malformed file loads nothing at all.
    EXPECT_EQ(ui.FindUI("Bad"), nullptr);
    EXPECT_EQ(ui.FindUI("BadChild"), nullptr);
    // A malformed file loads nothing; a Script element without a file ends the walk; a broken window is
    // skipped and the windows around it load.
    const std::string name = c.name;
    EXPECT_EQ(ui.GetWindowCount(), name == "not well-formed" ? 0u : name == "script without file" ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLayoutTest,
    testing::Values(BrokenLayout{"not well-formed", "<Window name=\"Bad\" texture=\"NULL\"><Rect></Window>", "", 3},
                    BrokenLayout{"no rect", "<Window name=\"Bad\" texture=\"NULL\"></Window>", "has no Rect", 3},
                    BrokenLayout{"widget before rect",
                                 "<Window name=\"Bad\" texture=\"NULL\"><Text name=\"$Child\" text=\"x\"/><Rect/></Window>",
                                 "comes before the Rect", 3},
                    BrokenLayout{"no texture", "<Window name=\"Bad\"><Rect/></Window>", "needs a \"texture\"", 3},
                    BrokenLayout{"missing background", "<Window name=\"Bad\" texture=\".\\Gone\\Nowhere.tga\"><Rect/></Window>",
                                 "does not load", 3},
                    BrokenLayout{"script without file", "<Script/>", "needs a \"file\"", 3},
                    BrokenLayout{"dollar at top level", "<Window name=\"$Bad\" texture=\"NULL\"><Rect/></Window>",
                                 "without \"$\"", 3}),
    [](const testing::TestParamInfo<BrokenLayout>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

TEST_F(UIManagerTest, AWidgetThatCannotBeBuiltIsLeftOutAndItsSiblingsStay) {
    UI* window = Load("Partial.xml", R"(<Ui><Window name="W" texture="NULL"><Rect/>
        <Button name="$NoTextures" text="x"><Rect/></Button>
        <Picture name="$Missing" texture=".\Gone\Nowhere.tga"><Rect/></Picture>
        <Text name="$Fine" text="still here"><Rect/></Text>
        <Window name="$Nested"><Rect/></Window>
      </Window></Ui>)");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Find("WNoTextures"), nullptr);
    EXPECT_EQ(Find("WMissing"), nullptr);
    EXPECT_EQ(Find("WNested"), nullptr);
    EXPECT_NE(Find("WFine"), nullptr);
    EXPECT_NE(script.DoString("assert(WMissing)"), 0);
    EXPECT_EQ(script.DoString("assert(WFine)"), 0);
}

TEST_F(UIManagerTest, OutsideEntitiesAreNeverFetched) {
    dir.Write("secret.txt", "do not read");
    UI* window = Load("Entity.xml", R"(<?xml version="1.0"?>
<!DOCTYPE Ui [ <!ENTITY leak SYSTEM "secret.txt"> ]>
<Ui><Window name="W" texture="NULL"><Rect/><Text name="$T" text="&leak;"><Rect/></Text></Window></Ui>)");
    if (window) {
        ASSERT_NE(Find<Text>("WT"), nullptr);
        EXPECT_EQ(std::string(Find<Text>("WT")->GetText()).find("do not read"), std::string::npos);
    }
}

TEST_F(UIManagerTest, LayoutsWithADoctypeOrDeepNestingAreRefused) {
    // A thousand references to a large internal entity would grow into gigabytes; the DOCTYPE that declares
    // it is refused before any of it is expanded.
    const std::string big(100000, 'x');
    std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE Ui [ <!ENTITY e \"" + big +
                       "\"> ]>\n"
                       "<Ui><Window name=\"W\" texture=\"NULL\"><Rect/><Text name=\"$T\" text=\"";
    for (int i = 0; i < 1000; ++i)
        bomb += "&e;";
    bomb += "\"><Rect/></Text></Window></Ui>";
    std::string deep = "<Ui>";
    for (int i = 0; i < 20000; ++i)
        deep += "<Window name=\"N" + std::to_string(i) + "\" texture=\"NULL\"><Rect/>";
    for (int i = 0; i < 20000; ++i)
        deep += "</Window>";
    deep += "</Ui>";
    std::string fine = "<Ui>";
    for (int i = 0; i < 30; ++i)
        fine += "<Window name=\"F" + std::to_string(i) + "\" texture=\"NULL\"><Rect/>";
    for (int i = 0; i < 30; ++i)
        fine += "</Window>";
    fine += "</Ui>";
    const struct {
        const char* file;
        const std::string& text;
        const char* reason;
    } cases[] = {{"Bomb.xml", bomb, "a layout may not have a DOCTYPE"}, {"Deep.xml", deep, "elements nest deeper than 64"}};
    for (const auto& c : cases) {
        warnings.clear();
        EXPECT_EQ(Load(c.file, c.text), nullptr) << c.file;
        ASSERT_FALSE(warnings.empty()) << c.file;
        EXPECT_NE(warnings.back().find(c.reason), std::string::npos) << warnings.back();
    }
    EXPECT_NE(Load("Fine.xml", fine), nullptr); // nesting within the bound still loads
    EXPECT_NE(ui.FindUI("F29"), nullptr);
}

TEST_F(UIManagerTest, FindUISearchesEveryWindowButNeverFindsTheDesktop) {
    Load("Desktop.xml",
         R"(<Ui><Window name="A" texture="NULL"><Rect/><Text name="Desktop" text="x"><Rect/></Text></Window></Ui>)");
    EXPECT_EQ(ui.FindUI("Desktop"), nullptr);
    EXPECT_EQ(ui.FindUI(nullptr), nullptr);
    EXPECT_EQ(ui.FindUI("Nobody"), nullptr);
    EXPECT_NE(ui.FindUI("A"), nullptr);
}

// A top bar with a button, a readout hanging below it and a sign of its own that it shows later, and a
// full-screen sign of texts only: neither sign ever takes the mouse.
constexpr const char* kSigns = R"(<Ui>
  <Window name="Bar" texture="NULL"><Rect><Size><AbsDimension x="640" y="32"/></Size><Anchors><Anchor point="TOPLEFT"/></Anchors></Rect>
    <Button name="BarGo" normal=".\UIFiles\Button.tga" down=".\UIFiles\Button.tga" highlight=".\UIFiles\Button.tga" text="Go"><Rect><Size><AbsDimension x="40" y="24"/></Size><Anchors><Anchor point="TOPLEFT"><Offset><AbsDimension x="300" y="4"/></Offset></Anchor></Anchors></Rect><OnClick>Log("go")</OnClick></Button>
    <Text name="BarReadout" text="+10"><Rect><Size><AbsDimension x="60" y="16"/></Size><Anchors><Anchor point="TOPLEFT"><Offset><AbsDimension x="300" y="36"/></Offset></Anchor></Anchors></Rect></Text>
    <Window name="BarSign" texture=".\UIFiles\Panel.tga"><Rect><Size><AbsDimension x="112" y="40"/></Size><Anchors><Anchor point="TOPLEFT"><Offset><AbsDimension x="290" y="0"/></Offset></Anchor></Anchors></Rect>
      <Text name="BarSignText" text="2 parts lost"><Rect><Size><AbsDimension x="100" y="14"/></Size><Anchors><Anchor point="TOPLEFT"/></Anchors></Rect></Text>
    </Window>
  </Window>
  <Window name="Page" texture="NULL"><OnESC>Page:Hide()</OnESC><Rect><Size><RelDimension x="1" y="1"/></Size><Anchors><Anchor point="TOPLEFT"/></Anchors></Rect>
    <Button name="PageBack" normal=".\UIFiles\Button.tga" down=".\UIFiles\Button.tga" highlight=".\UIFiles\Button.tga" text="Back"><Rect><Size><AbsDimension x="80" y="24"/></Size><Anchors><Anchor point="BOTTOMLEFT"><Offset><AbsDimension x="8" y="-8"/></Offset></Anchor></Anchors></Rect><OnClick>Log("back")</OnClick></Button>
  </Window>
  <Window name="Question" texture="NULL"><OnESC>Question:Hide()</OnESC><Rect><Size><AbsDimension x="200" y="100"/></Size><Anchors><Anchor point="CENTER"/></Anchors></Rect>
    <Button name="QuestionYes" normal=".\UIFiles\Button.tga" down=".\UIFiles\Button.tga" highlight=".\UIFiles\Button.tga" text="Yes"><Rect><Size><AbsDimension x="80" y="24"/></Size><Anchors><Anchor point="CENTER"/></Anchors></Rect><OnClick>Log("yes")</OnClick></Button>
  </Window>
  <Window name="Veil" texture=".\UIFiles\Panel.tga"><Rect><Size><RelDimension x="1" y="1"/></Size><Anchors><Anchor point="TOPLEFT"/></Anchors></Rect>
    <Text name="VeilText" text="Watching"><Rect><Size><AbsDimension x="100" y="14"/></Size><Anchors><Anchor point="CENTER"/></Anchors></Rect></Text>
  </Window>
</Ui>)";

TEST_F(UIManagerTest, WhatTakesInputIsTheWidgetsThatAnswerTheMouse) {
    ASSERT_NE(LoadAll(), nullptr);
    ASSERT_NE(Load("Signs.xml", kSigns), nullptr);
    Find("Options")->SetVisible(true);
    Find("Bar")->SetVisible(true);
    Find("Veil")->SetVisible(true);
    const std::pair<const char*, bool> kinds[] = {{"OptionsOk", true},
                                                  {"OptionsShadows", true},
                                                  {"OptionsName", true},
                                                  {"OptionsVolume", true},
                                                  {"OptionsRes", true},
                                                  {"OptionsMaps", true},
                                                  {"OptionsMap", true},
                                                  {"OptionsTitle", false},
                                                  {"OptionsLoad", false},
                                                  {"OptionsInnerIcon", true}, // a picture with a tooltip
                                                  {"OptionsInnerLabel", false},
                                                  {"OptionsInner", true},
                                                  {"Options", true},
                                                  {"BarSign", false},
                                                  {"Bar", true},
                                                  {"Veil", false}};
    for (const auto& [name, takes] : kinds) {
        ASSERT_NE(Find(name), nullptr) << name;
        EXPECT_EQ(Find(name)->TakesInput(), takes) << name;
    }
    // A window takes input through its visible children only.
    Find("OptionsInnerIcon")->SetVisible(false);
    EXPECT_FALSE(Find("OptionsInner")->TakesInput());
    Find("BarGo")->SetVisible(false);
    EXPECT_FALSE(Find("Bar")->TakesInput());
}

// The click goes to the topmost window under the cursor that takes input: a window shown later covers the
// ones below only where it lies, and a sign shown last covers nothing.
TEST_F(UIManagerTest, ClicksReachTheTopmostWindowUnderTheCursorThatTakesInput) {
    ASSERT_NE(LoadAll(), nullptr);
    ASSERT_NE(Load("Signs.xml", kSigns), nullptr);
    Find("Menu")->SetVisible(true);
    Find("Options")->SetVisible(true);
    ClearLog();
    // The options window, shown last, is not under the menu's button: the button takes the click.
    EXPECT_TRUE(Click(50, 20));
    EXPECT_EQ(Log(), "start;");
    // Where both lie, the one shown last is on top, its panel included.
    EXPECT_TRUE(Click(150, 95));
    EXPECT_EQ(ui.GetHover(), Find("Options"));
    EXPECT_TRUE(Click(470, 370));
    EXPECT_EQ(Log(), "start;ok;");
    EXPECT_EQ(ui.GetFocus(), Find("OptionsOk"));
    // A hidden button is not there: its window's panel answers in its place.
    Find("OptionsOk")->SetVisible(false);
    EXPECT_TRUE(Click(470, 370));
    EXPECT_EQ(ui.GetHover(), Find("Options"));
    EXPECT_EQ(Log(), "start;ok;");
    // A click on empty screen clears the focus and goes to the game.
    EXPECT_FALSE(Click(600, 470));
    EXPECT_EQ(ui.GetFocus(), nullptr);
    Find("Options")->SetVisible(false);
    Find("Menu")->SetVisible(false);

    // The bar's own sign, shown after it (last in the shown list, over its button), and a full-screen sign
    // shown after both: the button still answers, and elsewhere the click goes to the game.
    Find("Bar")->SetVisible(true);
    Find("BarSign")->SetVisible(true);
    Find("Veil")->SetVisible(true);
    ClearLog();
    EXPECT_TRUE(Click(320, 16));
    EXPECT_EQ(Log(), "go;");
    EXPECT_EQ(ui.GetHover(), Find("BarGo"));
    for (const auto& [x, y] : {std::pair{295, 36}, {320, 44}, {320, 240}}) { // the sign, the readout, the veil
        EXPECT_FALSE(Click(x, y)) << x << "," << y;
        EXPECT_EQ(ui.GetHover(), nullptr) << x << "," << y;
    }
    // The bar's own panel is under the cursor and keeps the click from the game.
    EXPECT_TRUE(Click(600, 16));
    EXPECT_EQ(ui.GetHover(), Find("Bar"));
}

// Of the windows that answer Escape (pages and dialogs), only the last one shown takes clicks: a page waits
// under its question, while a window without an Escape answer (the top bar) stays live beside it.
TEST_F(UIManagerTest, APageWaitsUnderItsQuestionButTheBarDoesNot) {
    ASSERT_NE(Load("Signs.xml", kSigns), nullptr);
    Find("Bar")->SetVisible(true);
    Find("Page")->SetVisible(true);
    ClearLog();
    EXPECT_TRUE(Click(40, 460));
    EXPECT_EQ(Log(), "back;");
    Find("Question")->SetVisible(true);
    EXPECT_FALSE(Click(40, 460)) << "the page took a click under its question";
    EXPECT_TRUE(Click(320, 16)); // the bar's button
    EXPECT_TRUE(Click(320, 240));
    EXPECT_EQ(Log(), "back;go;yes;");
    EXPECT_TRUE(Key(KEY_ESCAPE, true)); // the question goes: the page answers again
    EXPECT_FALSE(Find("Question")->IsVisible());
    EXPECT_TRUE(Click(40, 460));
    EXPECT_EQ(Log(), "back;go;yes;back;");
}

TEST_F(UIManagerTest, AHiddenWindowLeavesTheShownListAtTheNextMouseUpdate) {
    ASSERT_NE(LoadAll(), nullptr);
    Find("Options")->SetVisible(true);
    Find("Menu")->SetVisible(true);
    ASSERT_EQ(script.DoString("Menu:Hide()"), 0);
    EXPECT_EQ(ui.GetShownList().back(), Find("Menu"));
    MoveTo(470, 370);
    EXPECT_EQ(ui.GetShownList().back(), Find("Options"));
    EXPECT_EQ(ui.GetHover(), Find("OptionsOk")); // the window that followed is hit-tested in the same pass
}

TEST_F(UIManagerTest, HoverSendsEnterAndLeaveOnlyBetweenWidgets) {
    ASSERT_NE(LoadAll(), nullptr);
    Find("Options")->SetVisible(true);
    auto* ok = Find<uiButton>("OptionsOk");
    MoveTo(470, 370);
    EXPECT_TRUE(ok->IsHighlighted());
    EXPECT_EQ(ui.GetToolTip(), Find("OptionsOkTip"));
    MoveTo(5, 5); // nothing under the cursor: no leave yet
    EXPECT_EQ(ui.GetHover(), nullptr);
    EXPECT_TRUE(ok->IsHighlighted());
    MoveTo(140, 125); // another widget: now the button hears it
    EXPECT_FALSE(ok->IsHighlighted());
}

TEST_F(UIManagerTest, KeysGoToTheFocusAndEscapeRunsTheWindowScript) {
    ASSERT_NE(LoadAll(), nullptr);
    Find("Options")->SetVisible(true);
    EXPECT_EQ(ui.GetFocus(), Find("Options"));
    ClearLog();
    EXPECT_TRUE(Key(KEY_ESCAPE, true));
    EXPECT_EQ(Log(), "esc Options;hide OptionsInner;hide Options;");
    EXPECT_FALSE(Find("Options")->IsVisible());
    // A window without an ESC script declines, so the game gets the key.
    Find("Menu")->SetVisible(true);
    EXPECT_FALSE(Key(KEY_ESCAPE, true));
    // Enter on a focused button runs its click script; on a window it goes to the game.
    EXPECT_FALSE(Key(KEY_ENTER, true));
    ui.SetFocus(Find("MenuStart"));
    ClearLog();
    EXPECT_TRUE(Key(KEY_ENTER, true));
    EXPECT_EQ(Log(), "start;");
    // A focus inside a window that has been hidden (a closed console's edit line) takes no more keys.
    Find("Options")->SetVisible(true);
    ui.SetFocus(Find("OptionsName"));
    EXPECT_TRUE(Char('a'));
    Find("Options")->SetVisible(false);
    EXPECT_FALSE(Char('b'));
    EXPECT_FALSE(Key(KEY_ESCAPE, true));
    EXPECT_EQ(ui.GetFocus(), nullptr);
    // Without a focus nothing is consumed.
    ui.SetFocus(nullptr);
    EXPECT_FALSE(Key('A', true));
    EXPECT_FALSE(Char('a'));
    EXPECT_FALSE(ui.HandleEvent(InputEvent{EventMouseMove, 3, 4}));
}

TEST_F(UIManagerTest, RightClicksDoNotMoveTheFocus) {
    ASSERT_NE(LoadAll(), nullptr);
    Find("Options")->SetVisible(true);
    MoveTo(470, 370);
    EXPECT_TRUE(Key(KEY_MOUSE_RIGHT, true));
    EXPECT_TRUE(Key(KEY_MOUSE_RIGHT, false));
    EXPECT_EQ(ui.GetFocus(), Find("Options"));
}

TEST_F(UIManagerTest, ShowingAndHidingNestedWindowsRunsTheirScriptsChildrenFirst) {
    ASSERT_NE(LoadAll(), nullptr);
    ClearLog();
    Find("Options")->SetVisible(true);
    EXPECT_EQ(Log(), "show list;show OptionsInner;show Options;");
    EXPECT_EQ(ui.GetFocus(), Find("Options"));
    EXPECT_EQ(ui.GetShownList().back(), Find("Options"));
    // Showing a shown window appends it again.
    const size_t before = ui.GetShownList().size();
    Find("Options")->SetVisible(true);
    EXPECT_EQ(ui.GetShownList().size(), before + 2);
}

TEST_F(UIManagerTest, DrawPaintsShownWindowsTheTooltipAndTheTopWindowLast) {
    ASSERT_NE(LoadAll(), nullptr);
    Find("Menu")->SetVisible(true);
    Find("Options")->SetVisible(true);
    Find("OptionsMaps")->SetVisible(false); // hidden children are not drawn
    MoveTo(470, 370);                       // opens the OK button's tooltip
    ui.SetTopWindow(Find("Menu"));
    renderer.ClearCalls();
    ui.Draw();
    std::vector<std::string> texts;
    for (const std::string& call : renderer.Calls())
        if (call.rfind("DrawText", 0) == 0) texts.push_back(call);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("Start"), std::string::npos) << texts.back(); // the top window comes last
    auto mentions = [&](const char* text) {
        for (const std::string& call : renderer.Calls())
            if (call.rfind("DrawText", 0) == 0 && call.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("Close the window"));
    options.tooltip = false;
    renderer.ClearCalls();
    ui.Draw();
    EXPECT_FALSE(mentions("Close the window"));
}

} // namespace
} // namespace th
