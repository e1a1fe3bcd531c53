// The UI manager's interface: windows built from XML layouts, focus and hover, input routing, drawing.
// Implemented by CUIManager; reached through g_uiManager.
#pragma once

#include "core/InputEvent.h"

namespace th {

class UI;

class IUIManager {
public:
    virtual ~IUIManager() = default;

    // Prints "Initializing UI Manager...\n", initialises the XML library and computes the scale.
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    // True while a layout file is being read.
    virtual bool IsLoading() = 0;
    // A widget anywhere in the interface by exact name; "Desktop" always gives null.
    virtual UI* FindUI(const char* name) = 0;
    virtual void SetFocus(UI* widget) = 0;
    virtual void SetTopWindow(UI* window) = 0;
    // Destroys every window and forgets all pointers.
    virtual void Clear() = 0;
    virtual void OnDeviceLost() = 0;
    virtual void OnDeviceRestore() = 0;
    virtual void UpdateLayout() = 0;
    // Per-frame hover tracking from the cursor position.
    virtual void UpdateMouse() = 0;
    // Routes one input event; true when the interface consumed it.
    virtual bool HandleEvent(const InputEvent& event) = 0;
    // Reads one layout file; the last window built, or null on failure.
    virtual UI* LoadLayout(const char* path) = 0;
    virtual void Draw() = 0;
};

// The one IUIManager of the program (see core/Globals.cpp).
extern IUIManager* g_uiManager;

// The widget named `name` as a T (include ui/Widgets.h): null when there is none, it is not a T, or there is
// no interface.
template <class T>
T* FindWidget(const char* name) {
    return g_uiManager ? dynamic_cast<T*>(g_uiManager->FindUI(name)) : nullptr;
}

} // namespace th
