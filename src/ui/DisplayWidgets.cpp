// Text, picture, push button, check button, tooltip and progress bar.
// Builds on the widget base, the renderer's 2D drawing and the script system for click scripts.
#include "ui/DisplayWidgets.h"

#include <algorithm>
#include <cstdint>

#include "core/math/MathLib.h"
#include "render/Renderer.h"

namespace th {

// --- uiText ---------------------------------------------------------------------------------------------------

uiText::uiText(const std::string& name, UI* parent, const std::string& text, const Color& color, int font)
    : Widget(name, parent, color), m_text(text), m_font(font) {}

// Plain text goes to the renderer unmeasured; only wrapped or shortened text takes the path
// through Lines(), which also sets the m_lineHeight used to step down.
void uiText::Draw() {
    if (!g_renderer) return;
    if (!m_wrap && !m_ellipsize) {
        g_renderer->DrawText(m_rect.left, m_rect.top, m_text.c_str(), m_color, m_font);
        return;
    }
    float y = m_rect.top;
    for (const std::string& line : Lines()) {
        g_renderer->DrawText(m_rect.left, y, line.c_str(), m_color, m_font);
        y += m_lineHeight;
    }
}

// Returns the lines to draw, measuring again only when the text, the box width or the font differs
// from the last call. The reference points at the member cache, so its contents change with the
// next rebuild.
const std::vector<std::string>& uiText::Lines() {
    const float width = Width(m_rect);
    if (m_linesText == m_text && m_linesWidth == width && m_linesFont == m_font) return m_lines;
    m_linesText = m_text, m_linesWidth = width, m_linesFont = m_font;
    m_lines.clear();
    float w = 0;
    // Only the height matters here: "Ag" has a tall letter and a descender, so every line gets the
    // same spacing whatever its own letters are.
    MeasureUIText("Ag", m_font, w, m_lineHeight);
    if (!m_wrap) {
        float h = 0;
        MeasureUIText(m_text.c_str(), m_font, w, h);
        if (!m_ellipsize || w <= width) {
            m_lines.push_back(m_text);
            return m_lines;
        }
        // As many letters as fit before the dots (none when even the dots do not fit).
        std::string kept = m_text;
        // The whole text is already known to be too wide, so one character goes before the first
        // measurement. Blanks at the cut go too: "Play now" shortened into its second word ends as
        // "Play..." and not "Play ...".
        do {
            kept.pop_back();
            while (!kept.empty() && kept.back() == ' ')
                kept.pop_back();
            MeasureUIText((kept + "...").c_str(), m_font, w, h);
        } while (!kept.empty() && w > width);
        m_lines.push_back(kept + "...");
        return m_lines;
    }
    // Greedy: as many words as fit. A word wider than the box by itself (a folder's path) is broken after its
    // last '/' that fits, else where it fills the line.
    std::string line;
    size_t at = 0;
    while (at < m_text.size()) {
        // Splits at single blanks, so two blanks in a row yield an empty word, and joining it with
        // " " keeps the extra space inside a line.
        const size_t blank = m_text.find(' ', at);
        std::string word = m_text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? m_text.size() : blank + 1;
        while (true) {
            const std::string candidate = line.empty() ? word : line + " " + word;
            float h = 0;
            MeasureUIText(candidate.c_str(), m_font, w, h);
            // A word of one character cannot be split further and is accepted at any width;
            // without that, a very narrow box would keep this loop running for ever.
            if (w <= width || word.size() <= 1) {
                line = candidate;
                break;
            }
            // The word does not fit behind what is already on the line, so that line is finished
            // and the same word is tried again alone on an empty one.
            if (!line.empty()) {
                m_lines.push_back(line);
                line.clear();
                continue;
            }
            // Starts at 1 so that each pass removes at least one character, and stops at size - 1
            // at the latest, so something is always left in the word for the next pass.
            size_t fits = 1;
            while (fits + 1 < word.size()) {
                MeasureUIText(word.substr(0, fits + 1).c_str(), m_font, w, h);
                if (w > width) break;
                ++fits;
            }
            // With "data/maps/x" and 7 characters fitting, the search back from index 6 finds the
            // slash at 4, so "data/" becomes a line and "maps/x" goes round again. A slash at
            // index 0 is not used, as it would leave "/" alone on a line.
            const size_t slash = word.rfind('/', fits - 1);
            const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : fits;
            m_lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
    }
    // Empty text still gives one empty line, so the result of wrapping is never an empty list.
    if (!line.empty() || m_lines.empty()) m_lines.push_back(line);
    return m_lines;
}

// The first anchor decides: with its centre bit set, the rectangle shrinks to the measured text in
// the middle of the area; otherwise the text takes the whole area.
void uiText::UpdateLayout() {
    const UIRect area = ApplyLayout(m_layout, m_rect, m_parent);
    if (!m_layout.anchors.empty() && (m_layout.anchors.front().point & AnchorCenter)) CentreIn(area);
    else m_rect = area;
}

void uiText::CentreIn(const UIRect& area) {
    float w = 0, h = 0;
    MeasureUIText(m_text.c_str(), m_font, w, h);
    // The th:: is needed because the member function of the same name hides the free one.
    m_rect = th::CentreIn(area, w, h);
}

// Cuts the text or pads it with NUL characters; a negative length counts as 0. The padding is not
// drawn, since drawing and measuring receive the text as a C string.
void uiText::SetTextLength(int length) { m_text.resize(static_cast<size_t>(std::max(length, 0)), '\0'); }

void uiText::GetPosition(int& x, int& y) {
    x = static_cast<int>(m_rect.left);
    y = static_cast<int>(m_rect.top);
}

void uiText::SetPosition(float x, float y) {
    m_rect.left = x;
    m_rect.top = y;
}

// --- Tooltips ---------------------------------------------------------------------------------------------------

void ToolTipHolder::Open(int x, int y) {
    // A widget without a tooltip may call this freely. The holder keeps ownership and passes on
    // only a plain pointer.
    if (!m_toolTip) return;
    m_toolTip->SetVisible(true);
    m_toolTip->OnMouseEnter(x, y);
    OpenToolTip(m_toolTip.get());
}

void ToolTipHolder::Close() {
    // Hiding is enough to take the tip off the screen, since CUIManager::Draw() skips a tooltip
    // that is not visible.
    if (m_toolTip) m_toolTip->SetVisible(false);
}

bool uiToolTip::Init(const WidgetInit& init) {
    // The layout's colour is the label's (light on the tip's dark panel); tinting the tip with it as well
    // would colour the whole box. The tip is drawn as its picture is.
    m_color = Color{1, 1, 1, 1};
    return m_texture.Load(init.Attribute("texture"));
}

UI* uiToolTip::FindChild(const char* name) {
    // Building a std::string from the name makes == compare the characters instead of two
    // pointers.
    return m_text && name && m_text->GetName() == std::string(name) ? m_text.get() : nullptr;
}

// Takes ownership of the child in either case: a text becomes the label, deleting any earlier one,
// and anything else is deleted at once. The caller must not use a rejected child afterwards.
void uiToolTip::AddChild(UI* child) {
    if (auto* text = dynamic_cast<uiText*>(child)) m_text.reset(text);
    else delete child;
}

void uiToolTip::Draw() {
    m_texture.Draw(m_rect, m_color);
    if (m_text) m_text->Draw();
}

void uiToolTip::SetVisible(bool visible) {
    m_visible = visible;
    if (m_text) m_text->SetVisible(visible);
}

// The box is derived from the size of its text, so a new text size has to place it again.
void uiToolTip::SetTextSize(float width, float height) {
    m_textWidth = width;
    m_textHeight = height;
    Place();
}

// The box is the text plus kPadding on every side. On a screen 800 wide, a text 100 wide gives a
// right edge of 799 and a left edge of 699 - 2 * kPadding; the label, inset by the padding, is
// then exactly 100 wide again.
void uiToolTip::Place() {
    const float screenWidth = ScreenArea().right;
    // Pinned to the right edge of the screen above a fixed line, whatever the screen size.
    m_rect = {screenWidth - m_textWidth - 2 * kPadding - 1, kBottom + 1 - m_textHeight - 2 * kPadding - 1, screenWidth - 1,
              kBottom};
    if (m_text)
        m_text->SetRect({m_rect.left + kPadding, m_rect.top + kPadding, m_rect.right - kPadding, m_rect.bottom - kPadding});
}

// --- uiPicture --------------------------------------------------------------------------------------------------

bool uiPicture::Init(const WidgetInit& init) {
    m_rect = init.rect;
    m_layout = init.layout;
    return m_texture.Load(init.Attribute("texture"));
}

// Sets up a picture from a path and a rectangle instead of layout attributes; m_layout stays as it
// was.
bool uiPicture::InitTexture(const char* path, const UIRect& rect) {
    m_rect = rect;
    return m_texture.Load(path);
}

UI* uiPicture::FindChild(const char* name) {
    ToolTip* t = m_toolTip.Get();
    return t && name && std::string(t->GetName()) == name ? t : nullptr;
}

void uiPicture::Draw() { m_texture.Draw(m_rect, m_color); }

void uiPicture::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    if (m_toolTip.Get()) m_toolTip.Get()->UpdateLayout();
}

// --- uiButton ---------------------------------------------------------------------------------------------------

bool uiButton::Init(const WidgetInit& init) {
    m_rect = init.rect;
    m_layout = init.layout;
    m_clickScript = init.Script("OnClick");
    // An attribute that is absent leaves the offset at the value it already has.
    if (const char* x = init.Attribute("xOffset")) m_captionOffsetX = ParseInt(x);
    if (const char* y = init.Attribute("yOffset")) m_captionOffsetY = ParseInt(y);
    // The && stops at the first texture that fails to load, so after a false result the later ones
    // have not been tried.
    return m_normal.Load(init.Attribute("normal")) && m_downTexture.Load(init.Attribute("down")) &&
           m_highlightTexture.Load(init.Attribute("highlight"));
}

UI* uiButton::FindChild(const char* name) {
    if (!name) return nullptr;
    if (m_caption && m_caption->GetName() == std::string(name)) return m_caption.get();
    ToolTip* t = m_toolTip.Get();
    return t && std::string(t->GetName()) == name ? t : nullptr;
}

void uiButton::AddChild(UI* child) {
    if (auto* text = dynamic_cast<uiText*>(child)) m_caption.reset(text);
    else delete child;
}

void uiButton::Draw() {
    // Pressed wins over highlighted, since a button held down under the cursor has both flags set.
    const UITexture& texture = m_down ? m_downTexture : m_highlight ? m_highlightTexture : m_normal;
    texture.Draw(m_rect, m_color);
    if (m_caption) m_caption->Draw();
}

void uiButton::SetVisible(bool visible) {
    m_visible = visible;
    // The caption carries its own visible flag, which has to follow the button's.
    if (m_caption) m_caption->SetVisible(visible);
    // A tooltip opens when the cursor comes, never because the button is shown again.
    if (m_toolTip.Get() && !visible) m_toolTip.Get()->SetVisible(false);
}

void uiButton::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    // The caption is centred on the button's new rectangle, so this has to come after m_rect is
    // set.
    if (m_caption) m_caption->CentreIn(m_rect);
    if (m_toolTip.Get()) m_toolTip.Get()->UpdateLayout();
}

// Shifts the caption by the pressed offset, +1 when the button goes down and -1 when it comes up.
// Callers do this only when m_down changes; an unpaired call would leave the caption displaced.
void uiButton::MoveCaption(int sign) {
    if (m_caption) m_caption->MoveBy(static_cast<float>(sign * m_captionOffsetX), static_cast<float>(sign * m_captionOffsetY));
}

void uiButton::OnClick(int, int) { RunWidgetScript(m_clickScript); }

// Two flags describe a press: m_armed says it began on this button and lasts until the release,
// while m_down says the button is shown pressed and drops when the cursor leaves.
void uiButton::OnLButtonDown(int, int) {
    if (!m_down) MoveCaption(+1);
    m_down = m_armed = true;
}

void uiButton::OnLButtonUp(int x, int y) {
    // Only a release with the button still shown pressed is a click. Press, drag off and release:
    // OnMouseLeave() has cleared m_down, so nothing runs, though the release still arrives here
    // through the focus and disarms the button.
    const bool click = m_down;
    if (m_down) MoveCaption(-1);
    m_down = m_armed = false;
    // The script may hide or rebuild this window, so the flags are settled before it runs.
    if (click) OnClick(x, y);
}

// Runs the script directly, without the pressed look; its result tells CUIManager::HandleKey()
// whether the key was taken.
bool uiButton::OnEnter() { return RunWidgetScript(m_clickScript); }

void uiButton::OnMouseEnter(int x, int y) {
    m_highlight = true;
    // The cursor has come back with the press still pending, so the button goes down again and a
    // release now counts as a click.
    if (m_armed && !m_down) {
        m_down = true;
        MoveCaption(+1);
    } else if (!m_armed && m_down) {
        m_down = false;
        MoveCaption(-1);
    }
    m_toolTip.Open(x, y);
}

void uiButton::OnMouseLeave() {
    m_highlight = false;
    // m_armed is deliberately left set, so that returning before the release presses the button
    // again.
    if (m_down) {
        m_down = false;
        MoveCaption(-1);
    }
    m_toolTip.Close();
}

// --- uiCheckButton ----------------------------------------------------------------------------------------------

bool uiCheckButton::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_rect = init.rect;
    return m_normal.Load(init.Attribute("normal")) && m_downTexture.Load(init.Attribute("down")) &&
           m_highlightTexture.Load(init.Attribute("highlight")) && m_check.Load(init.Attribute("check"));
}

UI* uiCheckButton::FindChild(const char* name) {
    if (!name) return nullptr;
    if (m_caption && m_caption->GetName() == std::string(name)) return m_caption.get();
    ToolTip* t = m_toolTip.Get();
    return t && std::string(t->GetName()) == name ? t : nullptr;
}

void uiCheckButton::AddChild(UI* child) {
    if (auto* text = dynamic_cast<uiText*>(child)) m_caption.reset(text);
    else delete child;
}

// Splits the area into a square box at its top left and a caption to the right of it. The caption
// is centred over the height of the area, not of the box: in an area 30 high, a text 20 high
// starts 5 below the top.
void uiCheckButton::PlaceFrom(const UIRect& area) {
    if (m_caption) {
        float w = 0, h = 0;
        MeasureUIText(m_caption->GetText(), m_caption->GetFont(), w, h);
        const float left = area.left + kBoxSize + kCaptionGap;
        const float top = area.top + (Height(area) - h) * 0.5f;
        m_caption->SetRect({left, top, left + w, top + h});
    }
    m_rect = {area.left, area.top, area.left + kBoxSize, area.top + kBoxSize};
}

void uiCheckButton::Draw() {
    const UITexture& texture = m_down ? m_downTexture : m_highlight ? m_highlightTexture : m_normal;
    texture.Draw(m_rect, m_color);
    // The mark is a separate picture laid over whichever state texture was drawn, so a checked
    // button needs no textures of its own.
    if (m_checked) m_check.Draw(m_rect, m_color);
    if (m_caption) m_caption->Draw();
}

void uiCheckButton::SetVisible(bool visible) {
    m_visible = visible;
    if (m_caption) m_caption->SetVisible(visible);
}

void uiCheckButton::UpdateLayout() {
    PlaceFrom(ApplyLayout(m_layout, m_rect, m_parent));
    if (m_toolTip.Get()) m_toolTip.Get()->UpdateLayout();
}

void uiCheckButton::OnLButtonUp(int x, int y) {
    // As with uiButton, the click counts only while m_down is set, and the flags are cleared
    // before OnClick() runs. There is no caption shift to undo here.
    const bool click = m_down;
    m_down = m_armed = false;
    if (click) OnClick(x, y);
}

void uiCheckButton::OnMouseEnter(int x, int y) {
    m_highlight = true;
    // Resumes a press that began here and was dragged off; OnMouseLeave() clears m_down but keeps
    // m_armed for this.
    if (m_armed) m_down = true;
    m_toolTip.Open(x, y);
}

void uiCheckButton::OnMouseLeave() {
    m_highlight = m_down = false;
    m_toolTip.Close();
}

// --- uiProgress -------------------------------------------------------------------------------------------------

bool uiProgress::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_rect = init.rect;
    // The bar starts empty: the fill shares the left, top and bottom edges and has no width until
    // Step() moves its right edge.
    m_fill = {m_rect.left, m_rect.top, m_rect.left, m_rect.bottom};
    return m_background.Load(init.Attribute("textureBkg")) && m_inside.Load(init.Attribute("textureInside"));
}

UI* uiProgress::FindChild(const char* name) {
    return m_caption && name && m_caption->GetName() == std::string(name) ? m_caption.get() : nullptr;
}

void uiProgress::AddChild(UI* child) {
    if (auto* text = dynamic_cast<uiText*>(child)) m_caption.reset(text);
    else delete child;
}

void uiProgress::Draw() {
    // The order matters: the fill covers the background, and the caption stays readable on top of
    // both.
    m_background.Draw(m_rect, m_color);
    m_inside.Draw(m_fill, m_color);
    if (m_caption) m_caption->Draw();
}

void uiProgress::SetVisible(bool visible) {
    m_visible = visible;
    if (m_caption) m_caption->SetVisible(visible);
}

void uiProgress::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    m_fill = {m_rect.left, m_rect.top, m_rect.left, m_rect.bottom};
    if (m_caption) m_caption->CentreIn(m_rect);
}

// Advances the position by one step, held within the range, and resizes the fill to match. A
// negative step moves the bar back, down to the minimum at most.
void uiProgress::Step() {
    // Position, step and range come from scripts: summed and divided in wider types.
    const int64_t next = static_cast<int64_t>(m_position) + m_step;
    // With a range of 0 to 100, a position of 95 and a step of 10 give 105, which is cut to 100.
    // The maximum is applied last, so it wins if the minimum is larger.
    m_position = static_cast<int>(std::min<int64_t>(std::max<int64_t>(next, m_minimum), m_maximum));
    // An empty range shows a full bar rather than dividing by zero.
    const double span = static_cast<double>(m_maximum) - m_minimum;
    const double part = span > 0 ? (static_cast<double>(m_position) - m_minimum) / span : 1.0;
    // The fill is the covered part of the width: position 25 in 0 to 100 on a bar 200 wide puts
    // the right edge 50 past the left.
    m_fill.right = m_rect.left + static_cast<float>(Width(m_rect) * part);
}

} // namespace th
