// Edit box, slider, scroll bar and combo box.
// Builds on the widget base, the renderer's text metrics and the platform clock for blinking and repeats.
#include "ui/InputWidgets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/ISystem.h"
#include "render/Renderer.h"
#include "ui/uiWindow.h"

namespace th {
namespace {

// Turns presses, drags, wheel steps and typed characters into a caret, a position or a selection,
// and draws the result. Hit testing does more than find a widget: it records what lies under the
// cursor, and the slider's press handler and the scroll bar's repeating arrows depend on it having
// run. The part rectangles derive from the widget's own rectangle, so a layout change rebuilds the
// thumb, the buttons or the list rows. The edit box keeps a caret index and a caret offset side by
// side, and editing code has to move both together. Slider and scroll bar positions go through
// SetPos, which holds them inside the range.
constexpr const char* kCaretTexture = ".\\UIFiles\\Caret.tga";

// These values serve both OnKey and OnChar, but the two number spaces overlap: 37 is the left
// arrow as a key and '%' as a character, 46 is Delete as a key and '.' as a character. OnChar must
// therefore not test for the arrows, Home, End or Delete.
enum EditKey : int {
    KeyEnter = 13,
    KeyEscape = 27,
    KeyBackspace = 8,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyRight = 39,
    KeyDelete = 46,
    KeyConsole = 96
};

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

} // namespace

// --- uiEditBox --------------------------------------------------------------------------------------------------

bool uiEditBox::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_rect = init.rect;
    m_enterScript = init.Script("OnEnter");
    // Without the attribute the member keeps its default, false, so Enter empties the box.
    if (const char* keep = init.Attribute("keepText")) m_keepText = std::string(keep) == "1";
    m_textColor = init.ColorAt(0);
    m_caretColor = init.ColorAt(1);
    // A failed load returns before the text child is made, so the other methods have to cope with
    // a null m_text.
    if (!m_background.Load(init.Attribute("texture")) || !m_caret.Load(kCaretTexture)) return false;
    AddChild(new uiText(m_name + "Text", this, "", m_textColor, 0));
    return true;
}

UI* uiEditBox::FindChild(const char* name) {
    return m_text && name && m_text->GetName() == std::string(name) ? m_text.get() : nullptr;
}

// Takes ownership of the child. Anything but a uiText is deleted at once, and a second uiText
// replaces and destroys the first.
void uiEditBox::AddChild(UI* child) {
    auto* text = dynamic_cast<uiText*>(child);
    if (!text) {
        delete child;
        return;
    }
    m_text.reset(text);
    // The shift of 3 to the right equals kCaretStart, so the first character begins where the
    // caret stands at index 0. UpdateLayout repeats the same shift.
    m_text->SetRect(Offset(m_rect, 3, 1));
}

void uiEditBox::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    if (m_text) m_text->SetRect(Offset(m_rect, 3, 1));
}

const char* uiEditBox::GetText() { return m_text ? m_text->GetText() : ""; }

void uiEditBox::SetText(const char* text) {
    if (m_text) m_text->SetText(text);
    // The caret is left where it was; it must still lie inside the new text.
    m_caretIndex = std::min(m_caretIndex, static_cast<int>(Buffer().size()));
}

// Gives the text child's own string, so edits through the reference show directly. Without a child
// it hands out one static string shared by the edit boxes and emptied on each call, so nothing
// written there lasts.
std::string& uiEditBox::Buffer() {
    static std::string s_none;
    return m_text ? m_text->GetTextBuffer() : (s_none.clear(), s_none);
}

// Characters are passed as unsigned char so that codes above 127 do not turn negative. Without a
// renderer the width is 0.
float uiEditBox::CharWidth(unsigned char c) const {
    float w = 0;
    if (g_renderer) g_renderer->GetCharWidth(c, w, 0);
    return w;
}

// Text, index, offset, width and count are reset as a set; leaving one out would put the caret or
// the length limits out of step with the empty buffer.
void uiEditBox::ResetText() {
    Buffer().clear();
    m_caretIndex = 0;
    m_caretX = kCaretStart;
    m_textWidth = 0;
    m_count = 0;
}

// Shows the caret and restarts its blink interval, so it stays visible while the user types or
// moves it.
void uiEditBox::Touch() {
    m_caretShown = true;
    m_blinkTime = NowMilliseconds();
}

void uiEditBox::SetVisible(bool visible) {
    m_visible = visible;
    if (m_text) m_text->SetVisible(visible);
    // Showing the box empties it, even if it was visible already. A caller that wants initial text
    // has to call SetText after this.
    if (visible) {
        ResetText();
        m_blinkTime = 0;
    }
}

void uiEditBox::Draw() {
    m_background.Draw(m_rect, m_color);
    if (m_active) {
        if (m_caretShown)
            m_caret.Draw({m_rect.left + m_caretX, m_rect.top + 2, m_rect.left + m_caretX + 2, m_rect.top + 14}, m_caretColor);
        // Blinking advances only while an active box is drawn, by at most one flip per call,
        // however long the pause was.
        const double now = NowMilliseconds();
        if (now - m_blinkTime > kBlinkMilliseconds) {
            m_blinkTime = now;
            m_caretShown = !m_caretShown;
        }
    }
    if (m_text) m_text->Draw();
}

void uiEditBox::OnLButtonDown(int x, int) {
    Touch();
    const std::string& text = Buffer();
    // The first press on an inactive or empty box just activates it with the caret at the start; a
    // further press places the caret by position.
    if (!m_active || text.empty()) {
        m_active = true;
        m_caretIndex = 0;
        m_caretX = kCaretStart;
        return;
    }
    const int length = static_cast<int>(text.size());
    const float a = static_cast<float>(x - static_cast<int>(m_rect.left));
    const float first = CharWidth(static_cast<unsigned char>(text[0]));
    // The left half of the first character means the place before it.
    if (a >= 0 && a < first / 2) {
        m_caretIndex = 0;
        m_caretX = kCaretStart;
        return;
    }
    float whole = 0, h = 0;
    MeasureUIText(text.c_str(), 0, whole, h);
    // From the middle of the last character onwards the caret goes to the end, which also covers
    // presses in the blank area to the right.
    if (a >= whole - CharWidth(static_cast<unsigned char>(text.back())) / 2) {
        m_caretIndex = length;
        m_caretX = whole + kCaretStart;
        return;
    }
    // Here d is the caret offset in front of character i. A place is chosen from half the
    // character before it to half the one after: with characters 8 wide, index 1 has d = 11 and
    // takes a from 7 up to, but not including, 15.
    float d = kCaretStart + first;
    for (int i = 1; i < length; ++i) {
        const float before = CharWidth(static_cast<unsigned char>(text[static_cast<size_t>(i - 1)]));
        const float here = CharWidth(static_cast<unsigned char>(text[static_cast<size_t>(i)]));
        if (a >= d - before / 2 && a < d + here / 2) {
            m_caretIndex = i;
            m_caretX = d;
            return;
        }
        d += here;
    }
}

bool uiEditBox::OnChar(int code) {
    // Returning false leaves these codes unconsumed for the caller. It also means the console
    // character cannot be typed into a box.
    if (code == KeyEnter || code == KeyEscape || code == KeyConsole) return false;
    std::string& text = Buffer();
    // The text can also be changed through the child widget, so the index is brought back into
    // range before it is used to address the string.
    m_caretIndex = Clamp(m_caretIndex, 0, static_cast<int>(text.size()));
    if (code == KeyBackspace) {
        if (m_caretIndex > 0) {
            // The width must be read before the erase, while the character is still there. It is
            // then taken off both the caret offset and the text width.
            const float w = CharWidth(static_cast<unsigned char>(text[static_cast<size_t>(m_caretIndex - 1)]));
            text.erase(static_cast<size_t>(m_caretIndex - 1), 1);
            --m_caretIndex;
            m_caretX = std::max(m_caretX - w, kCaretStart);
            m_textWidth = std::max(m_textWidth - w, 0.0f);
            m_count = std::max(m_count - 1, 0);
        }
    } else if (code >= 32 && code <= 255 && code != 127) {
        const float w = CharWidth(static_cast<unsigned char>(code));
        // Both limits must hold: fewer than kMaxCharacters counted, and room in the box less 16
        // units. In a box 116 wide holding 93 units, a character 6 wide fits (99 < 100) but one 8
        // wide does not (101). A refused character is still consumed.
        if (m_count < kMaxCharacters && Width(m_rect) - 16 > m_textWidth + w) {
            text.insert(text.begin() + m_caretIndex, static_cast<char>(code));
            ++m_caretIndex;
            m_caretX += w;
            m_textWidth += w;
            ++m_count;
        }
    }
    Touch();
    return true;
}

bool uiEditBox::OnKey(int code, bool pressed) {
    if (!pressed || code == KeyConsole) return false;
    // While an input method composes text the keys belong to it.
    if (g_system && g_system->IsComposingText()) return false;
    std::string& text = Buffer();
    const int length = static_cast<int>(text.size());
    m_caretIndex = Clamp(m_caretIndex, 0, length);
    switch (code) {
    case KeyEnd:
        m_caretIndex = length;
        // Uses the running width instead of measuring again, which is why insertions and deletions
        // keep m_textWidth up to date.
        m_caretX = m_textWidth + kCaretStart;
        break;
    case KeyHome:
        m_caretIndex = 0;
        m_caretX = kCaretStart;
        break;
    case KeyLeft:
        if (m_caretIndex > 0) {
            // The index drops first, so it addresses the character just stepped over; KeyRight
            // reads the width before it raises the index for the same reason.
            --m_caretIndex;
            m_caretX = std::max(m_caretX - CharWidth(static_cast<unsigned char>(text[static_cast<size_t>(m_caretIndex)])), 0.0f);
        }
        break;
    case KeyRight:
        if (m_caretIndex < length) {
            m_caretX += CharWidth(static_cast<unsigned char>(text[static_cast<size_t>(m_caretIndex)]));
            ++m_caretIndex;
        }
        break;
    case KeyDelete:
        if (m_caretIndex < length) {
            // Delete removes the character after the caret, so index and offset stay put. Only the
            // width changes, and it is measured afresh from the remaining text.
            text.erase(static_cast<size_t>(m_caretIndex), 1);
            float h = 0;
            MeasureUIText(text.c_str(), 0, m_textWidth, h);
            m_count = std::max(m_count - 1, 0);
        }
        break;
    default:
        return true; // swallowed, so game shortcuts do not fire while typing
    }
    Touch();
    return true;
}

bool uiEditBox::OnEnter() {
    // Without a script Enter is reported as not consumed and the text stays.
    if (m_enterScript.empty()) return false;
    // The script runs before the reset so that it can still read what was typed.
    RunWidgetScript(m_enterScript);
    if (!m_keepText) ResetText();
    Touch();
    return true;
}

// --- uiSlider ---------------------------------------------------------------------------------------------------

bool uiSlider::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_moveScript = init.Script("OnMouseMove");
    PlaceTrack(init.rect);
    m_thumb = {m_rect.left, m_rect.top, m_rect.left + kThumbWidth, m_rect.top + kRowHeight};
    return m_track.Load(init.Attribute("texture")) && m_thumbNormal.Load(init.Attribute("normal")) &&
           m_thumbHighlight.Load(init.Attribute("highlight"));
}

// Only the left, top and right of the area count; the height is forced to one row.
void uiSlider::PlaceTrack(const UIRect& area) { m_rect = {area.left, area.top, area.right, area.top + kRowHeight}; }

// Spreads the range over the track width less the thumb, so the thumb stays inside at both ends.
// With a track 106 wide, a thumb of 6 and a range of 0 to 100, position 25 puts the thumb 25 units
// from the left. An empty range puts it at the left end.
void uiSlider::PlaceThumb() {
    // Ranges come from scripts and may span the whole int range: the arithmetic is done in double.
    const double span = static_cast<double>(m_maximum) - m_minimum;
    const double part = span != 0 ? (static_cast<double>(m_position) - m_minimum) / span : 0;
    const float left = m_rect.left + (Width(m_rect) - kThumbWidth) * static_cast<float>(part);
    m_thumb = {left, m_rect.top, left + kThumbWidth, m_rect.top + kRowHeight};
}

void uiSlider::UpdateLayout() {
    PlaceTrack(ApplyLayout(m_layout, m_rect, m_parent));
    PlaceThumb();
}

void uiSlider::SetPos(int position) {
    m_position = std::min(std::max(position, m_minimum), m_maximum);
    PlaceThumb();
}

// Also records whether the cursor is on the thumb, which OnLButtonDown and Draw read. During a
// drag the flag survives leaving the track, so the thumb stays highlighted.
UI* uiSlider::HitTest(int x, int y) {
    if (Contains(m_rect, x, y)) {
        m_overThumb = x >= static_cast<int>(m_thumb.left) && x <= static_cast<int>(m_thumb.left + kThumbWidth);
        return this;
    }
    if (!m_dragging) m_overThumb = false;
    return nullptr;
}

void uiSlider::JumpTo(int x) {
    const float travel = Width(m_rect) - kThumbWidth;
    // A track no wider than its thumb has nowhere to move to, and the division below needs a
    // travel above zero.
    if (travel <= 0) return;
    // Inverse of PlaceThumb, with x taken as the thumb's left edge. For a range of 10 to 60, a
    // left of 100 and a travel of 100, x = 140 gives 50 * 40 / 100 = 20, so position 30.
    const double value = (static_cast<double>(m_maximum) - m_minimum) * (static_cast<double>(x) - m_rect.left) / travel;
    // Far outside the track the value can exceed an int, and converting such a double is
    // undefined. This bound makes the cast valid; SetPos then applies the slider's own range.
    const double position = std::clamp(std::trunc(value) + m_minimum, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
    SetPos(static_cast<int>(position));
    // Runs on each jump, even if the position came out the same. SetPos itself runs no script, so
    // a script may call it without starting itself again.
    RunWidgetScript(m_moveScript);
}

// A press on the thumb starts a drag without moving it. A press beside it jumps once and starts no
// drag.
void uiSlider::OnLButtonDown(int x, int) {
    if (m_overThumb) m_dragging = true;
    else JumpTo(x);
}

void uiSlider::OnMouseDrag(int x, int) {
    if (m_dragging) JumpTo(x);
}

void uiSlider::Draw() {
    m_track.Draw(m_rect, m_color);
    (m_overThumb ? m_thumbHighlight : m_thumbNormal).Draw(m_thumb, m_color);
}

// --- uiScroll ---------------------------------------------------------------------------------------------------

bool uiScroll::Init(const UIRect& rect) {
    m_rect = rect;
    // The button rectangles derive from m_rect, so this has to follow the assignment.
    UpdateLayout();
    return m_track.Load(".\\UIFiles\\Scroll.tga") && m_upNormal.Load(".\\UIFiles\\ScrollTop.tga") &&
           m_upOver.Load(".\\UIFiles\\ScrollTopHighlight.tga") && m_upPressed.Load(".\\UIFiles\\ScrollTopDown.tga") &&
           m_downNormal.Load(".\\UIFiles\\ComboBoxButtonNormal.tga") &&
           m_downOver.Load(".\\UIFiles\\ComboBoxButtonHighlight.tga") &&
           m_downPressed.Load(".\\UIFiles\\ComboBoxButtonDown.tga") && m_thumbNormal.Load(".\\UIFiles\\ScrollButton.tga") &&
           m_thumbOver.Load(".\\UIFiles\\ComboBoxBkg.tga") && m_thumbPressed.Load(".\\UIFiles\\ComboBoxBkg.tga");
}

void uiScroll::UpdateLayout() {
    m_up = {m_rect.left, m_rect.top, m_rect.left + kRowHeight, m_rect.top + kRowHeight};
    m_down = {m_rect.left, m_rect.bottom - kRowHeight, m_rect.left + kRowHeight, m_rect.bottom};
}

// Each step of the range takes one row off the thumb, down to a minimum of one row. At height 144,
// a range of 0 to 5 leaves 144 - 24 - 60 = 60, while 0 to 20 would be negative and gives 12. The
// length uses the current height, so the rectangle has to be set first.
void uiScroll::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
    const float length = Height(m_rect) - 2 * kRowHeight - kRowHeight * static_cast<float>(maximum - minimum);
    m_thumbLength = std::max(static_cast<int>(length), static_cast<int>(kRowHeight));
}

float uiScroll::Travel() const { return Height(m_rect) - 2 * kRowHeight - static_cast<float>(m_thumbLength); }

// For height 144 and range 0 to 5 the travel is 60, so position 2 puts the thumb 12 + 24 = 36
// below the top of the bar.
float uiScroll::ThumbTop() const {
    const int span = m_maximum - m_minimum;
    const float part = span != 0 ? static_cast<float>(m_position) / static_cast<float>(span) : 0;
    return m_rect.top + kRowHeight + Travel() * part;
}

UI* uiScroll::HitTest(int x, int y) {
    if (!Contains(m_rect, x, y)) {
        // Parts that are held keep their highlight outside the bar; the others lose it.
        if (!m_grabbed) m_overThumb = false;
        if (!m_upHeld) m_overUp = false;
        if (!m_downHeld) m_overDown = false;
        return nullptr;
    }
    const double now = NowMilliseconds();
    if (Contains(m_up, x, y)) {
        m_overUp = true;
        // A held arrow repeats from here, not from a timer: the position moves one step per hit
        // test that finds the cursor on the arrow more than kRepeatMilliseconds after the last
        // step. OnLButtonDown made the first step and set the time.
        if (m_upHeld && now - m_repeatTime > kRepeatMilliseconds) {
            SetPos(m_position - 1);
            m_repeatTime = now;
        }
    } else if (Contains(m_down, x, y)) {
        m_overDown = true;
        if (m_downHeld && now - m_repeatTime > kRepeatMilliseconds) {
            SetPos(m_position + 1);
            m_repeatTime = now;
        }
    } else {
        m_overUp = m_overDown = false;
        const float top = ThumbTop();
        m_overThumb = static_cast<float>(y) >= top && static_cast<float>(y) <= top + static_cast<float>(m_thumbLength);
    }
    return this;
}

void uiScroll::OnLButtonDown(int x, int y) {
    const float top = ThumbTop();
    if (Contains(m_up, x, y)) {
        m_upHeld = true;
        m_repeatTime = NowMilliseconds();
        SetPos(m_position - 1);
    } else if (Contains(m_down, x, y)) {
        m_downHeld = true;
        m_repeatTime = NowMilliseconds();
        SetPos(m_position + 1);
    } else if (static_cast<float>(y) >= top && static_cast<float>(y) <= top + static_cast<float>(m_thumbLength)) {
        m_grabbed = true;
        m_anchorX = x;
        m_anchorY = y;
    } else if (static_cast<float>(y) < top) {
        // A press on the bare track moves two steps towards the cursor, against one for an arrow.
        SetPos(m_position - 2);
    } else {
        SetPos(m_position + 2);
    }
}

void uiScroll::OnLButtonUp(int, int) { m_grabbed = m_upHeld = m_downHeld = m_overThumb = m_overUp = m_overDown = false; }

void uiScroll::OnMouseDrag(int, int y) {
    // Only a grabbed thumb follows the mouse; a press on the track has no anchor to measure from.
    if (m_upHeld || m_downHeld || !m_grabbed) return;
    const int span = m_maximum - m_minimum;
    // Mouse distance for one step, at least 1 so that a long range still needs movement. A travel
    // of 108 over 20 steps gives 5.
    const int step = std::max(span > 0 ? static_cast<int>(Travel() / static_cast<float>(span)) : 1, 1);
    if (y - m_anchorY >= step) {
        // One drag event moves at most one step, however far the mouse went, and the anchor then
        // restarts at the current y.
        SetPos(m_position + 1);
        m_anchorY = y;
    } else if (m_anchorY - y >= step) {
        SetPos(m_position - 1);
        m_anchorY = y;
    }
}

void uiScroll::Draw() {
    m_track.Draw(m_rect, m_color);
    (m_upHeld ? m_upPressed : m_overUp ? m_upOver : m_upNormal).Draw(m_up, m_color);
    (m_downHeld ? m_downPressed : m_overDown ? m_downOver : m_downNormal).Draw(m_down, m_color);
    const float top = ThumbTop();
    (m_grabbed     ? m_thumbPressed
     : m_overThumb ? m_thumbOver
                   : m_thumbNormal)
        .Draw({m_rect.left, top, m_rect.right, top + static_cast<float>(m_thumbLength)}, m_color);
}

// --- uiComboBox -------------------------------------------------------------------------------------------------

uiComboBox::~uiComboBox() = default;

bool uiComboBox::Init(const WidgetInit& init) {
    m_layout = init.layout;
    PlaceBox(init.rect);
    return m_boxTexture.Load(init.Attribute("texture")) && m_listTexture.Load(init.Attribute("textureEx")) &&
           m_normal.Load(init.Attribute("normal")) && m_downTexture.Load(init.Attribute("down")) &&
           m_highlightTexture.Load(init.Attribute("highlight")) && m_itemTexture.Load(init.Attribute("bkg"));
}

// The widget's own rectangle is the closed box, one row high. The list is left with no height, so
// a caller that already has items must extend m_list.bottom again, as UpdateLayout does.
void uiComboBox::PlaceBox(const UIRect& area) {
    const float l = area.left, t = area.top, r = area.right;
    m_rect = m_box = {l, t, r, t + kRowHeight};
    m_button = {r - kRowHeight, t, r, t + kRowHeight};
    m_list = {l, t + kRowHeight, r, t + kRowHeight};
    m_itemHighlight = {l, t + kRowHeight, r, t + 2 * kRowHeight};
}

void uiComboBox::UpdateLayout() {
    PlaceBox(ApplyLayout(m_layout, m_rect, m_parent));
    // The items follow the box, so an open list still lines up after a resize.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const float top = m_box.top + kRowHeight * static_cast<float>(i + 1);
        m_items[i]->SetRect({m_box.left + 2, top, m_box.right, top + kRowHeight});
    }
    m_list.bottom = m_box.bottom + kRowHeight * static_cast<float>(m_items.size());
    if (m_toolTip.Get()) m_toolTip.Get()->UpdateLayout();
}

UI* uiComboBox::FindChild(const char* name) {
    if (!name) return nullptr;
    for (auto& item : m_items)
        if (item->GetName() == std::string(name)) return item.get();
    ToolTip* t = m_toolTip.Get();
    return t && std::string(t->GetName()) == name ? t : nullptr;
}

int uiComboBox::InsertString(const char* text) {
    if (!text) return -1;
    const int index = static_cast<int>(m_items.size());
    char name[300];
    // Items are named after the box and their index, so the third item of a box called Mode is
    // found as "ModeText2". A name too long for the buffer is cut off by snprintf.
    std::snprintf(name, sizeof name, "%sText%d", m_name.c_str(), index);
    auto item = std::make_unique<uiText>(name, this, text, kFieldText, 0);
    // Row 0 lies directly under the box, hence index + 1; the same formula is used in UpdateLayout
    // and the two must agree.
    const float top = m_box.top + kRowHeight * static_cast<float>(index + 1);
    item->SetRect({m_box.left + 2, top, m_box.right, top + kRowHeight});
    item->SetVisible(m_visible);
    m_items.push_back(std::move(item));
    m_list.bottom += kRowHeight;
    return index;
}

void uiComboBox::SetCurSel(int index) {
    if (index >= 0 && index < static_cast<int>(m_items.size())) m_selection = index;
}

void uiComboBox::Clear() {
    m_items.clear();
    // Selection 0 with no items is allowed: Draw checks the bounds, and the next string inserted
    // becomes the selected one.
    m_selection = 0;
    m_hovered = -1;
    m_list = {m_box.left, m_box.bottom, m_box.right, m_box.bottom};
}

UI* uiComboBox::HitTest(int x, int y) {
    if (!m_open) return Contains(m_box, x, y) ? this : nullptr;
    const UIRect area{m_box.left, m_box.top, m_box.right, m_list.bottom};
    if (!Contains(area, x, y)) return nullptr;
    const int row = static_cast<int>((static_cast<float>(y) - m_list.top) / kRowHeight);
    // The test against the list's top is needed because the cast truncates towards zero: with the
    // top at 112, y = 105 gives -0.58 and so row 0, although the cursor is still on the box.
    if (static_cast<float>(y) >= m_list.top && row >= 0 && row < static_cast<int>(m_items.size())) {
        m_hovered = row;
        const float top = m_list.top + kRowHeight * static_cast<float>(row);
        m_itemHighlight = {m_box.left, top, m_box.right, top + kRowHeight};
    }
    return this;
}

void uiComboBox::SetOpen(bool open) {
    // Returning early when nothing changes means the window is told once per opening or closing.
    if (open == m_open) return;
    m_open = open;
    if (auto* window = dynamic_cast<uiWindow*>(m_parent)) window->SetOpenList(this, open);
}

void uiComboBox::OnLButtonDown(int x, int y) {
    if (!m_open) {
        SetOpen(true);
        m_down = true;
        m_highlight = false;
        return;
    }
    const float fy = static_cast<float>(y);
    // With the list open, a press on the box closes it and keeps the selection, a press outside
    // closes it too, and a press on a row selects that row first.
    if (Contains(m_box, x, y)) {
        SetOpen(false);
        m_down = false;
        m_highlight = true;
        return;
    }
    if (!Contains({m_box.left, m_box.top, m_box.right, m_list.bottom}, x, y)) {
        SetOpen(false);
        m_down = false;
        return;
    }
    const int row = static_cast<int>((fy - m_list.top) / kRowHeight);
    if (fy >= m_list.top && row >= 0 && row < static_cast<int>(m_items.size())) {
        m_selection = row;
        SetOpen(false);
        m_down = false;
    }
}

void uiComboBox::OnMouseEnter(int x, int y) {
    // Hover changes are ignored while the list is open, so no tooltip opens over it.
    if (m_open) return;
    m_highlight = true;
    m_toolTip.Open(x, y);
}

void uiComboBox::OnMouseLeave() {
    if (m_open) return;
    m_highlight = false;
    m_toolTip.Close();
}

void uiComboBox::SetVisible(bool visible) {
    m_visible = visible;
    for (auto& item : m_items)
        item->SetVisible(visible);
}

void uiComboBox::Draw() {
    m_boxTexture.Draw(m_box, m_color);
    (m_down ? m_downTexture : m_highlight ? m_highlightTexture : m_normal).Draw(m_button, m_color);
    if (m_open) {
        m_listTexture.Draw(m_list, m_color);
        if (m_hovered >= 0) m_itemTexture.Draw(m_itemHighlight, m_color);
    }
    if (m_selection >= 0 && m_selection < static_cast<int>(m_items.size())) {
        uiText& selected = *m_items[static_cast<size_t>(m_selection)];
        // The selected item's one text widget serves both its list row and the box. Its rectangle
        // is copied, changed for one draw and put back; otherwise the open list would draw that
        // item in the box instead of its row.
        const UIRect home = selected.GetRect();
        selected.SetRect({m_box.left + 2, m_box.top, m_box.right - kRowHeight, m_box.bottom});
        selected.Draw();
        selected.SetRect(home);
    }
    if (m_open)
        for (auto& item : m_items)
            item->Draw();
}

} // namespace th
