// The window: the container of the interface. Draws an optional background, holds its children in document
// order, passes visibility, layout and device events down, and runs its show, hide and ESC scripts.
#pragma once

#include <memory>
#include <vector>

#include "ui/WidgetBase.h"

namespace th {

class uiWindow final : public Widget<Window> {
public:
    uiWindow(const std::string& name, UI* parent) : Widget(name, parent, kWhite) {}
    ~uiWindow() override;
    // The background texture ("NULL" for none) and the three scripts; false when the background does not load.
    bool Init(const WidgetInit& init);

    const char* GetType() override { return "Window"; }
    UI* FindChild(const char* name) override;
    void AddChild(UI* child) override;
    UI* HitTest(int x, int y) override;
    void Draw() override;
    void SetVisible(bool visible) override;
    void UpdateLayout() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    void OnShow() override { RunWidgetScript(m_showScript); }
    void OnHide() override { RunWidgetScript(m_hideScript); }
    bool OnESC() override { return RunWidgetScript(m_escScript); }
    void RemoveChild(const char* name) override;
    bool TakesInput() override;

    // A window with an Escape script is a page or a dialog, something the player answers or leaves.
    bool AnswersEscape() const { return !m_escScript.empty(); }
    size_t GetChildCount() const { return m_children.size(); }
    UI* GetChild(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
    // A combo box of this window opened or closed its list: an open list hangs over the widgets below it,
    // whatever their order in the layout, so it is drawn last and asked first.
    void SetOpenList(UI* list, bool open);

private:
    UI* OpenList() const { return m_openList && m_openList->IsVisible() ? m_openList : nullptr; }
    std::string m_showScript, m_hideScript, m_escScript;
    UITexture m_background;
    std::vector<std::unique_ptr<UI>> m_children;
    UI* m_openList = nullptr; // a child whose list is open
};

} // namespace th
