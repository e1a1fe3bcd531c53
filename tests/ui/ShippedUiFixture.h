// The game's own interface on the real UI manager, real Lua and the recording renderer: every texture and
// layout of the assembled game folder and its ui.lua, loaded in the game's order. Shared by the UI tests
// that play the shipped windows.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.h"

namespace th {

class ShippedUiFixture : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/UIFiles")) {
            std::ifstream in(e.path(), std::ios::binary);
            dir.Write("UIFiles/" + e.path().filename().string(), {std::istreambuf_iterator<char>(in), {}});
        }
        ASSERT_TRUE(fs.Rescan());
        ASSERT_TRUE(script.DoFile(".\\UIFiles\\ui.lua"));
        // In the game's order: the listing of the folder.
        std::vector<std::string> layouts;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/UIFiles"))
            if (e.path().extension() == ".xml") layouts.push_back(e.path().filename().string());
        std::sort(layouts.begin(), layouts.end());
        for (const std::string& name : layouts)
            ASSERT_NE(ui.LoadLayout((".\\UIFiles\\" + name).c_str()), nullptr) << name;
        ui.UpdateLayout();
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
