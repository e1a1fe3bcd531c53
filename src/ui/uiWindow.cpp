// The window container.
// Builds on the widget base; showing a window tells the UI manager, which gives it the focus.
#include "ui/uiWindow.h"

#include <cstring>

namespace th {

uiWindow::~uiWindow() {
    m_background.Release();
    while (!m_children.empty())
        m_children.pop_back(); // last to first
}

bool uiWindow::Init(const WidgetInit& init) {
    m_layout = init.layout;
    m_rect = init.rect;
    m_showScript = init.Script("OnShow");
    m_hideScript = init.Script("OnHide");
    m_escScript = init.Script("OnESC");
    const char* texture = init.Attribute("texture");
    if (!texture) return false;
    // The literal NULL means a window without a background and succeeds; a missing attribute or a
    // failed load returns false.
    return std::strcmp(texture, "NULL") == 0 || m_background.Load(texture);
}

UI* uiWindow::FindChild(const char* name) {
    if (!name) return nullptr;
    for (auto& child : m_children) {
        // Depth first: a child's whole subtree is searched before its next sibling, so the first
        // of two equal names wins.
        if (std::strcmp(child->GetName(), name) == 0) return child.get();
        if (UI* found = child->FindChild(name)) return found;
    }
    return nullptr;
}

void uiWindow::AddChild(UI* child) {
    if (child) m_children.emplace_back(child);
}

void uiWindow::RemoveChild(const char* name) {
    if (!name) return;
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (std::strcmp((*it)->GetName(), name) == 0) {
            // Cleared before the child leaves, or the window would go on using a pointer it no
            // longer owns.
            if (it->get() == m_openList) m_openList = nullptr;
            (void)it->release(); // unlinked, not destroyed: the caller owns it now
            m_children.erase(it);
            return;
        }
    }
}

void uiWindow::SetOpenList(UI* list, bool open) {
    // Closing clears the pointer only for the list that is registered: if B has opened since, a
    // late close from A leaves B open.
    if (open) m_openList = list;
    else if (m_openList == list) m_openList = nullptr;
}

// Only what can be used answers: a hidden child is not there, and a text, a picture or a sign (a window of
// only those) lets the mouse through to the widget under it, or to the window itself inside its rectangle.
// Every child that can answer is asked, since widgets track the cursor in their hit test (a list's hovered
// row, a scroll bar's arrows).
UI* uiWindow::HitTest(int x, int y) {
    UI* open = OpenList();
    if (open)
        if (UI* hit = open->HitTest(x, y)) return hit;
    UI* answer = nullptr;
    for (auto& child : m_children)
        if (child.get() != open && child->IsVisible() && child->TakesInput())
            if (UI* hit = child->HitTest(x, y)) answer = hit; // later children lie on top
    if (answer) return answer;
    return Contains(m_rect, x, y) ? this : nullptr;
}

bool uiWindow::TakesInput() {
    for (auto& child : m_children)
        if (child->IsVisible() && child->TakesInput()) return true;
    return false;
}

void uiWindow::Draw() {
    m_background.Draw(m_rect, m_color);
    UI* open = OpenList();
    for (auto& child : m_children)
        if (child->IsVisible() && child.get() != open) child->Draw();
    if (open) open->Draw();
}

void uiWindow::SetVisible(bool visible) {
    m_visible = visible;
    for (auto& child : m_children)
        child->SetVisible(visible);
    if (!visible) {
        OnHide();
        return;
    }
    NotifyWindowShown(this);
    OnShow();
}

void uiWindow::UpdateLayout() {
    m_rect = ApplyLayout(m_layout, m_rect, m_parent);
    for (auto& child : m_children)
        child->UpdateLayout();
}

void uiWindow::OnDeviceLost() {
    for (auto& child : m_children)
        child->OnDeviceLost();
}

void uiWindow::OnDeviceRestore() {
    for (auto& child : m_children)
        child->OnDeviceRestore();
}

} // namespace th
