// Shared widget helpers: held textures, the UI manager's callbacks, scripts, the clock and text measuring.
// Builds on the resource manager, the renderer, the script system and the platform layer.
#include "ui/WidgetBase.h"

#include "core/ISystem.h"
#include "render/Renderer.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/Texture.h"
#include "script/IScript.h"
#include "ui/CUIManager.h"

namespace th {

// Lets widgets work when a global service is absent: each helper checks its pointer first, so
// loading fails, drawing does nothing and the clock reads 0. Load gives back the texture already
// held before asking for another, which pairs every acquired resource with one release and leaves
// the holder empty after a failure.
bool UITexture::Load(const char* path) {
    Release();
    if (!path || !g_resourceManager) return false;
    m_texture = static_cast<Texture*>(g_resourceManager->CreateResource(path, ResTexture, true));
    return m_texture != nullptr;
}

void UITexture::Release() {
    if (m_texture && g_resourceManager) g_resourceManager->ReleaseResource(m_texture);
    m_texture = nullptr;
}

void UITexture::Draw(const UIRect& rect, const Color& color) const {
    if (!m_texture || !g_renderer) return;
    g_renderer->DrawTexturedRect(ScreenRect{rect.left, rect.top, rect.right, rect.bottom}, m_texture->deviceTexture, color);
}

void OpenToolTip(UI* toolTip) {
    // The cast yields null for a missing manager as well as for another implementation.
    if (auto* manager = dynamic_cast<CUIManager*>(g_uiManager)) manager->SetToolTip(toolTip);
}

void NotifyWindowShown(UI* window) {
    if (auto* manager = dynamic_cast<CUIManager*>(g_uiManager)) manager->OnWindowShown(window);
}

bool RunWidgetScript(const std::string& script) {
    if (script.empty()) return false;
    // A script that is present counts as handled even when no script system exists to run it.
    if (g_script) g_script->DoString(script.c_str());
    return true;
}

double NowMilliseconds() { return g_system ? g_system->GetMilliseconds() : 0; }

void MeasureUIText(const char* text, int font, float& width, float& height) {
    // Zeroed first, so callers get 0 by 0 when nothing can be measured.
    width = height = 0;
    if (g_renderer && text) g_renderer->MeasureText(text, -1, width, height, font);
}

} // namespace th
