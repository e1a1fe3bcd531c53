// The widgets that take input beyond a click: the one-line edit box, the horizontal slider, the vertical
// scroll bar (inside lists) and the drop-down combo box. All rows are 12 units high, the small font's height.
#pragma once

#include <memory>
#include <vector>

#include "ui/DisplayWidgets.h"

namespace th {

// Holds the state of four input widgets and the small handlers that only set flags or clamp
// values. Handlers change that state, and the draw methods pick textures and places from it. The
// edit box and combo box own uiText children for what they show, while the slider and scroll bar
// keep plain integer positions within a range. Losing focus deactivates the edit box and closes
// the combo box's list. For the slider and scroll bar, the range has to be set before the
// position, since SetPos clamps to the limits in force.
class uiEditBox final : public Widget<EditBox> {
public:
    static constexpr float kCaretStart = 3;
    static constexpr int kMaxCharacters = 127;
    static constexpr double kBlinkMilliseconds = 500;

    uiEditBox(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "EditBox"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    // Fades just the background: the caret and the text are drawn with colours of their own.
    void SetAlpha(float alpha) override { m_color.a = alpha; }
    void UpdateLayout() override;
    void OnLButtonDown(int x, int y) override;
    bool OnEnter() override;
    bool OnKey(int code, bool pressed) override;
    bool OnChar(int code) override;
    // The text and caret index are kept, but the next press finds the box inactive and puts the
    // caret at the start.
    void OnLoseFocus() override { m_active = false; }
    bool TakesInput() override { return true; }

    const char* GetText() override;
    void SetText(const char* text) override;
    void SetActive(bool active) override { m_active = active; }

    bool IsActive() const { return m_active; }
    int GetCaretIndex() const { return m_caretIndex; }

private:
    float CharWidth(unsigned char c) const;
    std::string& Buffer();
    void ResetText();
    void Touch();

    bool m_active = false, m_caretShown = false;
    std::string m_enterScript;
    // Enter leaves the text as it is (a name the script may refuse, to be corrected), instead of emptying
    // the box for the next line as the console's does.
    bool m_keepText = false;
    // Counts characters in front of the caret, from 0 to the text's length.
    int m_caretIndex = 0;
    // The caret offset is measured from the box's left edge and includes kCaretStart; the text
    // width does not include it.
    float m_caretX = kCaretStart, m_textWidth = 0;
    // Characters typed since the box was last emptied, less those deleted; OnChar compares it with
    // kMaxCharacters.
    int m_count = 0;
    double m_blinkTime = 0;
    Color m_textColor = kBlack, m_caretColor = kBlack;
    UITexture m_background, m_caret;
    std::unique_ptr<uiText> m_text;
};

// A drag follows the mouse only if it began on the thumb. User movement goes through JumpTo, which
// runs the script, while SetPos moves the thumb silently.
class uiSlider final : public Widget<Slider> {
public:
    static constexpr float kThumbWidth = 6;

    uiSlider(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "Slider"; }
    UI* HitTest(int x, int y) override;
    void Draw() override;
    void UpdateLayout() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override { m_dragging = m_overThumb = false; }
    void OnMouseDrag(int x, int y) override;
    bool TakesInput() override { return true; }

    void GetRange(int& minimum, int& maximum) override { minimum = m_minimum, maximum = m_maximum; }
    // Stores the limits without touching the position or the thumb; the next SetPos clamps and
    // places them.
    void SetRange(int minimum, int maximum) override { m_minimum = minimum, m_maximum = maximum; }
    int GetPos() override { return m_position; }
    void SetPos(int position) override;

    const UIRect& GetThumb() const { return m_thumb; }

private:
    void PlaceTrack(const UIRect& area);
    void PlaceThumb();
    void JumpTo(int x);

    // HitTest sets m_overThumb and the following press reads it to choose between dragging and
    // jumping.
    bool m_dragging = false, m_overThumb = false;
    int m_minimum = 0, m_maximum = 100, m_position = 0;
    std::string m_moveScript;
    UIRect m_thumb;
    UITexture m_track, m_thumbNormal, m_thumbHighlight;
};

// Keeps a position for its owner to read and runs no script when it changes. The thumb's place is
// computed from the position on demand, but its length is stored by SetRange.
class uiScroll final : public Widget<Scroll> {
public:
    static constexpr double kRepeatMilliseconds = 150;

    uiScroll(const std::string& name, UI* owner) : Widget(name, owner, kWhite) {}
    // Loads the ten textures and takes the rectangle its owner gives.
    bool Init(const UIRect& rect);

    const char* GetType() override { return "Scroll"; }
    UI* HitTest(int x, int y) override;
    void Draw() override;
    // Its owner places it; this only sets the two button rectangles again.
    void UpdateLayout() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override;
    void OnMouseDrag(int x, int y) override;
    // Wheel up lowers the position, the same direction as the up arrow.
    void OnWheel(bool up) override { SetPos(m_position + (up ? -1 : 1)); }
    // Leaving stops a held arrow but does not clear m_grabbed, so a thumb drag carries on outside
    // the bar until the button is released.
    void OnMouseLeave() override { m_upHeld = m_downHeld = m_overThumb = m_overUp = m_overDown = false; }
    bool TakesInput() override { return true; }

    void GetRange(int& minimum, int& maximum) override { minimum = m_minimum, maximum = m_maximum; }
    void SetRange(int minimum, int maximum) override;
    int GetPos() override { return m_position; }
    // With this order of min and max, reversed limits give the maximum, where std::clamp would be
    // undefined.
    void SetPos(int position) override { m_position = std::min(std::max(position, m_minimum), m_maximum); }

    float ThumbTop() const;
    int GetThumbLength() const { return m_thumbLength; }

private:
    float Travel() const;

    bool m_grabbed = false, m_upHeld = false, m_downHeld = false;
    bool m_overThumb = false, m_overUp = false, m_overDown = false;
    double m_repeatTime = 0;
    int m_minimum = 0, m_maximum = 0, m_position = 0, m_thumbLength = 12;
    // Where the thumb was grabbed; m_anchorY moves along with each step of the drag.
    int m_anchorX = 0, m_anchorY = 0;
    UIRect m_up, m_down;
    UITexture m_track, m_upNormal, m_upOver, m_upPressed, m_downNormal, m_downOver, m_downPressed;
    UITexture m_thumbNormal, m_thumbOver, m_thumbPressed;
};

// Closed, it answers hits on its box alone; open, the hit area grows to include the list. Choosing
// a row stores its index and runs no script, so the owner reads GetCurSel.
class uiComboBox final : public Widget<ComboBox> {
public:
    uiComboBox(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    ~uiComboBox() override;
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "ComboBox"; }
    UI* FindChild(const char* name) override;
    void SetToolTip(ToolTip* toolTip) override {
        if (toolTip) m_toolTip.Set(toolTip);
    }
    UI* HitTest(int x, int y) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;
    void OnLButtonDown(int x, int y) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave() override;
    void OnLoseFocus() override {
        // Goes through SetOpen instead of clearing m_open, so that the parent window also learns
        // the list is closed.
        SetOpen(false);
        m_down = m_highlight = false;
    }
    bool TakesInput() override { return true; }

    int InsertString(const char* text) override;
    int GetCurSel() override { return m_selection; }
    void SetCurSel(int index) override;
    void Clear() override;

    bool IsOpen() const { return m_open; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const char* GetItemText(int index) const {
        // An index out of range gives an empty string, not null.
        return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)]->GetText() : "";
    }
    const UIRect& GetBoxRect() const { return m_box; }
    const UIRect& GetListRect() const { return m_list; }

private:
    void PlaceBox(const UIRect& area);
    // Opens or closes the list, telling the window it lies in, which draws an open list over its other widgets.
    void SetOpen(bool open);

    bool m_highlight = false, m_open = false, m_down = false;
    // Both are indices into m_items. m_hovered is -1 until the cursor has been on a row, and keeps
    // the last row when the cursor moves back to the box.
    int m_selection = 0, m_hovered = -1;
    // m_list reaches from under the box to the last item's bottom even while closed; m_open
    // decides whether it is drawn and hit.
    UIRect m_box, m_button, m_list, m_itemHighlight;
    UITexture m_boxTexture, m_listTexture, m_normal, m_downTexture, m_highlightTexture, m_itemTexture;
    // Owned here, in row order: an item's index is also its row. Clear destroys them, so pointers
    // from FindChild do not outlive it.
    std::vector<std::unique_ptr<uiText>> m_items;
    ToolTipHolder m_toolTip;
};

} // namespace th
