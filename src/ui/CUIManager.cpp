// The UI manager: windows, focus and hover, input routing and the per-frame draw.
// Builds on the platform layer (cursor, client size), the renderer (screen sizes) and the layout loader.
#include "ui/CUIManager.h"

#include <cstring>

#include <xercesc/util/PlatformUtils.hpp>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "ui/LayoutLoader.h"
#include "ui/UI.h"
#include "ui/uiWindow.h"

namespace th {

CUIManager::CUIManager() = default;
CUIManager::~CUIManager() = default;

void CUIManager::Init() {
    if (g_engine) g_engine->Print("Initializing UI Manager...\n");
    if (!m_xmlReady) {
        xercesc::XMLPlatformUtils::Initialize();
        m_xmlReady = true;
    }
    ComputeScale();
}

void CUIManager::Shutdown() {
    Clear();
    if (m_xmlReady) {
        xercesc::XMLPlatformUtils::Terminate();
        m_xmlReady = false;
    }
}

void CUIManager::ComputeScale() {
    int displayWidth = 0, displayHeight = 0;
    if (g_renderer && g_renderer->IsFullscreen()) g_renderer->GetResolution(displayWidth, displayHeight);
    else if (g_system) g_system->GetClientSize(displayWidth, displayHeight);
    float screenWidth = 0, screenHeight = 0;
    if (g_renderer) g_renderer->GetVirtualSize(screenWidth, screenHeight);
    m_scaleX = displayWidth > 0 ? screenWidth / static_cast<float>(displayWidth) : 0;
    m_scaleY = displayHeight > 0 ? screenHeight / static_cast<float>(displayHeight) : 0;
}

UI* CUIManager::FindUI(const char* name) {
    if (!name || std::strcmp(name, "Desktop") == 0) return nullptr;
    if (m_loadingWindow)
        if (UI* found = m_loadingWindow->FindChild(name)) return found;
    for (auto& window : m_windows) {
        if (std::strcmp(window->GetName(), name) == 0) return window.get();
        if (UI* found = window->FindChild(name)) return found;
    }
    return nullptr;
}

void CUIManager::Clear() {
    m_topWindow = m_focus = m_pressed = m_hover = m_previousHover = m_toolTip = m_loadingWindow = nullptr;
    m_mouseX = m_mouseY = 0;
    m_shown.clear();
    m_windows.clear();
}

void CUIManager::OnDeviceLost() {
    for (auto& window : m_windows)
        window->OnDeviceLost();
}

void CUIManager::OnDeviceRestore() {
    ComputeScale();
    for (auto& window : m_windows)
        window->OnDeviceRestore();
}

void CUIManager::UpdateLayout() {
    for (auto& window : m_windows)
        window->UpdateLayout();
}

// Whether `widget` is `window` or lies inside it.
static bool Within(UI* widget, UI* window) {
    for (UI* w = widget; w; w = w->GetParent())
        if (w == window) return true;
    return false;
}

void CUIManager::OnWindowShown(UI* window) {
    m_shown.push_back(window);
    // A window that comes up under the open top window (a card that falls due while the console is open)
    // waits for the keys: the console's command line keeps them, or the rest of a typed command would go to
    // the game as its keys. Once the console is closed its focus is gone and the card answers as usual.
    const bool topOpen = m_topWindow && m_topWindow->IsVisible();
    if (topOpen && !Within(window, m_topWindow) && Within(m_focus, m_topWindow)) return;
    if (m_focus) m_focus->OnLoseFocus();
    m_focus = window;
}

// The top-level window a shown window belongs to when it, the page or the dialog, answers Escape (a nested
// window stands in the shown list too); null for the others.
UI* CUIManager::EscapeOwner(UI* window) {
    UI* top = window;
    while (top->GetParent())
        top = top->GetParent();
    auto* w = dynamic_cast<uiWindow*>(top);
    return w && w->AnswersEscape() ? top : nullptr;
}

void CUIManager::UpdateMouse() {
    int x = 0, y = 0;
    if (g_system) g_system->GetMousePosition(x, y);
    m_mouseX = static_cast<int>(static_cast<float>(x) * m_scaleX);
    m_mouseY = static_cast<int>(static_cast<float>(y) * m_scaleY);
    // The hover is the widget under the cursor in the topmost window there that takes input: a window
    // shown later lies on top, but where it is not under the cursor, or where it is only a sign or a readout
    // (the lost parts under the top bar), the mouse goes through to the windows below it. Of the pages and
    // dialogs (the windows that answer Escape) only the last one shown is being answered: the ones under it
    // wait (Play beside the "Paste code" question would leave the question over the mission), while the
    // windows that answer no Escape (the top bar, the main menu) stay live beside it. Every window that
    // can answer is asked, since widgets track the cursor in their hit test.
    UI* answered = nullptr;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (!(*it)->IsVisible()) {
            it = m_shown.erase(it);
            continue;
        }
        if (UI* owner = EscapeOwner(*it)) answered = owner;
        ++it;
    }
    m_hover = nullptr;
    for (UI* window : m_shown) {
        UI* owner = EscapeOwner(window);
        if ((owner && owner != answered) || !window->TakesInput()) continue;
        if (UI* hit = window->HitTest(m_mouseX, m_mouseY)) m_hover = hit;
    }
    // A widget hidden while the cursor was on it has been left: its tooltip closes, and coming back to it
    // later counts as entering it again.
    for (UI* w = m_previousHover; w; w = w->GetParent())
        if (!w->IsVisible()) {
            m_previousHover->OnMouseLeave();
            m_previousHover = nullptr;
            break;
        }
    if (m_hover && m_hover != m_previousHover) {
        m_hover->OnMouseEnter(m_mouseX, m_mouseY);
        if (m_previousHover) m_previousHover->OnMouseLeave();
        m_previousHover = m_hover;
    }
}

bool CUIManager::HandleEvent(const InputEvent& event) {
    // A widget that has been hidden (or whose window has) keeps no focus: otherwise the console's edit line,
    // once the console is closed, would go on taking every key the game should get.
    for (UI* w = m_focus; w; w = w->GetParent())
        if (!w->IsVisible()) {
            m_focus = nullptr;
            break;
        }
    switch (event.kind) {
    case EventChar:
        return m_focus && m_focus->OnChar(event.value1);
    case EventMouseMove:
        if (!m_focus) return false;
        m_focus->OnMouseDrag(static_cast<int>(static_cast<float>(event.value1) * m_scaleX),
                             static_cast<int>(static_cast<float>(event.value2) * m_scaleY));
        return true;
    case EventKey:
        return HandleKey(event.value1, event.value2 != 0);
    default:
        return false;
    }
}

// Escape goes to the focused widget, then up through its windows; when none of them takes it, to the top
// window, then to the window shown last that answers Escape. False sends it on to the game.
bool CUIManager::HandleEscape() {
    for (UI* w = m_focus; w; w = w->GetParent())
        if (w->OnESC()) return true;
    if (m_topWindow && m_topWindow->IsVisible() && m_topWindow->OnESC()) return true;
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if ((*it)->IsVisible() && (*it)->OnESC()) return true;
    return false;
}

bool CUIManager::HandleKey(int code, bool pressed) {
    // The wheel scrolls what is under the cursor (a list need not be clicked first); off the interface it is
    // the game's.
    if (code == KEY_WHEEL_DOWN || code == KEY_WHEEL_UP) {
        if (!m_hover) return false;
        if (pressed) m_hover->OnWheel(code == KEY_WHEEL_UP);
        return true;
    }
    if (code == KEY_MOUSE_LEFT && pressed) {
        if (!m_hover) {
            m_focus = nullptr;
            return false;
        }
        if (m_hover != m_focus) {
            if (m_focus) m_focus->OnLoseFocus();
            m_focus = m_hover;
        }
        m_pressed = m_focus;
        m_focus->OnLButtonDown(m_mouseX, m_mouseY);
        return true;
    }
    if (!m_focus) return code == KEY_ESCAPE && pressed && HandleEscape();
    if (code == KEY_MOUSE_LEFT) {
        m_focus->OnLButtonUp(m_mouseX, m_mouseY);
        return true;
    }
    if (code == KEY_MOUSE_RIGHT) {
        if (pressed) {
            m_pressed = m_focus;
            m_focus->OnRButtonDown(m_mouseX, m_mouseY);
        } else {
            m_focus->OnRButtonUp(m_mouseX, m_mouseY);
        }
        return true;
    }
    if (pressed) {
        if (code == KEY_ENTER) return m_focus->OnEnter();
        if (code == KEY_ESCAPE) return HandleEscape();
    }
    return m_focus->OnKey(code, pressed);
}

void CUIManager::Draw() {
    for (UI* window : m_shown)
        window->Draw();
    const bool tooltipsOn = g_game ? g_game->GetGameOptions().tooltip : true;
    if (m_toolTip && tooltipsOn && m_hover && m_toolTip->IsVisible()) m_toolTip->Draw();
    if (m_topWindow) m_topWindow->Draw();
}

UI* CUIManager::LoadLayout(const char* path) {
    LayoutLoader loader(*this);
    m_loading = true;
    UI* last = loader.Load(path, [this](std::unique_ptr<UI> window) {
        UI* raw = window.get();
        m_windows.push_back(std::move(window));
        return raw;
    });
    m_loading = false;
    m_loadingWindow = nullptr;
    return last;
}

} // namespace th
