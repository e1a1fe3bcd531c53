// The UI manager: owns the top-level windows built from the XML layouts, tracks hover and focus, routes input
// to the focused widget before the game sees it, and draws the shown windows, the tooltip and the console.
// Included only inside ui/, by the program's wiring and by the UI tests; everybody else uses IUIManager.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ui/IUIManager.h"

namespace th {

class LayoutLoader;

class CUIManager final : public IUIManager {
public:
    CUIManager();
    ~CUIManager() override;

    void Init() override;
    void Shutdown() override;
    bool IsLoading() override { return m_loading; }
    UI* FindUI(const char* name) override;
    void SetFocus(UI* widget) override { m_focus = widget; }
    void SetTopWindow(UI* window) override { m_topWindow = window; }
    void Clear() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    void UpdateLayout() override;
    void UpdateMouse() override;
    bool HandleEvent(const InputEvent& event) override;
    UI* LoadLayout(const char* path) override;
    void Draw() override;

    // Called back by widgets: the tooltip a widget just opened, and a window that was just shown.
    void SetToolTip(UI* toolTip) { m_toolTip = toolTip; }
    void OnWindowShown(UI* window);

    // For the loader and tests.
    void SetLoadingWindow(UI* window) { m_loadingWindow = window; }
    UI* GetFocus() const { return m_focus; }
    UI* GetHover() const { return m_hover; }
    UI* GetToolTip() const { return m_toolTip; }
    const std::list<UI*>& GetShownList() const { return m_shown; }
    size_t GetWindowCount() const { return m_windows.size(); }
    UI* GetWindow(size_t index) const { return index < m_windows.size() ? m_windows[index].get() : nullptr; }

private:
    void ComputeScale();
    bool HandleKey(int code, bool pressed);

    bool HandleEscape();
    static UI* EscapeOwner(UI* window);
    UI* m_topWindow = nullptr;
    UI* m_focus = nullptr;
    UI* m_pressed = nullptr;
    UI* m_hover = nullptr;
    UI* m_previousHover = nullptr;
    UI* m_loadingWindow = nullptr;
    std::vector<std::unique_ptr<UI>> m_windows;
    std::list<UI*> m_shown;
    UI* m_toolTip = nullptr;
    bool m_loading = false;
    int m_mouseX = 0, m_mouseY = 0;
    float m_scaleX = 0, m_scaleY = 0;
    bool m_xmlReady = false;
};

} // namespace th
