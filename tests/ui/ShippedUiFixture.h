// The game's own interface on the real UI manager, real Lua and the recording renderer: every texture and
// layout of the assembled game folder and its ui.lua, loaded in the game's order. Shared by the UI tests
// that play the shipped windows.
#pragma once

#include <string>

#include "UiFixture.h"

namespace th {

class ShippedUiFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        LoadShippedInterface();
    }
    void Lua(const std::string& code) { ASSERT_EQ(script.DoString(code.c_str()), 0) << code; }
    bool Shown(const char* name) { return Find(name) && Find(name)->IsVisible(); }
    static int Mid(float a, float b) { return static_cast<int>((a + b) / 2); }
    void ClickOn(const char* name) {
        UI* w = Find(name);
        ASSERT_NE(w, nullptr) << name;
        const UIRect& r = w->GetRect();
        Click(Mid(r.left, r.right), Mid(r.top, r.bottom));
    }
};

} // namespace th
