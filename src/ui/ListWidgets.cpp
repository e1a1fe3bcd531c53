// The list and the minimap.
// Builds on the input widgets (the list's scroll bar), the game's minimap drawing and the renderer's targets.
#include "ui/ListWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/InputEvent.h"
#include "core/math/MathLib.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/Texture.h"
#include "scene/SceneManager.h"

namespace th {
namespace {

// Lays out, draws and steers a scrolling list, and draws an overhead map whose clicks move the
// camera. Columns must be inserted before rows, because cells take their horizontal place from the
// column headers. Drawing, presses and the hover bar share one mapping: the list row is the first
// visible row plus the row within the window, and the first visible row is the scroll position
// while the bar is shown and 0 otherwise. For the map, the widget's area gives the inset map, the
// map gives the size of a render target, and Draw fills that target before showing it on the
// screen.
constexpr int kKeyUp = 38, kKeyDown = 40;

// One record for every list: the last press, to tell a double click.
struct PressRecord {
    // Tells a recorded press from the empty record; without it a press near (0, 0) early on the
    // clock would pass as the second of a pair.
    bool set = false;
    double time = 0;
    int x = 0, y = 0;
} s_lastPress;

// A negative b, the default, means that the format takes a single number. A result longer than 319
// characters is cut by snprintf.
std::string Named(const char* format, const std::string& base, int a, int b = -1) {
    char name[320];
    if (b < 0) std::snprintf(name, sizeof name, format, base.c_str(), a);
    else std::snprintf(name, sizeof name, format, base.c_str(), a, b);
    return name;
}

} // namespace

// --- uiList -----------------------------------------------------------------------------------------------------

uiList::uiList(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
uiList::~uiList() = default;

void uiList::ResetDoubleClick() { s_lastPress = PressRecord{}; }

bool uiList::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_rect = init.rect;
    m_showScript = init.Script("OnShow");
    m_doubleClickScript = init.Script("OnDbClick");
    // A missing attribute gives a null path, which Load refuses, so the list needs all four
    // textures.
    if (!m_background.Load(init.Attribute("texture")) || !m_columnTexture.Load(init.Attribute("column")) ||
        !m_hoverTexture.Load(init.Attribute("highlight")) || !m_selectionTexture.Load(init.Attribute("active")))
        return false;
    // One row height goes to the header: a list 120 units high shows (120 - 12) / 12 = 9 rows. A
    // part row is dropped, and a list too low for any gives 0, not a negative count.
    m_visibleRows = std::max(static_cast<int>((Height(m_rect) - kRowHeight) / kRowHeight), 0);
    m_scroll = std::make_unique<uiScroll>(m_name + "Scroll", this);
    return m_scroll->Init({m_rect.right - kRowHeight, m_rect.top, m_rect.right, m_rect.bottom});
}

int uiList::FirstVisibleRow() const { return m_scroll && m_scroll->IsVisible() ? m_scroll->GetPos() : 0; }

// With the bar hidden every row counts as being in the window; InsertItem shows the bar once the
// rows outnumber m_visibleRows.
int uiList::WindowRowCount() const { return m_scroll && m_scroll->IsVisible() ? m_visibleRows : static_cast<int>(m_rows.size()); }

// Leaves scrolling out: the row is counted from just below the header, so with the list's top at
// 100, row 2 starts at 100 + 12 + 24 = 136. Draw places the cells of a scrolled list itself.
UIRect uiList::RowRect(int row) const {
    const float top = m_rect.top + kRowHeight + kRowHeight * static_cast<float>(row);
    return {m_rect.left, top, m_rect.right, top + kRowHeight};
}

int uiList::InsertPicture(const char* texturePath) {
    const int index = static_cast<int>(m_pictures.size());
    auto picture = std::make_unique<uiPicture>(Named("%sPicture%d", m_name, index), this);
    // A picture that fails to load is not stored, so its index goes to the next one.
    if (!picture->InitTexture(texturePath, {m_rect.left, m_rect.top, m_rect.left + kRowHeight, m_rect.top + kRowHeight}))
        return -1;
    picture->SetVisible(m_visible);
    m_pictures.push_back(std::move(picture));
    return index;
}

int uiList::InsertColumn(const char* text, int width) {
    if (!text) return -1;
    const int index = static_cast<int>(m_columns.size());
    Column column;
    column.width = width;
    column.text = std::make_unique<uiText>(Named("%sColumnText%d", m_name, index), this, text, kFieldText, 0);
    column.text->SetVisible(m_visible);
    m_columns.push_back(std::move(column));
    PlaceColumns();
    return index;
}

// Cells are not moved here. UpdateLayout does that after this call, and a column added at the end
// leaves the earlier headers where they were.
void uiList::PlaceColumns() {
    float left = m_rect.left;
    for (Column& c : m_columns) {
        c.header = {left, m_rect.top, left + static_cast<float>(c.width), m_rect.top + kRowHeight};
        c.text->SetRect({c.header.left + 2, c.header.top, c.header.right, c.header.top + kRowHeight});
        left += static_cast<float>(static_cast<int>(Width(c.header)));
    }
}

// Changes only left and right, keeping the top and bottom the text already has. With a header from
// 100 to 180, column 0 runs from 114 to 192 and a later column from 102 to 180.
void uiList::PlaceCell(uiText& text, int column) const {
    const UIRect& h = m_columns[static_cast<size_t>(column)].header;
    const UIRect r = text.GetRect();
    // The first cell leaves room for the row's picture.
    if (column == 0) text.SetRect({h.left + kRowHeight + 2, r.top, h.right + kRowHeight, r.bottom});
    else text.SetRect({h.left + 2, r.top, h.right, r.bottom});
}

// Fills the list cell by cell: a row equal to the row count appends a row with its first cell, a
// smaller one adds the next cell to that row. With 3 rows, row 3 makes a new one, row 1 extends
// the second and row 4 gives -1. Returns the column filled, or -1 also for null text, a list
// without columns or a full row. The picture index counts only when the row is created; one out of
// range leaves the row without a picture.
int uiList::InsertItem(int row, const char* text, int pictureIndex) {
    const int count = static_cast<int>(m_rows.size());
    if (!text || row < 0 || row > count) return -1;
    if (row == count) {
        if (m_columns.empty()) return -1;
        Row r;
        if (pictureIndex >= 0 && pictureIndex < static_cast<int>(m_pictures.size()))
            r.picture = m_pictures[static_cast<size_t>(pictureIndex)].get();
        r.rect = RowRect(row);
        m_rows.push_back(std::move(r));
        // The excess is the highest first row: 12 rows in a window of 9 give a range of 0 to 3,
        // and position 3 shows rows 3 to 11.
        const int excess = static_cast<int>(m_rows.size()) - m_visibleRows;
        if (excess > 0 && m_scroll) {
            m_scroll->SetVisible(true);
            m_scroll->SetRange(0, excess);
        }
    }
    // Taken only after the push_back, which may move the rows in memory.
    Row& r = m_rows[static_cast<size_t>(row)];
    const int column = static_cast<int>(r.texts.size());
    if (column >= static_cast<int>(m_columns.size())) return -1;
    auto cell = std::make_unique<uiText>(Named("%sItemText%d%d", m_name, row, column), this, text,
                                         r.disabled ? kFieldTextDisabled : kFieldText, 0);
    cell->SetRect({0, r.rect.top, 0, r.rect.bottom});
    PlaceCell(*cell, column);
    cell->SetVisible(m_visible);
    r.texts.push_back(std::move(cell));
    return column;
}

// Rows hold plain pointers to these pictures, so they are reset first; otherwise Draw would follow
// pointers to destroyed pictures.
void uiList::ClearPictures() {
    for (Row& r : m_rows)
        r.picture = nullptr;
    m_pictures.clear();
}

// The columns go as well, so InsertColumn has to run again before InsertItem accepts a row. The
// pictures stay and keep their indices.
void uiList::ClearItems() {
    m_columns.clear();
    m_rows.clear();
}

// A disabled row that is selected counts as no choice here, while GetSelectedRow still reports it.
int uiList::GetCurSel() {
    if (!ValidRow(m_selected) || m_rows[static_cast<size_t>(m_selected)].disabled) return -1;
    return m_selected;
}

// Row -1 clears the selection; any other row out of range leaves it as it was. A disabled row can
// be selected.
void uiList::SetCurSel(int row) {
    if (row == -1 || ValidRow(row)) m_selected = row;
}

UIRect uiList::GetItemRect(int row, int column) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(m_rows[static_cast<size_t>(row)].texts.size())) return {};
    return m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)]->GetRect();
}

const char* uiList::GetItemText(int row, int column) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(m_rows[static_cast<size_t>(row)].texts.size())) return nullptr;
    return m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)]->GetText();
}

void uiList::SetItemText(int row, int column, const char* text) {
    if (!ValidRow(row) || column < 0 || column >= static_cast<int>(m_rows[static_cast<size_t>(row)].texts.size())) return;
    m_rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)]->SetText(text);
}

int uiList::GetItemData(int row) { return ValidRow(row) ? m_rows[static_cast<size_t>(row)].value : 0; }

void uiList::SetItemData(int row, int value) {
    if (ValidRow(row)) m_rows[static_cast<size_t>(row)].value = value;
}

// Recolours the cells already there; InsertItem reads the same flag for cells added later.
void uiList::SetItemDisabled(int row, bool disabled) {
    if (!ValidRow(row)) return;
    Row& r = m_rows[static_cast<size_t>(row)];
    r.disabled = disabled;
    for (auto& text : r.texts)
        text->SetColor(disabled ? kFieldTextDisabled : kFieldText);
}

bool uiList::IsItemDisabled(int row) { return ValidRow(row) && m_rows[static_cast<size_t>(row)].disabled; }

void uiList::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    if (m_scroll) {
        m_scroll->SetRect({m_rect.right - kRowHeight, m_rect.top, m_rect.right, m_rect.bottom});
        m_scroll->UpdateLayout();
    }
    PlaceColumns();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        r.rect = RowRect(static_cast<int>(i));
        for (size_t c = 0; c < r.texts.size(); ++c) {
            // Only the horizontal place is settled here, as Draw gives each cell in the window its
            // top and bottom from the scroll position.
            r.texts[c]->SetRect({0, 0, 0, 0});
            PlaceCell(*r.texts[c], static_cast<int>(c));
        }
    }
}

void uiList::Draw() {
    m_background.Draw(m_rect, m_color);
    if (m_hovered >= 0) {
        const float top = RowRect(m_hovered).top;
        m_hoverTexture.Draw({m_rect.left, top, m_rect.right, top + kRowHeight}, m_color);
    }
    for (Column& c : m_columns) {
        m_columnTexture.Draw(c.header, m_color);
        c.text->Draw();
    }
    const int first = FirstVisibleRow(), window = WindowRowCount();
    // Counting from 1 skips the header: k = 1 is drawn 12 units below the list's top and shows the
    // first visible row.
    for (int k = 1; k <= window; ++k) {
        const int r = first + k - 1;
        if (!ValidRow(r)) break;
        const float y = m_rect.top + kRowHeight * static_cast<float>(k);
        Row& row = m_rows[static_cast<size_t>(r)];
        // The accent marks a row that can be chosen; a disabled row selected (a locked mission looked at) is
        // marked as the hover is, and its text is drawn light so that it stays readable there.
        const bool lookedAt = r == m_selected && row.disabled;
        if (r == m_selected)
            (row.disabled ? m_hoverTexture : m_selectionTexture).Draw({m_rect.left, y, m_rect.right, y + kRowHeight}, m_color);
        if (row.picture) {
            row.picture->SetRect({m_rect.left, y, m_rect.left + kRowHeight, y + kRowHeight});
            row.picture->Draw();
        }
        for (auto& text : row.texts) {
            const UIRect t = text->GetRect();
            text->SetRect({t.left, y, t.right, y + kRowHeight});
            if (lookedAt) text->SetColor(kFieldText);
            text->Draw();
            if (lookedAt) text->SetColor(kFieldTextDisabled);
        }
    }
    if (m_scroll && m_scroll->IsVisible()) m_scroll->Draw();
}

// More than a query: it also moves the hover bar and tells the scroll bar that the mouse has left
// it. The strip 12 units wide on the right belongs to the scroll bar while that is visible and to
// the list otherwise.
UI* uiList::HitTest(int x, int y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (fy < m_rect.top || fy > m_rect.bottom) return nullptr;
    if (fx >= m_rect.left && fx <= m_rect.right - kRowHeight) {
        if (m_scrolling) return this;
        if (m_scroll) m_scroll->OnMouseLeave();
        const int n = static_cast<int>((fy - m_rect.top - kRowHeight) / kRowHeight);
        // The cast truncates towards zero, so a point in the header would also give row 0: 5 units
        // below the top, (5 - 12) / 12 is about -0.58 and becomes 0. The first test rules that
        // out.
        m_hovered = fy >= m_rect.top + kRowHeight && n < WindowRowCount() && ValidRow(FirstVisibleRow() + n) ? n : -1;
        return this;
    }
    if (fx > m_rect.right - kRowHeight && fx <= m_rect.right)
        return m_scroll && m_scroll->IsVisible() ? m_scroll->HitTest(x, y) : this;
    return nullptr;
}

void uiList::OnLButtonDown(int x, int y) {
    const double now = NowMilliseconds();
    if (s_lastPress.set && now - s_lastPress.time <= kDoubleClickMilliseconds &&
        std::abs(x - s_lastPress.x) <= kDoubleClickDistance && std::abs(y - s_lastPress.y) <= kDoubleClickDistance) {
        // Emptied before the script runs, so a third quick press starts a new pair instead of
        // making another double click. The selection stays as the first press left it.
        s_lastPress = PressRecord{};
        OnDbClick();
        return;
    }
    s_lastPress = PressRecord{true, now, x, y};
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (fx < m_rect.left || fx > m_rect.right - kRowHeight) {
        // Holds until OnLButtonUp, so a drag begun on the strip goes on scrolling when the pointer
        // strays over the rows.
        m_scrolling = true;
        m_hovered = -1;
        if (m_scroll && m_scroll->IsVisible()) m_scroll->OnLButtonDown(x, y);
        return;
    }
    if (fy < m_rect.top + kRowHeight) return;
    const int n = static_cast<int>((fy - m_rect.top - kRowHeight) / kRowHeight);
    const int row = FirstVisibleRow() + n;
    if (n < WindowRowCount() && ValidRow(row)) m_selected = row;
}

void uiList::OnLButtonUp(int x, int y) {
    m_scrolling = false;
    if (m_scroll && m_scroll->IsVisible()) m_scroll->OnLButtonUp(x, y);
}

void uiList::OnMouseDrag(int x, int y) {
    if (static_cast<float>(x) >= m_rect.right - 16 || m_scrolling) {
        m_hovered = -1;
        if (m_scroll && m_scroll->IsVisible()) m_scroll->OnMouseDrag(x, y);
    }
}

void uiList::OnWheel(bool up) {
    if (m_scroll && m_scroll->IsVisible()) m_scroll->OnWheel(up);
}

// Reports every other key press as handled, even one that changes nothing here; releases are
// passed on. With nothing selected, either arrow picks row 0 if there is one.
bool uiList::OnKey(int code, bool pressed) {
    // The console key and the screenshot key are the game's, as they are past an edit box.
    if (!pressed || code == 96 || code == KEY_F12) return false;
    const int first = FirstVisibleRow();
    const int last = static_cast<int>(m_rows.size()) - 1;
    if (code == kKeyUp) {
        if (m_selected < 0) m_selected = last >= 0 ? 0 : -1;
        else {
            if (m_selected == first && m_scroll) m_scroll->SetPos(m_selected - 1);
            m_selected = std::max(m_selected - 1, 0);
        }
        m_hovered = -1;
    } else if (code == kKeyDown) {
        if (m_selected < 0) m_selected = last >= 0 ? 0 : -1;
        else {
            // The selection is on the window's last row, so the window moves along: with first row
            // 2, 9 visible rows and row 10 selected, 2 + 9 equals 10 + 1 and the position becomes
            // 3.
            if (first + m_visibleRows == m_selected + 1 && m_scroll) m_scroll->SetPos(first + 1);
            m_selected = std::min(m_selected + 1, std::max(last, 0));
        }
        m_hovered = -1;
    }
    return true;
}

// The scroll bar is left out, because its visibility tells FirstVisibleRow and WindowRowCount
// whether the rows overflow. The OnShow script runs last, on every call with true, even if the
// list was already visible.
void uiList::SetVisible(bool visible) {
    m_visible = visible;
    for (Column& c : m_columns)
        c.text->SetVisible(visible);
    for (auto& p : m_pictures)
        p->SetVisible(visible);
    for (Row& r : m_rows)
        for (auto& t : r.texts)
            t->SetVisible(visible);
    if (visible) OnShow();
}

// --- uiMinimap --------------------------------------------------------------------------------------------------

uiMinimap::~uiMinimap() { ReleaseTarget(); }

bool uiMinimap::Init(const WidgetInit& init) {
    m_layout = init.layout;
    if (const char* v = init.Attribute("visualField")) m_visualField = ParseInt(v) != 0;
    if (const char* o = init.Attribute("offset")) m_offset = ParseInt(o);
    // Needs the offset read above, and has to come before CreateTarget, which sizes the target
    // from the map placed here.
    PlaceFrom(init.rect);
    if (m_offset != 0 && !m_frame.Load(init.Attribute("texture"))) return false;
    return CreateTarget();
}

void uiMinimap::PlaceFrom(const UIRect& area) {
    m_rect = area;
    const float inset = static_cast<float>(m_offset);
    m_map = {area.left + inset, area.top + inset, area.right - inset, area.bottom - inset};
}

void uiMinimap::UpdateLayout() {
    PlaceFrom(ApplyLayout(m_layout, m_rect, m_parent));
    // The target's pixel size follows the map and the resolution, so it is made anew. This also
    // brings it back after OnDeviceLost.
    CreateTarget();
}

bool uiMinimap::CreateTarget() {
    ReleaseTarget();
    if (!g_renderer || !g_resourceManager) return false;
    int resolutionWidth = 0, resolutionHeight = 0;
    float virtualWidth = 0, virtualHeight = 0;
    g_renderer->GetResolution(resolutionWidth, resolutionHeight);
    g_renderer->GetVirtualSize(virtualWidth, virtualHeight);
    // Turns units into pixels and rounds up to a power of two: 100 units at 1080 pixels over 480
    // units give 225, hence 256. Growth stops at 16384, and a virtual size of 0 gives 1 instead of
    // a division by zero.
    auto powerOfTwo = [](float units, int pixels, float virtualSize) {
        const int wanted = virtualSize > 0 ? static_cast<int>(units * static_cast<float>(pixels) / virtualSize) : 0;
        int size = 1;
        while (size < wanted && size < (1 << 14))
            size <<= 1;
        return wanted < 2 ? 1 : size;
    };
    m_targetWidth = powerOfTwo(Width(m_map), resolutionWidth, virtualWidth);
    m_targetHeight = powerOfTwo(Height(m_map), resolutionHeight, virtualHeight);
    m_target = static_cast<RenderTexture*>(g_resourceManager->CreateNamedResource("MinimapRT", ResRenderTexture, false));
    if (!m_target) return false;
    m_target->width = m_targetWidth;
    m_target->height = m_targetHeight;
    m_target->formatKind = 3;
    if (!m_target->CreateRenderTarget()) {
        ReleaseTarget();
        return false;
    }
    return true;
}

void uiMinimap::ReleaseTarget() {
    if (m_target && g_resourceManager) g_resourceManager->ReleaseResource(m_target);
    // Makes a second call harmless, as when the destructor follows OnDeviceLost, and tells Draw to
    // leave out the map.
    m_target = nullptr;
}

void uiMinimap::Draw() {
    if (m_offset != 0) m_frame.Draw(m_rect, m_color);
    if (!m_target || !g_renderer) return;
    const RenderTargetRef saved = g_renderer->GetRenderTarget();
    g_renderer->SetRenderTarget(RenderTargetRef{RenderTargetTexture, m_target->deviceTexture});
    // The interface's panel: dark slate, a little translucent, so the factory shows through its edges.
    g_renderer->SetClearColor(0.118f, 0.145f, 0.188f, 0.85f);
    g_renderer->Clear(ClearColor);
    g_renderer->SetClearColor(0, 0, 0, 0);
    if (g_game) g_game->DrawMinimap(m_targetWidth, m_targetHeight);
    // The earlier target has to be back before the next call, which draws the map's texture to it.
    g_renderer->SetRenderTarget(saved);
    g_renderer->DrawTexturedRect(ScreenRect{m_map.left, m_map.top, m_map.right, m_map.bottom}, m_target->deviceTexture, m_color);
    if (m_visualField && g_game) {
        const float rect[4] = {m_map.left, m_map.top, m_map.right, m_map.bottom};
        g_game->DrawMinimapView(rect);
    }
}

// A drag can leave the map; points outside are ignored, so the camera stays at the last one
// inside.
void uiMinimap::OnMouseDrag(int x, int y) {
    if (Contains(m_map, x, y)) CentreCamera(x, y);
}

void uiMinimap::CentreCamera(int x, int y) {
    if (!g_game || !g_sceneManager || Width(m_map) <= 0 || Height(m_map) <= 0) return;
    Vector3 position, target;
    g_game->GetCameraPose(position, target);
    float worldWidth = 0, worldDepth = 0;
    g_sceneManager->GetWorldSize(worldWidth, worldDepth);
    // The world's origin lies at the map's centre: on a map 100 wide starting at 500, in a world
    // 2000 wide, x = 575 gives (575 - 550) * 2000 / 100 = 500.
    const Vector3 ground{(static_cast<float>(x) - (m_map.left + Width(m_map) / 2)) * worldWidth / Width(m_map), 0,
                         (static_cast<float>(y) - (m_map.top + Height(m_map) / 2)) * worldDepth / Height(m_map)};
    // The eye keeps its offset from the old target, so the viewing angle and distance do not
    // change.
    const Vector3 eye{ground.x - target.x + position.x, ground.y - target.y + position.y, ground.z - target.z + position.z};
    g_game->SetCameraPose(eye, ground);
}

} // namespace th
