// The editor panel's boxes and message line (see EditPanel.h).
#include "game/editor/EditPanel.h"

#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace th {

const char* PanelText(const char* widget) {
    EditBox* box = FindWidget<EditBox>(widget);
    return box && box->GetText() ? box->GetText() : "";
}

void SetPanelText(const char* widget, const char* text) {
    if (EditBox* box = FindWidget<EditBox>(widget)) box->SetText(text);
}

void SetPanelMessage(const std::string& text) {
    if (Text* message = FindWidget<Text>("EditMessage")) message->SetText(text.c_str());
}

} // namespace th
