// The editor panel's boxes and message line, found by name in the interface; without an interface or the
// widget, a box reads empty and a write does nothing.
#pragma once

#include <string>

namespace th {

// The text of an edit box ("TimeEditBox", "CarEditBox", "EditName").
const char* PanelText(const char* widget);
void SetPanelText(const char* widget, const char* text);
// The panel's line under Copy code: what the last test run or copy said.
void SetPanelMessage(const std::string& text);

} // namespace th
