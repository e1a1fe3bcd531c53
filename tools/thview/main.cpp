// thview: renders a model definition through the real scene manager, render configuration and OpenGL back
// end: on a floor tile under the scene's directional light, with shadows and glow as configured.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestModel.h"
#include "ViewerFolder.h"
#include "app/ConfigHandOff.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/math/MathLib.h"
#include "fs/FileSystem.h"
#include "render/PngImage.h"
#include "render/Screenshot.h"
#include "render/ViewRecord.h"
#include "render/gl/RendererGL.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "scene/BaseSceneManager.h"
#include "scene/ModelDef.h"
#include "scene/Physics.h"

namespace {

// Goes to standard output with exit code 0 when help is asked for, and to standard error with exit
// code 2 on wrong use.
constexpr const char* kUsage =
    "usage: thview MODEL.mdl [--root DIR] [--out shot.png] [--clip NAME] [--time MS] [--emitter NAME]...\n"
    "              [--tier fixed|tech20] [--quality 0..2] [--shadows 0|1] [--size WxH]\n"
    "       thview --sheet SHEET.png [--append] [--columns N] MODEL.mdl... [options as above]\n"
    "       thview --make-test-model DIR\n"
    "  Renders a model definition (a program path such as .\\\\Entity\\\\Machine.mdl, under --root, default the\n"
    "  current folder) on a floor tile under the game's light, with shadows and glow as --quality sets them\n"
    "  (0: no shadows, no glow, no particles; 1 and 2: all of them; --shadows overrides the shadows alone).\n"
    "  --clip plays a clip and --time moves the\n"
    "  scene on so many milliseconds; --emitter starts an emitter (\"Stop\" stops them all), in order. With\n"
    "  --out the picture is written as a PNG; without it a window opens: drag to orbit, wheel to zoom, Escape\n"
    "  quits. --size must be one of the game's resolutions (default 800x600).\n"
    "  --sheet renders every model at half size into one grid, labelled with its name and the tier, playing its\n"
    "  clip \"start\" and its working emitters for --time ms (default 500); --append adds the rows under an\n"
    "  existing sheet (a second tier, say).\n"
    "  --make-test-model writes a box machine with a glowing lamp, a clip \"start\" and a smoke emitter.\n";

// The emitters the game starts when a machine works.
constexpr const char* kWorkingEmitters[] = {"start", "smoke1", "smoke2", "spark1", "spark2", "color"};

// Returns 1 so that a caller can report and set the exit code in one expression. Before the
// temporary folder exists the result is returned directly; afterwards it goes into `status`, so
// that the clean-up still runs.
int Fail(const std::string& message) {
    std::fprintf(stderr, "thview: %s\n", message.c_str());
    return 1;
}

// Builds a view matrix for row vectors, with the translation in row 3, and hands the eye position
// back through `eye`. f points from the target to the eye, so the camera looks along its own
// negative z. Yaw 0 and pitch 0 put the eye straight out along +z.
th::Matrix4 Orbit(float yaw, float pitch, float distance, const th::Vector3& target, th::Vector3& eye) {
    eye = {target.x + distance * std::cos(pitch) * std::sin(yaw), target.y + distance * std::sin(pitch),
           target.z + distance * std::cos(pitch) * std::cos(yaw)};
    const th::Vector3 f{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    // This length equals |cos(pitch)| and is zero when looking straight up or down, where the
    // division below would fail. Callers must keep the pitch within a quarter turn.
    const float rl = std::sqrt(f.z * f.z + f.x * f.x);
    const th::Vector3 r{f.z / rl, 0, -f.x / rl};
    // f and r are perpendicular unit vectors, so their cross product is already of unit length.
    const th::Vector3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    th::Matrix4 m;
    m.At(0, 0) = r.x, m.At(0, 1) = u.x, m.At(0, 2) = f.x;
    m.At(1, 0) = r.y, m.At(1, 1) = u.y, m.At(1, 2) = f.y;
    m.At(2, 0) = r.z, m.At(2, 1) = u.z, m.At(2, 2) = f.z;
    // The negated dot products move the eye to the origin of view space.
    m.At(3, 0) = -(r.x * eye.x + r.y * eye.y + r.z * eye.z);
    m.At(3, 1) = -(u.x * eye.x + u.y * eye.y + u.z * eye.z);
    m.At(3, 2) = -(f.x * eye.x + f.y * eye.y + f.z * eye.z);
    return m;
}

} // namespace

// Runs in stages: read the options, check them, make a temporary program folder, render inside one
// block that owns the engine objects, then delete the folder. Once the folder exists there is no
// early return; failures travel in `status` instead.
int main(int argc, char** argv) {
    std::string root = ".", out, clip, tier = "tech20", sheet;
    std::vector<std::string> emitters, models;
    // A negative value means "not given", here and for `shadows`; the real defaults depend on
    // other options and are filled in after parsing.
    float time = -1;
    int columns = 4;
    bool append = false;
    int quality = 2, width = 800, height = 600, shadows = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on as well, so the value is not read again as an option or a model.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--help" || arg == "-h") return std::fputs(kUsage, stdout), 0;
        // Acts at once: options after the folder name are not read, and the model is written at
        // its default size.
        if (arg == "--make-test-model") {
            if (!(value = next())) return std::fputs(kUsage, stderr), 2;
            std::string error;
            return th::WriteTestModel(value, error) ? 0 : Fail(error);
        }
        // Must come before the test below, which demands a value for every other option starting
        // with "--".
        if (arg == "--append") {
            append = true;
            continue;
        }
        // The value is fetched only for arguments starting with "--"; a plain argument leaves
        // `value` null and falls through to the list of models. An unknown option in last place is
        // therefore reported as lacking a value.
        if (arg.rfind("--", 0) == 0 && !(value = next()))
            return std::fprintf(stderr, "thview: %s needs a value\n", arg.c_str()), 2;
        if (arg == "--root") root = value;
        else if (arg == "--out") out = value;
        else if (arg == "--clip") clip = value;
        else if (arg == "--time") time = static_cast<float>(std::atof(value));
        else if (arg == "--emitter") emitters.push_back(value);
        else if (arg == "--tier") tier = value;
        else if (arg == "--sheet") sheet = value;
        else if (arg == "--columns") columns = std::max(1, std::atoi(value));
        else if (arg == "--quality") quality = std::atoi(value);
        else if (arg == "--shadows") shadows = std::atoi(value);
        else if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &width, &height) != 2) return Fail("--size is WxH, for example 800x600");
        } else if (arg.rfind("--", 0) == 0) return std::fprintf(stderr, "thview: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        else models.push_back(arg);
    }
    // Several models make sense only on a sheet; a picture or a window takes exactly one.
    if (models.empty() || (sheet.empty() && models.size() > 1)) return std::fputs(kUsage, stderr), 2;
    if (time < 0) time = sheet.empty() ? 0 : 500;
    if (tier != "fixed" && tier != "tech20") return Fail("the tier must be fixed or tech20");
    if (quality < 0 || quality > 2) return Fail("the quality must be 0, 1 or 2");
    if (shadows < 0) shadows = quality > 0 ? 1 : 0;
    if (shadows > 1) return Fail("--shadows is 0 or 1");
    // The settings text below stores an index into the game's list of resolutions, not a width and
    // height, so a size outside that list cannot be expressed.
    const int resolution = th::ResolutionIndex(width, height);
    if (resolution < 0) return Fail("the size must be one of the game's resolutions, such as 800x600 or 1024x768");
    if (!std::filesystem::is_directory(root)) return Fail("no folder " + root);
    for (std::string& model : models)
        if (model.rfind(".\\", 0) != 0) {
            std::replace(model.begin(), model.end(), '/', '\\');
            model = ".\\" + model;
        }
    // Stays empty unless --append loads the existing sheet into it; it is enlarged once the number
    // of new rows is known.
    th::RgbaImage grid;
    if (!sheet.empty() && append) {
        std::ifstream in(sheet, std::ios::binary);
        const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        if (!th::DecodePng(png, grid, error)) return Fail("cannot read " + sheet + ": " + error);
    }
    // The variable is removed for tech20, so that a value inherited from the shell cannot override
    // --tier.
    if (tier == "fixed") setenv("TARNHOLT_TIER", "fixed", 1);
    else unsetenv("TARNHOLT_TIER");
    setenv("TARNHOLT_UNATTENDED", "1", 1);

    // The settings go in a private copy of the root's files: a temporary program folder that links to them.
    std::ostringstream config;
    // Vertical sync is on only for the window; pictures need not wait for the display. The quality
    // drives the material and effect settings directly and turns texture filtering off at 0.
    config << "fullscreen 0\r\nverticalsync " << (out.empty() && sheet.empty() ? 1 : 0) << "\r\nresolution " << resolution
           << "\r\nantialiasing 0\r\nbrightness 1.000000\r\nshadow " << shadows << "\r\ntextureresolution 2\r\ntexturefilter "
           << (quality > 0 ? 1 : 0) << "\r\nmaterial " << quality << "\r\neffect " << quality << "\r\n";
    const std::string folder = th::MakeViewerFolder(root, "thview", config.str());
    if (folder.empty()) return Fail("cannot make a temporary folder");

    int status = 0;
    {
        // All engine objects live in this block, so they are destroyed before the folder they read
        // from is removed. The g_ pointers are set before anything starts and point at these
        // locals, so they are valid only in here.
        th::CEngine engine;
        th::CSystem system;
        th::FileSystem fileSystem(folder);
        th::RendererGL renderer;
        th::CResourceManager resources;
        th::BaseSceneManager scene;
        // Hides the text stream of the same name outside the block, whose contents are already in
        // the folder.
        th::CRenderConfig config;
        th::g_engine = &engine;
        th::g_system = &system;
        th::g_fileSystem = &fileSystem;
        th::g_renderer = &renderer;
        th::g_resourceManager = &resources;
        th::g_sceneManager = &scene;
        th::g_renderConfig = &config;
        // The scene is given the address of this light, so it has to stay alive while frames are
        // drawn. The direction is of unit length: 0.18 + 0.32 + 0.5 = 1.
        th::SceneLight light;
        light.direction = {0.4242641f, -0.5656855f, -0.7071068f, 0}; // the game's light
        std::string settingsError;
        // The order matters: files are mounted first, then the settings are handed to the renderer
        // and the render configuration, and only then are the renderer, the system and the device
        // started. The first failure skips the rest, including the font, scene and configuration
        // in the next branch.
        if (!fileSystem.Mount() || !th::HandOnConfig(fileSystem, &renderer, &config, nullptr, settingsError) ||
            !renderer.Init() || !system.Init() || !renderer.CreateDevice()) {
            status = Fail("no OpenGL window (is there a display?)");
        } else if (!renderer.CreateFont("Tahoma", true, false) || !scene.Init() || !config.Init()) {
            status = Fail("the render system did not start (is .\\Effect\\PostProcess.txt there?)");
        }
        scene.SetLight(&light);
        // Every model is rendered at full size and then halved, so 800x600 gives cells of 400x300.
        const int cellWidth = width / 2, cellHeight = height / 2;
        // New rows start below the old ones: an existing sheet 600 pixels high with cells of 300
        // counts as two rows. Without --append this is 0.
        const int rowsBefore = grid.height / std::max(1, cellHeight);
        if (!sheet.empty() && status == 0) {
            // Rounds up, so that a partly filled row gets its space: 5 models in 4 columns give (5
            // + 3) / 4 = 2 rows.
            const int rows =
                rowsBefore + static_cast<int>((models.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
            th::RgbaImage bigger;
            // Takes the wider of the old sheet and the new rows, so neither is cut off. Cells left
            // unused stay at zero, alpha included.
            bigger.width = std::max(grid.width, cellWidth * columns);
            bigger.height = rows * cellHeight;
            bigger.pixels.assign(static_cast<size_t>(bigger.width) * static_cast<size_t>(bigger.height) * 4, 0);
            // Copied row by row because the old and new widths may differ.
            for (int y = 0; y < grid.height; ++y)
                std::copy_n(&grid.pixels[static_cast<size_t>(y * grid.width) * 4], static_cast<size_t>(grid.width) * 4,
                            &bigger.pixels[static_cast<size_t>(y * bigger.width) * 4]);
            grid = std::move(bigger);
        }
        // Each round loads, draws and removes one model, so models never appear in each other's
        // pictures. The first failure ends the loop.
        for (size_t index = 0; index < models.size() && status == 0; ++index) {
            const std::string& model = models[index];
            th::Model* loaded = scene.CreateModel(model.c_str());
            if (!loaded) {
                status = Fail("cannot load " + model + " (the console messages above say why)");
                break;
            }
            // The floor (made before the first object goes in): the game's 25-unit cells under models of the
            // game's size, a small tile under small ones.
            const th::Vector3* extent = loaded->GetBounds();
            // Only the width and the depth count; a tall, narrow model still gets the small tile.
            const bool large = extent[1].x - extent[0].x > 10 || extent[1].z - extent[0].z > 10;
            // The floor is made once, so on a sheet the first model decides its cell size for all
            // of them.
            if (index == 0 && !(large ? scene.CreateTerrain(2, 2, 200.0f, 25.0f) : scene.CreateTerrain(2, 2, 6.0f, 1.0f))) {
                status = Fail("no floor tile (is .\\Effect\\Terrain.mtrl there?)");
                scene.DeleteModel(loaded);
                break;
            }
            th::Physics* body = scene.CreatePhysics();
            th::SceneObject object;
            object.model = loaded;
            object.physics = body;
            th::SceneEntry* entry = scene.AddObject(&object);
            const th::Vector3* bounds = loaded->GetBounds();
            // The camera orbits this point rather than the origin. Bounds from (-1.5, 0, -1.2) to
            // (1.5, 3.4, 1.2) give the centre (0, 1.7, 0).
            const th::Vector3 centre{(bounds[0].x + bounds[1].x) / 2, (bounds[0].y + bounds[1].y) / 2,
                                     (bounds[0].z + bounds[1].z) / 2};
            // The longest side sets the camera distance: 3.4 units give 8.84 for a picture or
            // window and 7.48 on a sheet. The floor of 1 keeps the camera from ending up inside a
            // tiny model.
            const float size = std::fmax(
                1.0f, std::fmax(bounds[1].x - bounds[0].x, std::fmax(bounds[1].y - bounds[0].y, bounds[1].z - bounds[0].z)));
            float yaw = 0.6f, pitch = 0.55f, distance = size * (sheet.empty() ? 2.6f : 2.2f);

            float clock = engine.GetTime();
            // Scene times are counted from here, so the --time result depends on the value given
            // and not on how fast the frames are drawn.
            const float start = clock;
            // Clips and emitters start now; the scene then moves on in frames of 40 ms.
            const std::string play = sheet.empty() ? clip : "start";
            if (!play.empty()) loaded->PlayAnimation(play.c_str(), sheet.empty());
            if (sheet.empty()) {
                // Kept in command-line order, since "Stop" acts on what was started before it.
                for (const std::string& name : emitters)
                    loaded->PlayEmitter(name.c_str(), name != "Stop", body->GetWorldMatrix());
            } else {
                for (const char* name : kWorkingEmitters)
                    loaded->PlayEmitter(name, true, body->GetWorldMatrix());
            }
            th::ViewRecord camera;
            camera.projection = th::Matrix4{};
            // Uses the full picture's aspect ratio, which a half-size cell shares.
            renderer.BuildProjectionMatrix(camera.projection, 0.8f, static_cast<float>(width) / height, 0.5f);
            // Captures by reference, so each call picks up the current clock, yaw, pitch and
            // distance. With `present` false the frame is left open and the caller must call
            // EndFrame itself.
            auto frame = [&](bool present) {
                camera.view = Orbit(yaw, pitch, distance, centre, camera.eye);
                renderer.BeginFrame();
                renderer.SetClearColor(0x1E / 255.0f, 0x25 / 255.0f, 0x30 / 255.0f, 1);
                renderer.Clear(th::ClearAll);
                config.DrawScene(clock, &camera);
                if (!sheet.empty()) {
                    // For .\Entity\Machine.mdl this yields "Machine" and the technique in
                    // brackets. The technique is taken from the renderer, not from --tier, so the
                    // label shows what was really used.
                    std::string label = model.substr(model.find_last_of('\\') + 1);
                    label = label.substr(0, label.find('.')) + "  (" + renderer.GetCaps()->technique + ")";
                    renderer.DrawText(16, 12, label.c_str(), th::Color{0.95f, 0.95f, 0.95f, 1}, 1);
                }
                if (present) renderer.EndFrame();
            };
            // For 500 ms this draws 13 frames, at 0, 40 and so on to 480; the final frame then
            // lands on exactly 500. A time of 0 draws none here.
            for (float t = 0; t < time; t += 40) {
                clock = start + t;
                frame(true);
            }
            clock = start + time;
            if (!out.empty() || !sheet.empty()) {
                // Not presented yet, because the picture is read from the back buffer, whose
                // contents need not survive a swap.
                frame(false);
                th::RgbaImage image;
                if (!th::ReadScreenPicture(renderer, image)) {
                    status = Fail("cannot read the back buffer");
                } else if (!sheet.empty()) {
                    // half size: each cell pixel is the mean of four
                    const int cx = static_cast<int>(index % static_cast<size_t>(columns)) * cellWidth;
                    // Models fill the grid from left to right, then downwards. With 4 columns,
                    // cells of 400x300 and no earlier rows, index 5 lands at (400, 300).
                    const int cy = (rowsBefore + static_cast<int>(index / static_cast<size_t>(columns))) * cellHeight;
                    for (int y = 0; y < cellHeight && 2 * y + 1 < image.height; ++y)
                        for (int x = 0; x < cellWidth && 2 * x + 1 < image.width; ++x)
                            for (int c = 0; c < 4; ++c) {
                                auto at = [&](int px, int py) {
                                    return image.pixels[static_cast<size_t>(py * image.width + px) * 4 + static_cast<size_t>(c)];
                                };
                                // The added 2 rounds to the nearest value: 10, 10, 11 and 11 sum
                                // to 42, and (42 + 2) / 4 = 11. The bytes are added as int, so the
                                // sum cannot overflow.
                                grid.pixels[static_cast<size_t>((cy + y) * grid.width + cx + x) * 4 + static_cast<size_t>(c)] =
                                    static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                                          at(2 * x + 1, 2 * y + 1) + 2) /
                                                         4);
                            }
                } else {
                    std::vector<uint8_t> png;
                    std::ofstream file(out, std::ios::binary | std::ios::trunc);
                    if (th::EncodePng(image, png))
                        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
                    if (png.empty() || !file) status = Fail("cannot write " + out);
                    else
                        std::printf("%s: %dx%d, tier %s, quality %d\n", out.c_str(), image.width, image.height,
                                    renderer.GetCaps()->technique.c_str(), quality);
                }
                // Closes the frame that was left open for reading, also when reading or writing
                // failed.
                renderer.EndFrame();
            } else {
                // Interactive: drag to orbit, wheel to zoom, Escape or the close box to quit.
                bool running = true, dragging = false;
                // Real time starts counting here and is added to the end of the --time stretch, so
                // the window carries on from the state reached there.
                const Uint64 startTicks = SDL_GetTicks64();
                while (running) {
                    SDL_Event e;
                    while (SDL_PollEvent(&e)) {
                        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) running = false;
                        if (e.type == SDL_MOUSEBUTTONDOWN) dragging = true;
                        if (e.type == SDL_MOUSEBUTTONUP) dragging = false;
                        if (e.type == SDL_MOUSEMOTION && dragging) {
                            yaw -= static_cast<float>(e.motion.xrel) * 0.01f;
                            // The upper limit stays below a quarter turn (about 1.57), where Orbit
                            // would divide by zero, and the lower one keeps the camera above the
                            // level of its target. A drag of 10 pixels turns the view by 0.1
                            // radians.
                            pitch = std::fmin(1.4f, std::fmax(0.1f, pitch + static_cast<float>(e.motion.yrel) * 0.01f));
                        }
                        // The view can come no closer than the model's longest side. Zooming out
                        // has no limit.
                        if (e.type == SDL_MOUSEWHEEL) distance = std::fmax(size, distance * (e.wheel.y > 0 ? 0.9f : 1.1f));
                    }
                    clock = start + time + static_cast<float>(SDL_GetTicks64() - startTicks);
                    frame(true);
                }
            }
            // The scene entry refers to an object that holds both pointers, so it is taken out
            // before the body and the model are deleted.
            scene.RemoveObject(entry);
            scene.DeletePhysics(body);
            scene.DeleteModel(loaded);
        }
        // The sheet is written only after every model has succeeded, so a failed run leaves an
        // existing sheet file untouched.
        if (!sheet.empty() && status == 0) {
            std::vector<uint8_t> png;
            std::ofstream file(sheet, std::ios::binary | std::ios::trunc);
            if (th::EncodePng(grid, png))
                file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            if (png.empty() || !file) status = Fail("cannot write " + sheet);
            else std::printf("%s: %dx%d\n", sheet.c_str(), grid.width, grid.height);
        }
        // Reached after failures too. The floor and the render configuration are released while
        // the device still exists.
        scene.DestroyTerrain();
        config.Release();
        renderer.DestroyDevice();
    }
    // Deletes the links and the private settings; remove_all does not follow symbolic links, so
    // the files they point to stay.
    std::filesystem::remove_all(folder);
    return status;
}
