// solve: plays a mission with the game's own session, simulation, scripts and interface, headless and faster
// than real time, steering the turn points with the game's turn-point strategy (the console's "autoplay").
// Prints whether and when the mission is won and every click it made.
//
//   solve MAP.fct [--root GAME_DIR] [--survival] [--minutes N] [--quiet] [--speed 1|2|4] [--seed N]
//                 [--record FILE] [--replay FILE] [--hints]
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/FileSystem.h"
#include "game/session/CGame.h"
#include "game/session/CGameEdit.h"
#include "game/objects/ObjectModel.h"
#include "game/objects/NodeKinds.h"
#include "game/session/Replay.h"
#include "render/null/RendererNull.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "scene/BaseSceneManager.h"
#include "script/CScript.h"
#include "sound/CSound.h"
#include "ui/CUIManager.h"
#include "ui/Widgets.h"

namespace {

constexpr const char* kUsage =
    "usage: solve MAP.fct [--root GAME_DIR] [--survival] [--minutes N] [--quiet] [--speed 1|2|4] [--seed N]\n"
    "                     [--record FILE] [--replay FILE] [--hints]\n"
    "  Plays the mission with the game's session and simulation, headless and faster than real time, steering\n"
    "  the turn points with the game's strategy (the one the console's \"autoplay\" uses). GAME_DIR holds the\n"
    "  game's data (default: the folder above the map's folder). Prints each click and each red car with its\n"
    "  game time, then \"won at MM:SS of MM:SS\" (exit 0) or \"lost ...\" (exit 1). In survival mode the run ends\n"
    "  when the clock runs out or after --minutes of game time (default 20) and prints the cars built.\n"
    "  --speed runs the game at that speed (the same steps, more of them a frame); --seed starts the factory\n"
    "  from that seed (default 1); --record writes the run as a replay file; --replay plays a replay file back\n"
    "  instead of the strategy; --hints plays as a player who follows every hint.\n";

// The engine's part for a headless run: a clock the solver moves, and the log on the terminal.
class HeadlessEngine final : public th::IEngine {
public:
    void Init() override {}
    void Shutdown() override { stopped = true; }
    bool IsSuspended() override { return false; }
    bool IsFpsShown() override { return false; }
    void ShowFps(bool) override {}
    float GetFps() override { return 0; }
    void Print(const char* format, ...) override {
        if (quiet) return;
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
    }
    void Error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::fputs("error: ", stderr);
        std::vfprintf(stderr, format, args);
        va_end(args);
        ++errors;
    }
    void Warning(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::fputs("warning: ", stderr);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
    void Frame(float) override {}
    float GetTime() override { return time; }
    void PostEvent(int32_t, int32_t, int32_t) override {}
    int GetFrameCap() override { return 0; }
    void SetFrameCap(int) override {}
    bool HasPlayerSettings() override { return true; }

    float time = 0;
    bool quiet = false, stopped = false;
    int errors = 0;
};

// The platform's part: a window of 800 x 600 with the mouse in its middle, and the game clock as the counter.
class HeadlessSystem final : public th::ISystem {
public:
    explicit HeadlessSystem(HeadlessEngine& engine) : m_engine(engine) {}
    bool Init() override { return true; }
    void Quit() override {}
    void RefreshCursorClip() override {}
    const char* GetName() override { return "headless"; }
    double GetCounter() override { return m_engine.time; }
    double GetMilliseconds() override { return m_engine.time; }
    double GetFrequency() override { return 1000; }
    void GetDateTime(th::DateTime& out) override { out = th::DateTime{}; }
    void SetInstance(void*) override {}
    bool CreateMainWindow() override { return true; }
    void* GetWindowHandle() override { return nullptr; }
    void GetClientSize(int& width, int& height) override { width = 800, height = 600; }
    void SetFullscreen(bool) override {}
    void ErrorBox(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::fputs("error box: ", stderr);
        std::vfprintf(stderr, format, args);
        std::fputc('\n', stderr);
        va_end(args);
    }
    void GetMousePosition(int& x, int& y) override { x = 400, y = 300; }
    void SetMousePosition(int, int) override {}
    void ShowMouseCursor(bool) override {}
    void PumpMessages() override {}
    bool IsComposingText() override { return false; }
    bool GetClipboardText(std::string& text) override { return text.clear(), false; }
    bool SetClipboardText(const char*) override { return false; }
    bool IsWindowShown() override { return false; }
    double GetIdleMilliseconds() override { return 0; }
    void WaitForEvent(double) override {}
    void Sleep(double) override {}

private:
    HeadlessEngine& m_engine;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "solve: %s\n", message.c_str());
    return 2;
}

// A private program folder: the game's data linked, the one map as the only official mission, fresh settings
// and save, so the player's files are never touched.
std::string MakeFolder(const std::filesystem::path& root, const std::filesystem::path& map) {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/solve-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    const fs::path folder(pattern);
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name == "Map" || name == "CustomMap" || name == "Save.save" || name == "Config.cfg" || name == "GameConfig.cfg" ||
            name == "Error.log" || name == "Screenshots" || name == "Update.cfg")
            continue;
        fs::create_symlink(fs::absolute(entry.path()), folder / name);
    }
    std::error_code ec;
    fs::create_directories(folder / "Map", ec);
    fs::copy_file(map, folder / "Map" / map.filename(), ec);
    if (ec) return {};
    std::ofstream(folder / "Config.cfg") << "fullscreen 0\r\nverticalsync 0\r\nresolution 1\r\nantialiasing 0\r\nbrightness 1.000000\r\n"
                                             "shadow 0\r\ntextureresolution 0\r\ntexturefilter 0\r\nmaterial 0\r\neffect 0\r\n"
                                             "issound 0\r\nismusic 0\r\nsoundvolume 0\r\nmusicvolume 0\r\n";
    std::ofstream(folder / "GameConfig.cfg") << "mouse 5\r\nkeyboard 5\r\ntooltip 0\r\nhelp 0\r\n";
    return folder.string();
}

std::string Clock(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::string map, root, recordPath, replayPath;
    bool survival = false, quiet = false, hints = false;
    float minutes = 20;
    int speed = 1;
    unsigned long seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return std::fputs(kUsage, stdout), 0;
        if (arg == "--survival") survival = true;
        else if (arg == "--hints") hints = true;
        else if (arg == "--quiet") quiet = true;
        else if ((arg == "--root" || arg == "--minutes" || arg == "--speed" || arg == "--seed" || arg == "--record" ||
                  arg == "--replay") &&
                 i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--root") root = value;
            else if (arg == "--speed") speed = std::atoi(value.c_str());
            else if (arg == "--seed") seed = std::strtoul(value.c_str(), nullptr, 10);
            else if (arg == "--record") recordPath = value;
            else if (arg == "--replay") replayPath = value;
            else minutes = static_cast<float>(std::atof(value.c_str()));
        } else if (arg.rfind("--", 0) == 0) return std::fprintf(stderr, "solve: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        else map = arg;
    }
    if (map.empty()) return std::fputs(kUsage, stderr), 2;
    namespace fs = std::filesystem;
    if (!fs::is_regular_file(map)) return Fail("no map file " + map);
    if (root.empty()) root = fs::absolute(map).parent_path().parent_path().string();
    if (!fs::is_directory(fs::path(root) / "UIFiles")) return Fail("no game data in " + root + " (give --root GAME_DIR)");
    if (!(minutes > 0)) return Fail("--minutes must be above 0");
    if (speed != 1 && speed != 2 && speed != 4) return Fail("--speed must be 1, 2 or 4");
    th::Replay replay;
    if (!replayPath.empty()) {
        std::ifstream in(replayPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {}), error;
        if (!in && text.empty()) return Fail("cannot read " + replayPath);
        if (!th::ParseReplay(text, replay, error)) return Fail(replayPath + ": " + error);
    }
    setenv("ALSOFT_DRIVERS", "null", 1); // never a sound card: the run is silent
    const std::string folder = MakeFolder(root, map);
    if (folder.empty()) return Fail("cannot make a temporary folder");

    int status = 1;
    {
        HeadlessEngine engine;
        engine.quiet = quiet;
        HeadlessSystem system(engine);
        th::CConsole console;
        th::FileSystem fileSystem(folder);
        th::RendererNull renderer;
        th::CResourceManager resources;
        th::BaseSceneManager scene;
        th::CRenderConfig config;
        th::CScript script;
        th::CUIManager ui;
        th::CSound sound;
        th::CGame game;
        th::CGameEdit editor(game);
        th::g_engine = &engine;
        th::g_system = &system;
        th::g_activeSystem = &system;
        th::g_console = &console;
        th::g_fileSystem = &fileSystem;
        th::g_renderer = &renderer;
        th::g_resourceManager = &resources;
        th::g_sceneManager = &scene;
        th::g_renderConfig = &config;
        th::g_script = &script;
        th::g_uiManager = &ui;
        th::g_sound = &sound;
        th::g_game = &game;
        th::g_gameEdit = &editor;
        fileSystem.Init();
        console.Init();
        bool ready = fileSystem.Mount() && renderer.Init() && renderer.CreateDevice() && script.Init() &&
                     script.DoFile(".\\UIFiles\\ui.lua");
        if (ready) {
            scene.Init();
            ready = config.Init();
        }
        if (ready) {
            ui.Init();
            ready = sound.Init();
        }
        if (!ready) {
            status = Fail("the game's systems did not start on " + root);
        } else {
            game.Init();
            game.SetMode(survival ? th::GameModeSurvival : th::GameModeNormal);
            if (engine.stopped || !game.OpenMission(0)) {
                status = Fail("the mission did not open");
            } else {
                // The run starts from a known seed, or from the replay's; the strategy plays unless a replay does.
                game.SetNextRunSeed(static_cast<uint32_t>(seed));
                if (!replayPath.empty()) game.PlayBack(replay);
                game.SetAutoplay(replayPath.empty() && !hints);
                game.SetGameSpeed(speed);
                for (int frames = 0; game.GetState() == th::GameLoading && frames < 100000; ++frames) game.Update(engine.time);
                const float end = survival ? minutes * 60000.0f : (static_cast<float>(game.GetTimeLimit()) + 5) * 1000.0f;
                // Frames of 20 ms of real time; the game turns each into game time at its speed.
                while (game.GetGameTime() < end && game.GetState() == th::GameWorking) {
                    // --hints: a player who follows every hint, clicking the marked turn point round to its exit.
                    if (hints && game.ShowHint() && game.Hint().turn->CurrentExit() != game.Hint().exit)
                        th::SendGameEvent(game.Hint().turn, th::g_evNodeClick);
                    engine.time += 20;
                    game.Update(engine.time);
                }
                auto stamp = [](int ms) { return Clock(ms / 1000) + "." + (ms % 1000 < 100 ? ms % 1000 < 10 ? "00" : "0" : "") + std::to_string(ms % 1000); };
                const std::vector<th::ReplayClick>& clicks = game.Recording().clicks;
                for (const th::ReplayClick& c : clicks)
                    std::printf("click %s at %g %g\n", stamp(c.timeMs).c_str(), static_cast<double>(c.x), static_cast<double>(c.z));
                for (size_t i = 0; i < game.CarTimes().size(); ++i) std::printf("car %zu at %s\n", i + 1, stamp(game.CarTimes()[i]).c_str());
                if (!recordPath.empty()) {
                    th::Replay run = game.Recording();
                    run.seconds = game.Clock();
                    run.cars = game.CarsBuilt();
                    std::ofstream(recordPath, std::ios::binary) << th::FormatReplay(run);
                }
                th::UI* win = ui.FindUI("Win");
                const bool won = win && win->IsVisible();
                const std::string name = fs::path(map).stem().string();
                if (survival) {
                    std::printf("%s %s: %d cars in %s of play, %d clicks\n", won || game.GetState() == th::GameWorking ? "survived" : "lost",
                                name.c_str(), game.CarsBuilt(), Clock(static_cast<int>(game.GetGameTime() / 1000)).c_str(),
                                static_cast<int>(clicks.size()));
                    status = game.CarsBuilt() > 0 ? 0 : 1;
                } else if (won) {
                    std::printf("won %s at %s of %s: %d cars, %d clicks\n", name.c_str(), Clock(game.Clock()).c_str(),
                                Clock(game.GetTimeLimit()).c_str(), game.CarsBuilt(), static_cast<int>(clicks.size()));
                    status = 0;
                } else {
                    std::printf("lost %s: %d of %d cars at %s\n", name.c_str(), game.CarsBuilt(), game.CarTarget(),
                                Clock(game.Clock()).c_str());
                }
                game.StopMission();
            }
            game.Quit();
        }
        config.Release();
        renderer.DestroyDevice();
    }
    fs::remove_all(folder);
    return status;
}
