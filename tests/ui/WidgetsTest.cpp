// Each widget's behaviour through the UI manager's routing on the recording renderer: buttons and check
// buttons, the edit box's typing, caret and limits, slider and scroll bar dragging, combo box choice, list
// rows, columns, selection, double clicks and keys, progress steps and the minimap's camera.
#include <climits>
#include <cstring>

#include "UiFixture.h"

#include "render/RendererCommon.h"
#include "ui/DisplayWidgets.h"
#include "ui/InputWidgets.h"
#include "ui/ListWidgets.h"
#include "ui/uiWindow.h"

namespace th {
namespace {

using testing::_;

class WidgetsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        uiList::ResetDoubleClick();
        ASSERT_NE(LoadAll(), nullptr);
        Find("Options")->SetVisible(true);
        ClearLog();
    }
};

TEST_F(WidgetsTest, AButtonClicksOnlyWhenReleasedOverIt) {
    auto* ok = Find<uiButton>("OptionsOk");
    const UIRect caption = Find("OptionsOkText")->GetRect();
    MoveTo(470, 370);
    Key(KEY_MOUSE_LEFT, true);
    EXPECT_TRUE(ok->IsDown());
    EXPECT_FLOAT_EQ(Find("OptionsOkText")->GetRect().left, caption.left + 1); // the caption sinks
    MoveTo(300, 200);                                                         // off the button (onto the window)
    EXPECT_FALSE(ok->IsDown());
    Key(KEY_MOUSE_LEFT, false);
    EXPECT_EQ(Log(), "");
    // Dragging back on before releasing does click.
    MoveTo(470, 370);
    Key(KEY_MOUSE_LEFT, true);
    MoveTo(300, 200);
    MoveTo(471, 371);
    EXPECT_TRUE(ok->IsDown());
    Key(KEY_MOUSE_LEFT, false);
    EXPECT_EQ(Log(), "ok;");
    EXPECT_FLOAT_EQ(Find("OptionsOkText")->GetRect().left, caption.left);
}

TEST_F(WidgetsTest, ACheckButtonTogglesOnlyOnItsBox) {
    auto* check = Find<uiCheckButton>("OptionsShadows");
    Click(160, 125); // the caption
    EXPECT_FALSE(check->IsChecked());
    Click(135, 125);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_EQ(script.DoString("assert(IsCheckButtonCheck('OptionsShadows') == 1)"), 0);
    Click(135, 125);
    EXPECT_FALSE(check->IsChecked());
}

TEST_F(WidgetsTest, AnEditBoxTakesTypedTextUpToItsWidthAndRunsItsEnterScript) {
    auto* edit = Find<uiEditBox>("OptionsName");
    Click(140, 145);
    EXPECT_TRUE(edit->IsActive());
    for (char c : std::string("Hello"))
        EXPECT_TRUE(Char(c));
    EXPECT_STREQ(edit->GetText(), "Hello");
    EXPECT_EQ(edit->GetCaretIndex(), 5);
    // Keys the box does not handle are swallowed; the console key, Enter and ESC characters are not.
    EXPECT_TRUE(Key('W', true));
    EXPECT_FALSE(Key('W', false));
    EXPECT_FALSE(Char('`'));
    EXPECT_FALSE(Key(96, true));
    // Home, then a character goes in front; Delete and Backspace edit around the caret.
    Key(KEY_HOME, true);
    Char('>');
    EXPECT_STREQ(edit->GetText(), ">Hello");
    Key(KEY_DELETE, true);
    EXPECT_STREQ(edit->GetText(), ">ello");
    Key(KEY_END, true);
    Char(8);
    EXPECT_STREQ(edit->GetText(), ">ell");
    Key(KEY_HOME, true);
    EXPECT_TRUE(Char(8)); // at the start: nothing, but consumed
    EXPECT_STREQ(edit->GetText(), ">ell");
    // Typing stops before the text reaches 16 units short of the box's width (160 units).
    for (int i = 0; i < 200; ++i)
        Char('W');
    float width = 0, height = 0;
    renderer.MeasureText(edit->GetText(), -1, width, height, 0);
    float w = 0;
    renderer.GetCharWidth('W', w, 0);
    EXPECT_LT(width, 144);
    EXPECT_GE(width + w, 144 - 0.01f);
    // Enter runs the script, which still sees the text, then the box is empty.
    EXPECT_TRUE(Key(KEY_ENTER, true));
    EXPECT_EQ(Log().rfind("enter W", 0), 0u) << Log(); // typed at the caret, which was at the start
    EXPECT_NE(Log().find("W>ell;"), std::string::npos) << Log();
    EXPECT_STREQ(edit->GetText(), "");
}

TEST_F(WidgetsTest, AnEditBoxHoldsAtMost127CharactersAndShowingItClearsIt) {
    ASSERT_NE(Load("Wide.xml", R"(<Ui><Window name="Wide" texture="NULL"><Rect><Size><AbsDimension x="640" y="40"/></Size></Rect>
        <EditBox name="$Edit" texture=".\UIFiles\Edit.tga"><Rect><Size><AbsDimension x="630" y="14"/></Size>
        <Anchors><Anchor point="TOPLEFT"/></Anchors></Rect></EditBox></Window></Ui>)"),
              nullptr);
    Find("Wide")->SetVisible(true);
    auto* wide = Find<uiEditBox>("WideEdit");
    Click(5, 5);
    for (int i = 0; i < 300; ++i)
        Char('.'); // narrow, so the count limit comes first
    EXPECT_EQ(std::string(wide->GetText()).size(), 127u);
    auto* edit = Find<uiEditBox>("OptionsName");
    Find("Options")->SetVisible(true);
    Click(140, 145);
    for (int i = 0; i < 6; ++i)
        Char('.');
    // SetText leaves the caret; a backspace removes the character before the old index.
    edit->SetText("abcdef");
    Key(KEY_HOME, true);
    Key(KEY_RIGHT, true);
    Key(KEY_RIGHT, true);
    edit->SetText("uvwxyz");
    Char(8);
    EXPECT_STREQ(edit->GetText(), "uwxyz");
    Find("Options")->SetVisible(true);
    EXPECT_STREQ(edit->GetText(), "");
    EXPECT_EQ(edit->GetCaretIndex(), 0);
}

TEST_F(WidgetsTest, ASliderJumpsToTheClickAndFollowsTheThumb) {
    auto* slider = Find<uiSlider>("OptionsVolume");
    struct Case {
        int offset, position;
    } cases[] = {{50, 50}, {104, 100}, {0, 0}, {25, 25}};
    for (const Case& c : cases) {
        Click(130 + c.offset, 265);
        EXPECT_EQ(slider->GetPos(), c.position) << c.offset;
    }
    EXPECT_EQ(Log(), "slide 50;slide 100;slide 0;slide 25;");
    // Grab the thumb (at 25) and drag it.
    const int thumb = static_cast<int>(slider->GetThumb().left) + 2;
    MoveTo(thumb, 265);
    Key(KEY_MOUSE_LEFT, true);
    Drag(130 + 75, 265);
    Key(KEY_MOUSE_LEFT, false);
    EXPECT_EQ(slider->GetPos(), 75);
    slider->SetPos(500);
    EXPECT_EQ(slider->GetPos(), 100);
}

TEST_F(WidgetsTest, RangesFromScriptsAsWideAsAnIntDoNotOverflow) {
    // Scripts may set any range: the thumb, a click on the track and a step of the bar stay defined.
    ASSERT_EQ(script.DoString("SetSliderRange('OptionsVolume', -3e9, 3e9) SetSliderPos('OptionsVolume', 2e9)"), 0);
    auto* slider = Find<uiSlider>("OptionsVolume");
    EXPECT_GE(slider->GetThumb().left, slider->GetRect().left);
    Click(130 + 104, 265); // the track's far end
    EXPECT_EQ(slider->GetPos(), INT_MAX);
    Click(130, 265);
    EXPECT_EQ(slider->GetPos(), INT_MIN);
    ASSERT_EQ(script.DoString("SetProgressPos('OptionsLoad', 3e9) ProgressStep('OptionsLoad')"), 0);
    auto* bar = Find<uiProgress>("OptionsLoad");
    EXPECT_EQ(bar->GetPos(), 100);
    bar->SetRange(INT_MIN, INT_MAX);
    bar->SetStep(INT_MAX);
    bar->SetPos(INT_MAX);
    bar->Step();
    EXPECT_EQ(bar->GetPos(), INT_MAX);
}

TEST_F(WidgetsTest, AComboBoxOpensAndTakesTheClickedRow) {
    auto* combo = Find<uiComboBox>("OptionsRes");
    for (const char* item : {"800 x 600", "1024 x 768", "1920 x 1080"})
        EXPECT_GE(combo->InsertString(item), 0);
    EXPECT_NE(Find("OptionsResText1"), nullptr);
    Click(200, 285);
    EXPECT_TRUE(combo->IsOpen());
    Click(240, 280 + 12 + 12 + 5); // the second row (right of the minimap, which lies below)
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetCurSel(), 1);
    // Open, then a click elsewhere closes it without choosing.
    Click(200, 285);
    Click(300, 200);
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->SetCurSel(7); // out of range: ignored
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->Clear();
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), 0);
}

class ListTest : public WidgetsTest {
protected:
    void Fill(int rows) {
        ASSERT_EQ(list->InsertPicture(".\\UIFiles\\Icon.tga"), 0);
        ASSERT_EQ(list->InsertColumn("Map", 100), 0);
        ASSERT_EQ(list->InsertColumn("Time", 48), 1);
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(list->InsertItem(r, ("Map " + std::to_string(r)).c_str(), 0), 0);
            ASSERT_EQ(list->InsertItem(r, "1:00", 0), 1);
        }
    }
    // The screen y of the middle of visible slot n.
    static int SlotY(int n) { return 120 + 12 * (n + 1) + 6; }

    uiList* list = nullptr;
    void SetUp() override {
        WidgetsTest::SetUp();
        list = Find<uiList>("OptionsMaps");
    }
};

TEST_F(ListTest, ColumnsAndCellsArePlacedAndExtraRowsShowTheScrollBar) {
    Fill(9);
    EXPECT_FALSE(list->GetScroll()->IsVisible());            // 120 units hold nine rows
    EXPECT_FLOAT_EQ(list->GetItemRect(0, 0).left, 350 + 14); // the first cell leaves room for the icon
    EXPECT_FLOAT_EQ(list->GetItemRect(0, 1).left, 450 + 2);
    EXPECT_STREQ(list->GetItemText(3, 1), "1:00");
    EXPECT_STREQ(list->GetItemText(3, 0), "Map 3");
    ASSERT_EQ(list->InsertItem(9, "Map 9", 0), 0);
    EXPECT_TRUE(list->GetScroll()->IsVisible());
    int lo = -1, hi = -1;
    list->GetScroll()->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    // What lies outside the list's data is refused, not reached.
    EXPECT_EQ(list->InsertItem(12, "far", 0), -1);
    EXPECT_EQ(list->InsertItem(0, "third column", 0), -1);
    EXPECT_EQ(list->GetItemText(99, 0), nullptr);
    EXPECT_EQ(list->GetItemText(0, 5), nullptr);
    list->SetItemDisabled(99, true);
    EXPECT_EQ(list->InsertPicture(".\\UIFiles\\Nowhere.tga"), -1);
}

TEST_F(ListTest, ClicksSelectRowsAndADoubleClickRunsItsScriptInstead) {
    Fill(5);
    Click(400, SlotY(2));
    EXPECT_EQ(list->GetCurSel(), 2);
    now += 100;
    MoveTo(401, SlotY(2) + 1);
    Key(KEY_MOUSE_LEFT, true); // within 500 ms and 2 units: a double click
    Key(KEY_MOUSE_LEFT, false);
    EXPECT_EQ(Log(), "double 2;");
    now += 100;
    Click(400, SlotY(4)); // a new first click
    EXPECT_EQ(list->GetCurSel(), 4);
    now += 600;
    Click(400, SlotY(4) + 1); // too late for a double click
    EXPECT_EQ(Log(), "double 2;");
    // A disabled selected row reads as no selection but stays selected.
    list->SetItemDisabled(4, true);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetSelectedRow(), 4);
    EXPECT_EQ(script.DoString("assert(ListGetCurSel('OptionsMaps') == -1)"), 0);
    EXPECT_TRUE(list->IsItemDisabled(4));
}

TEST_F(ListTest, ArrowKeysMoveTheSelectionAndScrollTheView) {
    Fill(12); // nine visible, range 0..3
    ui.SetFocus(list);
    EXPECT_TRUE(Key(KEY_DOWN, true));
    EXPECT_EQ(list->GetCurSel(), 0);
    for (int i = 0; i < 8; ++i)
        Key(KEY_DOWN, true);
    EXPECT_EQ(list->GetCurSel(), 8);
    EXPECT_EQ(list->GetScroll()->GetPos(), 0);
    Key(KEY_DOWN, true); // past the last visible row: the view follows
    EXPECT_EQ(list->GetCurSel(), 9);
    EXPECT_EQ(list->GetScroll()->GetPos(), 1);
    for (int i = 0; i < 10; ++i)
        Key(KEY_DOWN, true);
    EXPECT_EQ(list->GetCurSel(), 11);
    // Up on the first visible row scrolls up by one.
    list->SetCurSel(3);
    list->GetScroll()->SetPos(3);
    Key(KEY_UP, true);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->GetScroll()->GetPos(), 2);
    EXPECT_FALSE(Key(KEY_UP, false)); // releases are declined
}

// A disabled row (a locked mission) can be selected to be looked at: it stays out of GetCurSel, and its text
// is drawn light there instead of grey on the accent, where it could not be read; unselected it is grey.
TEST_F(ListTest, ASelectedDisabledRowIsReadable) {
    Fill(3);
    list->SetItemDisabled(1, true);
    list->SetItemDisabled(2, true);
    list->SetCurSel(1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetSelectedRow(), 1);
    Find("Options")->SetVisible(true);
    renderer.ClearCalls();
    list->Draw();
    const auto colourOf = [this](const char* text) {
        for (const std::string& call : renderer.Calls())
            if (call.rfind("DrawText", 0) == 0 && call.find(std::string(" ") + text + " ") != std::string::npos) {
                std::istringstream in(call.substr(call.find(text) + std::strlen(text)));
                std::string colour;
                in >> colour;
                return colour;
            }
        return std::string("not drawn");
    };
    const auto hex = [](const Color& c) {
        std::ostringstream out;
        out << std::hex << PackColor(c);
        return out.str();
    };
    EXPECT_EQ(colourOf("Map 1"), hex(kFieldText));
    EXPECT_EQ(colourOf("Map 2"), hex(kFieldTextDisabled));
    renderer.ClearCalls();
    list->Draw(); // drawing leaves the row's own colour as it was
    EXPECT_EQ(colourOf("Map 1"), hex(kFieldText));
    list->SetCurSel(0);
    renderer.ClearCalls();
    list->Draw();
    EXPECT_EQ(colourOf("Map 1"), hex(kFieldTextDisabled));
}

TEST_F(ListTest, TheScrollBarStepsOnItsArrowsAndRepeatsWhileHeld) {
    Fill(20); // range 0..11
    uiScroll* scroll = list->GetScroll();
    EXPECT_EQ(scroll->GetThumbLength(), 12); // 120 - 24 - 132 is below 12
    MoveTo(505, 236);                        // the down arrow (bottom 12 units)
    Key(KEY_MOUSE_LEFT, true);
    EXPECT_EQ(scroll->GetPos(), 1);
    now += 100;
    MoveTo(505, 236);
    EXPECT_EQ(scroll->GetPos(), 1);
    now += 60;
    MoveTo(505, 237);
    EXPECT_EQ(scroll->GetPos(), 2);
    Key(KEY_MOUSE_LEFT, false);
    now += 500;
    MoveTo(505, 236);
    EXPECT_EQ(scroll->GetPos(), 2); // released: no more steps
    // The wheel steps it too, under the cursor whatever has the focus (the list was never clicked in the
    // mission lists); off the interface the wheel is the game's (its camera).
    MoveTo(400, SlotY(1));
    ui.SetFocus(nullptr);
    EXPECT_TRUE(Key(KEY_WHEEL_DOWN, true));
    EXPECT_EQ(scroll->GetPos(), 3);
    Key(KEY_WHEEL_UP, true);
    EXPECT_EQ(scroll->GetPos(), 2);
    ui.SetFocus(list);
    MoveTo(2, 470);
    EXPECT_FALSE(Key(KEY_WHEEL_DOWN, true));
    EXPECT_EQ(scroll->GetPos(), 2);
}

TEST_F(WidgetsTest, AProgressBarFillsOnStepsOnly) {
    auto* bar = Find<uiProgress>("OptionsLoad");
    bar->SetPos(50);
    EXPECT_FLOAT_EQ(bar->GetFillRect().right, 130); // the old fill until the next step
    bar->Step();
    EXPECT_FLOAT_EQ(bar->GetFillRect().right, 130 + 200 * 0.6f);
    for (int i = 0; i < 10; ++i)
        bar->Step();
    EXPECT_EQ(bar->GetPos(), 100);
    EXPECT_FLOAT_EQ(bar->GetFillRect().right, 330);
}

TEST_F(WidgetsTest, TheMinimapCentresTheCameraOnTheClickedSpot) {
    ON_CALL(fakes.game, GetCameraPose(_, _)).WillByDefault([](Vector3& p, Vector3& t) {
        p = {10, 50, -40};
        t = {10, 0, 0};
    });
    ON_CALL(fakes.sceneManager, GetWorldSize(_, _)).WillByDefault([](float& w, float& d) { w = d = 320; });
    Vector3 eye, target;
    EXPECT_CALL(fakes.game, SetCameraPose(_, _)).WillRepeatedly([&](const Vector3& p, const Vector3& t) {
        eye = p;
        target = t;
    });
    Click(178, 332); // the centre of the map rectangle (138..218, 292..372)
    EXPECT_FLOAT_EQ(target.x, 0);
    EXPECT_FLOAT_EQ(target.z, 0);
    EXPECT_FLOAT_EQ(eye.y, 50);
    EXPECT_FLOAT_EQ(eye.z, -40); // same angle and distance
    Click(218, 332);             // the right edge: half the world to the right
    EXPECT_FLOAT_EQ(target.x, 160);
}

} // namespace
} // namespace th
