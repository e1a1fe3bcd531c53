// The widgets that mostly show things: text, picture, push button, check button, tooltip and progress bar.
// Created by the layout loader; drawn through the renderer's textured rectangles and text.
#pragma once

#include <memory>

#include "ui/WidgetBase.h"

namespace th {

// Holds the state behind the simple display widgets and the small rules for changing it. Init()
// reads a widget's attributes and loads its textures, UpdateLayout() settles its rectangle and
// those of its caption and tooltip, and Draw() paints from that state. Mouse calls from the UI
// manager only set flags and open or close tooltips; the next Draw() turns the flags into a choice
// of texture. Captions and tooltips belong to the widget that holds them and are destroyed with
// it.
class uiToolTip;

class uiText final : public Widget<Text> {
public:
    uiText(const std::string& name, UI* parent, const std::string& text, const Color& color, int font);

    const char* GetType() override { return "Text"; }
    void Draw() override;
    void UpdateLayout() override;

    const char* GetText() override { return m_text.c_str(); }
    // Null is taken as empty text. The rectangle is not measured again, so centred text keeps its
    // old place until the next layout.
    void SetText(const char* text) override { m_text = text ? text : ""; }
    // Hands out the string itself, so callers can edit it without any notice. Lines() copes
    // because it compares the contents with its own copy.
    std::string& GetTextBuffer() override { return m_text; }
    int GetTextLength() override { return static_cast<int>(m_text.size()); }
    void SetTextLength(int length) override;
    void GetPosition(int& x, int& y) override;
    void SetPosition(float x, float y) override;
    const Color& GetColor() override { return m_color; }
    void SetColor(const Color& color) override { m_color = color; }
    int GetFont() override { return m_font; }
    void SetFont(int font) override { m_font = font; }

    void MoveBy(float dx, float dy) { m_rect = Offset(m_rect, dx, dy); }
    // Measures the text with its font and centres it in `area`.
    void CentreIn(const UIRect& area);
    // A wrapped text (the layout's wrap="1") breaks at blanks into lines no wider than its rectangle.
    void SetWrap(bool wrap) { m_wrap = wrap; }
    // A one-line text that ends in "..." where it would run past its rectangle (the layout's ellipsize="1");
    // GetText still gives the whole text.
    void SetEllipsize(bool ellipsize) { m_ellipsize = ellipsize; }
    // The lines the text is drawn in (one unless it wraps).
    const std::vector<std::string>& Lines();

private:
    std::string m_text;
    int m_font = 0;
    bool m_wrap = false, m_ellipsize = false;
    // The wrapped lines, kept until the text, font or width changes (nothing is measured per frame).
    std::vector<std::string> m_lines;
    // This copy, the width and the font below record what m_lines was built from. The -1 values
    // match no ordinary width or font, so the first call builds the lines.
    std::string m_linesText;
    float m_linesWidth = -1;
    int m_linesFont = -1;
    // Set by Lines() and zero until its first call.
    float m_lineHeight = 0;
};

// Shows and hides a widget's tooltip as the cursor comes and goes.
class ToolTipHolder {
public:
    // Takes ownership and destroys the tooltip held before; Get() only lends the pointer.
    void Set(ToolTip* toolTip) { m_toolTip.reset(toolTip); }
    ToolTip* Get() const { return m_toolTip.get(); }
    void Open(int x, int y);
    void Close();

private:
    std::unique_ptr<ToolTip> m_toolTip;
};

class uiPicture final : public Widget<Picture> {
public:
    uiPicture(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);
    // A picture made at run time (a list's row icon) from a texture path and a rectangle.
    bool InitTexture(const char* path, const UIRect& rect);

    const char* GetType() override { return "Picture"; }
    UI* FindChild(const char* name) override;
    void SetToolTip(ToolTip* toolTip) override {
        if (toolTip) m_toolTip.Set(toolTip);
    }
    void Draw() override;
    void UpdateLayout() override;
    void OnMouseEnter(int x, int y) override { m_toolTip.Open(x, y); }
    void OnMouseLeave() override { m_toolTip.Close(); }
    // Only to show its tooltip.
    bool TakesInput() override { return m_toolTip.Get() != nullptr; }

private:
    UITexture m_texture;
    ToolTipHolder m_toolTip;
};

class uiButton final : public Widget<UI> {
public:
    uiButton(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "Button"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    void SetToolTip(ToolTip* toolTip) override {
        if (toolTip) m_toolTip.Set(toolTip);
    }
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;
    void OnClick(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    bool OnEnter() override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave() override;
    void OnLoseFocus() override { m_highlight = m_down = m_armed = false; }
    bool TakesInput() override { return true; }

    bool IsDown() const { return m_down; }
    bool IsHighlighted() const { return m_highlight; }

private:
    void MoveCaption(int sign);

    // m_highlight means the cursor is on the button, m_down that it looks pressed and a release
    // will click, and m_armed that a press began here and has not ended. m_down is never set
    // without m_armed; the reverse happens while the cursor is dragged outside.
    bool m_highlight = false, m_down = false, m_armed = false;
    std::string m_clickScript;
    int m_captionOffsetX = 0, m_captionOffsetY = 0;
    std::unique_ptr<uiText> m_caption;
    UITexture m_normal, m_downTexture, m_highlightTexture;
    ToolTipHolder m_toolTip;
};

class uiCheckButton final : public Widget<CheckButton> {
public:
    static constexpr float kBoxSize = 12;
    static constexpr float kCaptionGap = 3;

    uiCheckButton(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "CheckButton"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    void SetToolTip(ToolTip* toolTip) override {
        if (toolTip) m_toolTip.Set(toolTip);
    }
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;
    void OnClick(int, int) override { m_checked = !m_checked; }
    void OnLButtonDown(int, int) override { m_down = m_armed = true; }
    void OnLButtonUp(int x, int y) override;
    void OnMouseEnter(int x, int y) override;
    void OnMouseLeave() override;
    bool TakesInput() override { return true; }

    bool IsChecked() override { return m_checked; }
    void SetChecked(bool checked) override { m_checked = checked; }

    // Places the 12 x 12 box and the caption from a laid-out rectangle.
    void PlaceFrom(const UIRect& area);

private:
    bool m_highlight = false, m_down = false, m_armed = false, m_checked = false;
    UITexture m_normal, m_downTexture, m_highlightTexture, m_check;
    std::unique_ptr<uiText> m_caption;
    ToolTipHolder m_toolTip;
};

// Its place comes from the text size and the screen width, not from the layout or the widget it
// belongs to.
class uiToolTip final : public Widget<ToolTip> {
public:
    static constexpr float kPadding = 8;
    static constexpr float kBottom = 363;

    // The half-transparent colour lasts only until Init() replaces it with opaque white.
    uiToolTip(const std::string& name, UI* parent) : Widget(name, parent, Color{1, 1, 1, 0.5f}) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "ToolTip"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override { Place(); }
    void SetTextSize(float width, float height) override;

private:
    void Place();

    UITexture m_texture;
    std::unique_ptr<uiText> m_text;
    // Both are zero until SetTextSize() is called, and a layout before that gives a tip of 16 x
    // 16, padding alone.
    float m_textWidth = 0, m_textHeight = 0;
};

class uiProgress final : public Widget<Progress> {
public:
    uiProgress(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "Progress"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;

    void GetRange(int& minimum, int& maximum) override { minimum = m_minimum, maximum = m_maximum; }
    // Neither the position nor the bar changes here; the next Step() brings the position into the
    // new range.
    void SetRange(int minimum, int maximum) override { m_minimum = minimum, m_maximum = maximum; }
    int GetStep() override { return m_step; }
    void SetStep(int step) override { m_step = step; }
    int GetPos() override { return m_position; }
    // Stored without a range check and without redrawing the bar. The next Step() adds its step
    // first and then clamps, so the bar never shows exactly this position unless the step is 0 or
    // the limits bring it back.
    void SetPos(int position) override { m_position = position; }
    void Step() override;

    const UIRect& GetFillRect() const { return m_fill; }

private:
    // With these defaults, ten calls of Step() take the bar from empty to full.
    int m_minimum = 0, m_maximum = 100, m_step = 10, m_position = 0;
    // Shares the left, top and bottom edges with the widget's rectangle; only the right edge
    // follows the position.
    UIRect m_fill;
    std::unique_ptr<uiText> m_caption;
    UITexture m_background, m_inside;
};

} // namespace th
