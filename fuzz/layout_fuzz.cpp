// Fuzzes the layout loader: the input is a layout file, parsed by the real Xerces-C parser and built by the
// real loader into widgets (with real Lua objects) on the recording renderer; the windows are then shown,
// laid out, drawn and given a few input events, as the game would.
#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "render/resources/CResourceManager.h"
#include "script/CScript.h"
#include "ui/CUIManager.h"
#include "ui/UI.h"

namespace {

constexpr const char* kClasses =
    "Widget = {} function Widget:New(o) o = o or {} setmetatable(o, self) self.__index = self return o end "
    "function Widget:Show() ShowUI(self.name) end "
    "Window = Widget:New{} Picture = Widget:New{} Text = Widget:New{} Button = Widget:New{} "
    "CheckButton = Widget:New{} EditBox = Widget:New{} Progress = Widget:New{} ComboBox = Widget:New{} "
    "Slider = Widget:New{} List = Widget:New{}";

struct LayoutWorld {
    th::FuzzWorld world;
    th::CResourceManager resources;
    th::CScript script;
    th::CUIManager ui;
    LayoutWorld() {
        // One small texture under every name the seeds use, and the widgets' fixed textures.
        const std::string tga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x20\0", 18) + std::string(16, '\x7f');
        for (const char* name : {"T", "Scroll", "ScrollTop", "ScrollTopHighlight", "ScrollTopDown", "ComboBoxButtonNormal",
                                 "ComboBoxButtonHighlight", "ComboBoxButtonDown", "ScrollButton", "ComboBoxBkg", "Caret"})
            world.fs.files[std::string(".\\UIFiles\\") + name + ".tga"] = th::FuzzBytes(tga);
        th::g_resourceManager = &resources;
        th::g_script = &script;
        th::g_uiManager = &ui;
        world.renderer.CreateFont("Tahoma", true, false);
        ui.Init();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LayoutWorld w;
    w.script.Init();
    w.script.DoString(kClasses);
    w.world.fs.files[".\\UIFiles\\Input.xml"] = std::vector<uint8_t>(data, data + size);
    w.ui.LoadLayout(".\\UIFiles\\Input.xml");
    for (const char* name : {"A", "B", "C"})
        if (th::UI* window = w.ui.FindUI(name)) window->SetVisible(true);
    w.ui.UpdateLayout();
    w.ui.UpdateMouse();
    const th::InputEvent events[] = {{th::EventKey, 1, 1},         {th::EventChar, 'x', 1}, {th::EventKey, 40, 1},
                                     {th::EventMouseMove, 30, 30}, {th::EventKey, 1, 0},    {th::EventKey, 13, 1},
                                     {th::EventKey, 27, 1}};
    for (const th::InputEvent& e : events)
        w.ui.HandleEvent(e);
    w.ui.Draw();
    w.ui.OnDeviceLost();
    w.ui.OnDeviceRestore();
    w.ui.Clear();
    w.world.renderer.ClearCalls();
    return 0;
}
