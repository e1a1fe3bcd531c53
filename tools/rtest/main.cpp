// rtest: draws the render test card with the real OpenGL back end in a window and writes it as a PNG.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "SceneCard.h"
#include "TestCard.h"
#include "app/ConfigHandOff.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "fs/FileSystem.h"
#include "render/PngImage.h"
#include "render/Screenshot.h"
#include "render/gl/RendererGL.h"
#include "render/resources/CResourceManager.h"

namespace {

// Reads the options, makes a temporary program folder, runs the engine's parts on it, draws the
// chosen card and saves the back buffer as a PNG. After the option checks, the work is one chain
// of conditions in main that stops at the first failure. The device and the folder are cleaned up
// whether or not a step in that chain failed. The exit status is 0 for success, 1 for a failed run
// or a refused value and 2 for wrong usage.
constexpr const char* kUsage =
    "usage: rtest --out FILE.png [--tier fixed|tech20] [--resolution N] [--card basic|scene]\n"
    "  Draws the render test card (text in both fonts, rectangles, lines, a TGA picture, a render-texture\n"
    "  round trip, a replayed state block, lit 3D geometry and, on tech20, a GLSL shader pair) and writes\n"
    "  what the back buffer holds as a PNG. --tier fixed forces the fixed-function tier; tech20 uses shaders\n"
    "  when the driver has GLSL 1.20. --resolution is an index of the resolution table (default 0, 640x480).\n"
    "  --card scene draws the 3D card instead: a lit, textured, shadowed crate on a tiled floor beside a\n"
    "  skinned strip bent by its key frame, from effect, material, mesh and animation files.\n"
    "  Needs a display (run under xvfb-run without one).\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "rtest: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, tier = "tech20", card = "basic";
    int resolution = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Past --help each option takes a value, so one in last place gets the usage text and
        // status 2. Below, ++i steps over the value.
        if (i + 1 >= argc) return std::fputs(kUsage, stderr), 2;
        if (arg == "--out") out = argv[++i];
        else if (arg == "--tier") tier = argv[++i];
        else if (arg == "--resolution") resolution = std::atoi(argv[++i]);
        else if (arg == "--card") card = argv[++i];
        else return std::fprintf(stderr, "rtest: unknown option %s\n%s", arg.c_str(), kUsage), 2;
    }
    if (out.empty()) return std::fputs(kUsage, stderr), 2;
    if (tier != "fixed" && tier != "tech20") return Fail("the tier must be fixed or tech20");
    if (resolution < 0 || resolution > 16) return Fail("the resolution index must be 0 to 16");
    if (card != "basic" && card != "scene") return Fail("the card must be basic or scene");
    // Set before the renderer exists. The other branch clears a value inherited from the shell,
    // which would otherwise force the fixed tier.
    if (tier == "fixed") setenv("TARNHOLT_TIER", "fixed", 1);
    else unsetenv("TARNHOLT_TIER");
    setenv("TARNHOLT_UNATTENDED", "1", 1); // errors go to standard error, never to a box

    // mkdtemp replaces the X characters in place, so this must be a writable array, and `folder`
    // points into it.
    char pattern[] = "/tmp/rtest-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return Fail("cannot make a temporary folder");
    std::string error;
    int status = 0;
    {
        // The globals point at these locals, so nothing may use them after this block. It closes
        // before the folder is removed.
        th::CEngine engine;
        th::CSystem system;
        th::FileSystem fileSystem(folder);
        th::RendererGL renderer;
        th::CResourceManager resources;
        th::g_engine = &engine;
        th::g_system = &system;
        th::g_fileSystem = &fileSystem;
        th::g_renderer = &renderer;
        th::g_resourceManager = &resources;
        th::RgbaImage image;
        std::vector<uint8_t> png;
        // Both cards' files are written whichever card was chosen, and before Mount. A failed
        // Mount leaves `error` empty, hence the general message.
        if (!th::WriteTestCardFolder(folder, resolution, error) || !th::WriteSceneCardFolder(folder, error) ||
            !fileSystem.Mount()) {
            status = Fail(error.empty() ? "cannot prepare the program folder" : error);
        } else if (!th::HandOnConfig(fileSystem, &renderer, nullptr, nullptr, error) || !renderer.Init() || !system.Init() ||
                   !renderer.CreateDevice()) {
            // One message stands for all four calls above, which hand on the settings before the
            // device is made.
            status = Fail("no OpenGL window (is there a display?)");
        } else if (!renderer.CreateFont("Tahoma", true, false)) {
            status = Fail("no font could be rasterised");
        } else if (!(card == "scene" ? th::DrawSceneCard(error) : th::DrawTestCard(error))) {
            status = Fail(error);
        } else if (!th::ReadScreenPicture(renderer, image) || !th::EncodePng(image, png)) {
            status = Fail("cannot read the back buffer");
        } else {
            // Opened only once the PNG is complete, so an earlier failure leaves an existing file
            // as it was.
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            if (!file) status = Fail("cannot write " + out);
            else
                std::printf("%s: %dx%d, tier %s\n", out.c_str(), image.width, image.height,
                            renderer.GetCaps()->technique.c_str());
        }
        // Comes after the read above, because the cards leave their frame unpresented for it.
        renderer.EndFrame();
        renderer.DestroyDevice();
    }
    std::filesystem::remove_all(folder);
    return status;
}
