// The editor panel's boxes and message line (see EditPanel.h).
#include "game/editor/EditPanel.h"

#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

const char* PanelText(const char* widget) {
    EditBox* box = g_uiManager ? dynamic_cast<EditBox*>(g_uiManager->FindUI(widget)) : nullptr;
    return box && box->GetText() ? box->GetText() : "";
}

void SetPanelText(const char* widget, const char* text) {
    if (EditBox* box = g_uiManager ? dynamic_cast<EditBox*>(g_uiManager->FindUI(widget)) : nullptr) box->SetText(text);
}

void SetPanelMessage(const std::string& text) {
    if (Text* message = g_uiManager ? dynamic_cast<Text*>(g_uiManager->FindUI("EditMessage")) : nullptr)
        message->SetText(text.c_str());
}

} // namespace th
