// uiview: draws the interface of a game folder through the real UI manager, script system and OpenGL back
// end, the way the game loads it (".\UIFiles\ui.lua", then every layout in ".\UIFiles"), and writes a PNG.
// For checking layouts at several screen sizes without playing up to them.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ViewerFolder.h"
#include "app/ConfigHandOff.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/IConsole.h"
#include "fs/FileSystem.h"
#include "render/PngImage.h"
#include "render/Screenshot.h"
#include "render/gl/RendererGL.h"
#include "render/resources/CResourceManager.h"
#include "script/CScript.h"
#include "ui/CUIManager.h"
#include "ui/UI.h"
#include "ui/Widgets.h"

namespace {

constexpr const char* kUsage =
    "usage: uiview FOLDER --out shot.png [--size WxH] [--show NAME]... [--mouse X,Y]\n"
    "  Loads the interface of the game folder FOLDER as the game does (.\\UIFiles\\ui.lua, then every\n"
    "  .\\UIFiles\\*.XML), shows the windows named by --show (all top-level windows without it), moves the\n"
    "  mouse to X,Y (UI units) so hover states and tooltips show, draws one frame and writes it as a PNG.\n"
    "  --size must be one of the game's resolutions (default 800x600). Script and layout problems are\n"
    "  printed; a layout that fails to load fails the run.\n";

// Returns 1 so a caller can both report and set the exit code in one expression, as in "return
// Fail(...)" or "status = Fail(...)". Command line mistakes found by the option parser itself
// return 2 instead.
int Fail(const std::string& message) {
    std::fprintf(stderr, "uiview: %s\n", message.c_str());
    return 1;
}

// The engine's messages go to standard error (and to the console window's text, when there is one).
class PrintingConsole final : public th::IConsole {
public:
    void Init() override {}
    void Shutdown() override {}
    bool IsOpen() override { return false; }
    void SetOpen(bool) override {}
    // Messages can arrive before any layout exists, so the whole text gathered so far is pushed at
    // once when the target is attached. Null is accepted and leaves only standard error and the
    // stored text.
    void SetOutput(th::Text* output) override {
        m_output = output;
        if (m_output) m_output->SetText(m_text.c_str());
    }
    void SetMessageCount(int) override {}
    void AddCommand(const char*, th::ConsoleHandler, th::ConsoleArgKind) override {}
    // Neither fputs nor the append adds a line break, so the caller's text must carry its own. The
    // target gets the complete text each time, not just the new piece.
    void Print(const char* text) override {
        std::fputs(text, stderr);
        m_text += text;
        if (m_output) m_output->SetText(m_text.c_str());
    }
    void Execute(char*) override {}
    const char* GetContents() override { return m_text.c_str(); }
    const char* GetHistory() override { return m_text.c_str(); }

private:
    std::string m_text;
    // Not owned. It points into the UI manager's widgets, or is null when nothing is attached.
    th::Text* m_output = nullptr;
};

} // namespace

// Runs in three stages: parse and check the arguments, build a temporary program folder holding
// the chosen settings, then start the engine on that folder, draw one frame and save it. Exit
// codes are 0 for success, 1 for a failed run and 2 for wrong usage.
int main(int argc, char** argv) {
    std::string root, out;
    std::vector<std::string> shown;
    // A negative mouseX means that no --mouse was given, so the pointer is left where it is.
    int width = 800, height = 600, mouseX = -1, mouseY = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return std::fputs(kUsage, stdout), 0;
        // Stays null for a plain argument. That is how the chain below tells an unknown option,
        // which has a value, from the folder name, which has none.
        const char* value = nullptr;
        if (arg.rfind("--", 0) == 0) {
            // Every option starting with "--" takes a value, so this test comes before the
            // option's name is looked at: an unknown option at the very end is reported as lacking
            // a value.
            if (i + 1 >= argc) return std::fprintf(stderr, "uiview: %s needs a value\n", arg.c_str()), 2;
            value = argv[++i];
        }
        if (arg == "--out") out = value;
        else if (arg == "--show") shown.push_back(value);
        else if (arg == "--size") {
            // sscanf returns the number of fields it converted, so "1024x" gives 1 and is refused,
            // while "1024x768" gives 2 and goes on to the resolution check.
            if (std::sscanf(value, "%dx%d", &width, &height) != 2) return Fail("--size is WxH, for example 800x600");
        } else if (arg == "--mouse") {
            if (std::sscanf(value, "%d,%d", &mouseX, &mouseY) != 2) return Fail("--mouse is X,Y in UI units");
        } else if (value) return std::fprintf(stderr, "uiview: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        else root = arg;
    }
    if (root.empty() || out.empty()) return std::fputs(kUsage, stderr), 2;
    const int resolution = th::ResolutionIndex(width, height);
    if (resolution < 0) return Fail("the size must be one of the game's resolutions, such as 800x600 or 1920x1080");
    if (!std::filesystem::is_directory(root + "/UIFiles")) return Fail("no UIFiles folder in " + root);
    setenv("TARNHOLT_UNATTENDED", "1", 1);
    // The screen size goes in a private Config.cfg: a temporary program folder that links to the rest.
    const std::string folder = th::MakeViewerFolder(root, "uiview",
                                                    "fullscreen 0\r\nverticalsync 0\r\nresolution " + std::to_string(resolution) +
                                                        "\r\nantialiasing 0\r\nbrightness 1.000000\r\n");
    if (folder.empty()) return Fail("cannot make a temporary folder");
    // Only ever changes from 0 to 1. A later success doesn't clear an earlier failure.
    int status = 0;
    {
        // These objects live on the stack and the engine's globals point at them, so nothing may
        // go through those globals after this block ends. The block also makes sure they are
        // destroyed before the temporary folder is removed.
        th::CEngine engine;
        th::CSystem system;
        PrintingConsole console;
        th::FileSystem fileSystem(folder);
        th::RendererGL renderer;
        th::CResourceManager resources;
        th::CScript script;
        th::CUIManager ui;
        th::g_engine = &engine;
        th::g_system = &system;
        th::g_console = &console;
        th::g_fileSystem = &fileSystem;
        th::g_renderer = &renderer;
        th::g_resourceManager = &resources;
        th::g_script = &script;
        th::g_uiManager = &ui;
        std::string settingsError;
        // The order matters, and || stops at the first step that fails: the files are mounted
        // before the configuration is read from them, and the renderer gets its settings before it
        // starts and creates the device.
        if (!fileSystem.Mount() || !th::HandOnConfig(fileSystem, &renderer, nullptr, nullptr, settingsError) ||
            !renderer.Init() || !system.Init() || !renderer.CreateDevice()) {
            status = Fail("no OpenGL window (is there a display?)");
        } else if (!renderer.CreateFont("Tahoma", true, false) || !script.Init()) {
            status = Fail("the fonts or the script system did not start");
        } else if (!script.DoFile(".\\UIFiles\\ui.lua")) {
            status = Fail("no .\\UIFiles\\ui.lua");
        }
        if (status == 0) {
            ui.Init();
            th::IFileList* layouts = fileSystem.ListDirectory(".\\UIFiles", "XML");
            for (int i = 0; layouts && i < layouts->GetCount(); ++i) {
                const std::string path = std::string(".\\UIFiles\\") + layouts->GetEntry(i);
                // A bad layout marks the run as failed but doesn't stop it. The remaining layouts
                // still load and the picture is still written, so one run reports every problem.
                if (!ui.LoadLayout(path.c_str())) status = Fail("the layout " + path + " did not load");
            }
            fileSystem.FreeList(layouts);
            // The cast gives null when there is no such element or it isn't a text, and SetOutput
            // takes null.
            console.SetOutput(dynamic_cast<th::Text*>(ui.FindUI("ConsoleText")));
            if (shown.empty())
                for (size_t i = 0; i < ui.GetWindowCount(); ++i)
                    ui.GetWindow(i)->SetVisible(true);
            // Windows that aren't named keep the visibility they had after loading; nothing is
            // hidden here.
            for (const std::string& name : shown) {
                th::UI* window = ui.FindUI(name.c_str());
                if (!window) status = Fail("no window " + name);
                else window->SetVisible(true);
            }
            if (mouseX >= 0) {
                float vw = 0, vh = 0;
                renderer.GetVirtualSize(vw, vh);
                // Scales UI units to window pixels, each axis by its own ratio. If the window is
                // twice as wide as the virtual screen, X 100 becomes pixel 200.
                SDL_WarpMouseInWindow(static_cast<SDL_Window*>(system.GetWindowHandle()),
                                      static_cast<int>(static_cast<float>(mouseX) * static_cast<float>(width) / vw),
                                      static_cast<int>(static_cast<float>(mouseY) * static_cast<float>(height) / vh));
                // Lets SDL take in the pointer move before UpdateMouse runs below.
                SDL_PumpEvents();
            }
            ui.UpdateMouse();
            renderer.BeginFrame();
            // The bytes are divided by 255 to give the 0 to 1 range: 0x3A is 58, or about 0.227.
            // The colour must be set before Clear uses it.
            renderer.SetClearColor(0x3A / 255.0f, 0x3F / 255.0f, 0x47 / 255.0f, 1); // the floor's grey
            renderer.Clear(th::ClearAll);
            renderer.Begin2D();
            ui.Draw();
            renderer.End2D();
            th::RgbaImage image;
            std::vector<uint8_t> png;
            // The picture is read after End2D but before EndFrame, while the frame just drawn is
            // still in the back buffer.
            if (!th::ReadScreenPicture(renderer, image) || !th::EncodePng(image, png)) {
                status = Fail("cannot read the back buffer");
            } else {
                std::ofstream file(out, std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
                // A file that couldn't be opened leaves the stream in a failed state and turns the
                // write into a no-op, so this one test covers both cases.
                if (!file) status = Fail("cannot write " + out);
                else std::printf("%s: %dx%d, %zu windows\n", out.c_str(), image.width, image.height, ui.GetWindowCount());
            }
            renderer.EndFrame();
            ui.Shutdown();
        }
        // Also reached when startup failed part way, so these calls must cope with objects that
        // never started. The resources are told of the loss while the device still exists, and the
        // device goes last.
        script.Shutdown();
        resources.OnDeviceLost();
        renderer.DestroyDevice();
    }
    // Symbolic links are deleted without being followed, so what they point to stays in place.
    std::filesystem::remove_all(folder);
    return status;
}
