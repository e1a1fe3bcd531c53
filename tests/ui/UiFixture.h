// The real script system and UI manager on a program folder with the recording renderer: layouts load from
// tests/ui/layouts with every texture they name made on the fly; the mouse is a pair of fields; UI units are
// client pixels (the client is as large as the virtual screen). Shared by the UI and script tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "../render/RenderFixture.h"
#include "script/CScript.h"
#include "ui/CUIManager.h"

namespace th {

class UiFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        using testing::_;
        ON_CALL(fakes.system, GetMousePosition(_, _)).WillByDefault([this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        });
        ON_CALL(fakes.system, GetMilliseconds()).WillByDefault([this] { return now; });
        ON_CALL(fakes.system, GetClientSize(_, _)).WillByDefault([this](int& w, int& h) {
            float vw = 0, vh = 0;
            renderer.GetVirtualSize(vw, vh);
            w = static_cast<int>(vw);
            h = static_cast<int>(vh);
        });
        ON_CALL(fakes.game, GetGameOptions()).WillByDefault(testing::ReturnRef(options));
        for (const char* name : {"Scroll", "ScrollTop", "ScrollTopHighlight", "ScrollTopDown", "ComboBoxButtonNormal",
                                 "ComboBoxButtonHighlight", "ComboBoxButtonDown", "ScrollButton", "ComboBoxBkg", "Caret"})
            WriteTexture(std::string("UIFiles/") + name + ".tga");
        CopyLayoutFile("ui.lua");
        CopyLayoutFile("extra.lua");
        Start();
        ASSERT_TRUE(renderer.CreateFont("Tahoma", true, false));
        ASSERT_TRUE(script.Init());
        ASSERT_TRUE(script.DoFile(".\\UIFiles\\ui.lua"));
        ui.Init();
    }
    void TearDown() override { ui.Shutdown(); }

    static std::string ReadSource(const std::string& name) {
        std::ifstream in(std::string(LAYOUT_DIR) + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteTexture(const std::string& path) { dir.Write(path, Tga(2, 2, 32, std::string(16, '\x80'))); }
    void CopyLayoutFile(const std::string& name) { dir.Write("UIFiles/" + name, ReadSource(name)); }

    // Writes a layout (and a texture for every ".\UIFiles\*.tga" it names) and loads it.
    UI* Load(const std::string& name, const std::string& text) {
        static const std::regex texture(R"(\.\\UIFiles\\([A-Za-z0-9_]+\.tga))");
        for (std::sregex_iterator it(text.begin(), text.end(), texture), end; it != end; ++it)
            WriteTexture("UIFiles/" + (*it)[1].str());
        dir.Write("UIFiles/" + name, text);
        EXPECT_TRUE(fs.Rescan());
        return ui.LoadLayout((".\\UIFiles\\" + name).c_str());
    }
    UI* LoadAll() { return Load("AllWidgets.xml", ReadSource("AllWidgets.xml")); }

    // The game folder's interface over the fixture's: every texture, every layout in the game's order (the
    // listing of the folder), the real ui.lua.
    void LoadShippedInterface() {
        for (const auto& e : std::filesystem::directory_iterator(std::string(GAME_DIR) + "/UIFiles")) {
            std::ifstream in(e.path(), std::ios::binary);
            dir.Write("UIFiles/" + e.path().filename().string(), {std::istreambuf_iterator<char>(in), {}});
        }
        ASSERT_TRUE(fs.Rescan());
        ASSERT_TRUE(script.DoFile(".\\UIFiles\\ui.lua"));
        std::vector<std::string> layouts;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/UIFiles"))
            if (e.path().extension() == ".xml") layouts.push_back(e.path().filename().string());
        std::sort(layouts.begin(), layouts.end());
        for (const std::string& name : layouts)
            ASSERT_NE(ui.LoadLayout((".\\UIFiles\\" + name).c_str()), nullptr) << name;
        ui.UpdateLayout();
    }

    template <class T = UI>
    T* Find(const char* name) {
        return dynamic_cast<T*>(ui.FindUI(name));
    }
    std::string Log() {
        const char* log = script.GetString("log");
        return log ? log : "";
    }
    void ClearLog() { script.SetString("log", ""); }

    // Input as the engine delivers it: the cursor moves, the manager tracks it, then the event is routed.
    void MoveTo(int x, int y) {
        mouseX = x;
        mouseY = y;
        ui.UpdateMouse();
    }
    bool Key(int code, bool pressed) { return ui.HandleEvent(InputEvent{EventKey, code, pressed ? 1 : 0}); }
    bool Click(int x, int y) {
        MoveTo(x, y);
        const bool consumed = Key(KEY_MOUSE_LEFT, true);
        Key(KEY_MOUSE_LEFT, false);
        return consumed;
    }
    bool Char(int code) { return ui.HandleEvent(InputEvent{EventChar, code, 1}); }
    void Drag(int x, int y) {
        MoveTo(x, y);
        ui.HandleEvent(InputEvent{EventMouseMove, x, y});
    }

    CScript script;
    CUIManager ui;
    GameOptions options;
    int mouseX = 0, mouseY = 0;
    double now = 1000;
    ScopedGlobal<IScript> scriptSlot{g_script, &script};
    ScopedGlobal<IUIManager> uiSlot{g_uiManager, &ui};
};

} // namespace th
