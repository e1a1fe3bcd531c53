// The multi-column list (row icons, selection, hover bar, double clicks, keyboard stepping, its own scroll
// bar) and the minimap (the game's overhead map drawn into a render target, clicked to move the camera).
#pragma once

#include <memory>
#include <vector>

#include "ui/InputWidgets.h"

namespace th {

// Declares two widgets that answer the mouse: a list owning its columns, rows, pictures and scroll
// bar, and a map holding a render target from the resource manager. Init reads the rectangle,
// textures and options that the other methods rely on, so it comes first. The list is then filled
// through the Insert methods, and input changes its selection, hover and scroll position, which
// the next Draw reads. The map's target is dropped when the device is lost and made again by
// UpdateLayout.
class RenderTexture;

class uiList final : public Widget<List> {
public:
    // Both limits are inclusive: a second press 500 milliseconds later and 2 units away on each
    // axis still makes a double click.
    static constexpr double kDoubleClickMilliseconds = 500;
    static constexpr int kDoubleClickDistance = 2;

    uiList(const std::string& name, UI* parent);
    ~uiList() override;
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "List"; }
    UI* HitTest(int x, int y) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;
    void OnShow() override { RunWidgetScript(m_showScript); }
    void OnDbClick() override { RunWidgetScript(m_doubleClickScript); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnWheel(bool up) override;
    // Enter does what a double click does, and counts as handled only when the layout gave a
    // script for it.
    bool OnEnter() override { return RunWidgetScript(m_doubleClickScript); }
    bool OnKey(int code, bool pressed) override;
    void OnLoseFocus() override { m_hovered = -1; }
    bool TakesInput() override { return true; }

    int InsertPicture(const char* texturePath) override;
    int InsertColumn(const char* text, int width) override;
    int InsertItem(int row, const char* text, int pictureIndex) override;
    void ClearPictures() override;
    void ClearItems() override;
    int GetItemCount() override { return static_cast<int>(m_rows.size()); }
    int GetCurSel() override;
    // Checked against the rows, since m_selected keeps its value when ClearItems removes them.
    int GetSelectedRow() override { return ValidRow(m_selected) ? m_selected : -1; }
    void SetCurSel(int row) override;
    UIRect GetItemRect(int row, int column) override;
    const char* GetItemText(int row, int column) override;
    void SetItemText(int row, int column, const char* text) override;
    int GetItemData(int row) override;
    void SetItemData(int row, int value) override;
    void SetItemDisabled(int row, bool disabled) override;
    bool IsItemDisabled(int row) override;

    int GetVisibleRowCount() const { return m_visibleRows; }
    // Picked for a const list; gives the stored index without the check.
    int GetSelectedRow() const { return m_selected; }
    uiScroll* GetScroll() const { return m_scroll.get(); }
    // Forgets the shared double-click record (tests start from a clean slate).
    static void ResetDoubleClick();

private:
    struct Column {
        int width = 0;
        UIRect header;
        std::unique_ptr<uiText> text;
    };
    struct Row {
        bool disabled = false;
        // Not owned: points to a picture in m_pictures, or is null for a row without one.
        uiPicture* picture = nullptr;
        std::vector<std::unique_ptr<uiText>> texts;
        int value = 0;
        UIRect rect;
    };

    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
    int FirstVisibleRow() const;
    int WindowRowCount() const;
    void PlaceColumns();
    void PlaceCell(uiText& text, int column) const;
    UIRect RowRect(int row) const;

    bool m_scrolling = false;
    // The hovered row is counted from the top of the window, the selected one from the start of
    // m_rows; -1 means none for both.
    int m_hovered = -1, m_selected = -1, m_visibleRows = 0;
    std::string m_showScript, m_doubleClickScript;
    UITexture m_background, m_columnTexture, m_hoverTexture, m_selectionTexture;
    std::unique_ptr<uiScroll> m_scroll;
    // Held by pointer so that the addresses kept in the rows survive growth of the vector.
    std::vector<std::unique_ptr<uiPicture>> m_pictures;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

class uiMinimap final : public Widget<Minimap> {
public:
    uiMinimap(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    ~uiMinimap() override;
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "Minimap"; }
    // Tests the inset map, not the whole rectangle, so the frame around it does not answer the
    // mouse.
    UI* HitTest(int x, int y) override { return Contains(m_map, x, y) ? this : nullptr; }
    void Draw() override;
    void UpdateLayout() override;
    void OnDeviceLost() override { ReleaseTarget(); }
    void OnLButtonDown(int x, int y) override { CentreCamera(x, y); }
    void OnMouseDrag(int x, int y) override;
    // A click or a drag moves the camera there.
    bool TakesInput() override { return true; }

    int GetTargetWidth() const { return m_targetWidth; }

private:
    void PlaceFrom(const UIRect& area);
    bool CreateTarget();
    void ReleaseTarget();
    void CentreCamera(int x, int y);

    bool m_visualField = false;
    int m_targetWidth = 0, m_targetHeight = 0, m_offset = 0;
    UIRect m_map;
    UITexture m_frame;
    // Null while there is no target; Draw then shows at most the frame.
    RenderTexture* m_target = nullptr;
};

} // namespace th
