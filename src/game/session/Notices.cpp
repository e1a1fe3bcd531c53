// The notices window (see Notices.h). The window and its OK button are the layout's; closing it is the
// layout's too, so the messages start afresh whenever the window is found closed.
#include "game/session/Notices.h"

#include <algorithm>

#include "core/IEngine.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

void Notices::Bind() {
    m_window = g_uiManager ? g_uiManager->FindUI("Notice") : nullptr;
    m_text = FindWidget<Text>("NoticeText");
    m_messages.clear();
}

bool Notices::IsShown() const { return m_window && m_window->IsVisible(); }

void Notices::Show(const std::string& message) {
    if (message.empty()) return;
    if (g_engine) g_engine->Warning("%s\n", message.c_str());
    if (!IsShown()) m_messages.clear();
    if (std::find(m_messages.begin(), m_messages.end(), message) == m_messages.end()) m_messages.push_back(message);
    if (m_messages.size() > static_cast<size_t>(kMaxNotices)) m_messages.erase(m_messages.begin());
    std::string text;
    for (const std::string& m : m_messages)
        text += (text.empty() ? "" : " ") + m + ".";
    if (m_text) m_text->SetText(text.c_str());
    if (!m_window) return;
    m_window->SetVisible(false); // shown again, so that it is drawn over the windows shown since
    m_window->SetVisible(true);
}

void Notices::ShowOnce(const std::string& message) {
    if (message.empty() || std::find(m_said.begin(), m_said.end(), message) != m_said.end()) return;
    m_said.push_back(message);
    Show(message);
}

void Notices::Raise() {
    if (!IsShown()) return;
    m_window->SetVisible(false);
    m_window->SetVisible(true);
}

} // namespace th
