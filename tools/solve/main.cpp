// solve: plays a mission with the game's own session, simulation, scripts and interface, headless and faster
// than real time, steering the turn points with the game's turn-point strategy (the console's "autoplay").
// Prints whether and when the mission is won and every click it made; can record the run, play a replay back,
// write the run as an animated GIF, or play many maps and seeds for a table of figures.
//
//   solve MAP.fct [--root GAME_DIR] [--survival] [--minutes N] [--quiet] [--speed 1|2|4] [--seed N]
//                 [--record FILE] [--replay FILE] [--hints] [--human] [--gif FILE [--size 640x480]]
//   solve --stats MAP.fct... [--root GAME_DIR] [--seeds N]
//   solve --help   (what each option does)
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ConfigHandOff.h"
#include "core/CConsole.h"
#include "core/Crc32.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/FileSystem.h"
#include "game/editor/CGameEdit.h"
#include "game/maps/MapFile.h"
#include "game/objects/NodeKinds.h"
#include "game/objects/ObjectModel.h"
#include "game/progress/MissionMarks.h"
#include "game/progress/ParTimes.h"
#include "game/progress/Replay.h"
#include "game/session/CGame.h"
#include "render/ColourQuantiser.h"
#include "render/GifAnimation.h"
#include "render/gl/RendererGL.h"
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
    "                     [--record FILE] [--replay FILE] [--hints] [--human] [--gif FILE [--size 640x480]]\n"
    "       solve --stats MAP.fct... [--root GAME_DIR] [--seeds N]\n"
    "  Plays the mission with the game's session and simulation, headless and faster than real time, steering\n"
    "  the turn points with the game's strategy (the one the console's \"autoplay\" uses). GAME_DIR holds the\n"
    "  game's data (default: the folder above the map's folder). Prints each click and each red car with its\n"
    "  game time, then \"won at MM:SS of MM:SS\" (exit 0) or \"lost ...\" (exit 1). In survival mode the run ends\n"
    "  when the clock runs out or after --minutes of game time (default 20) and prints the cars built.\n"
    "  --speed runs the game at that speed (the same steps, more of them a frame); --seed starts the factory\n"
    "  from that seed (default 1); --record writes the run as a replay file; --replay plays a replay file back\n"
    "  instead of the strategy; --hints plays as a player who follows every hint at a person's pace (asks when\n"
    "  none is on show, clicks 0.4 s after it appears, at most twice a second); --human plays the strategy at a\n"
    "  person's pace: a turn point is clicked no sooner than 0.4 s after its part comes into view, and at most two\n"
    "  clicks a second.\n"
    "  --gif writes the run as an animated GIF (it needs a display: run it under xvfb-run): 480 x 360 (--size\n"
    "  640x480 for the larger one), 15 frames a second, sped up so that it lasts at most 30 s, with a strip\n"
    "  naming the mission, its time and par, and the last frame held two seconds.\n"
    "  --stats plays each map at the person's pace, in normal play and in survival (up to --minutes), and prints a\n"
    "  Markdown table: the winning time, the limit, the slack (limit / time), the clicks, the clicks a minute, the\n"
    "  turn points, the parts lost, the second goal of GAME_DIR/Map/Par.txt and the survival cars. With --seeds N\n"
    "  the normal game is played from seeds 1 to N and the slowest win is shown; every seed's run must reach the\n"
    "  second goal. Exit 1 when a map is not won in both modes or a run misses its second goal.\n";

constexpr float kHumanReactMs = 400; // a person sees a part at a turn point, then clicks
constexpr float kHumanGapMs = 500;   // and clicks at most twice a second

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
    // With `windowed` (an animation to draw), a real window of the renderer's size for its OpenGL context.
    bool CreateMainWindow() override {
        if (!windowed) return true;
        m_window = SDL_CreateWindow("solve", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        return m_window != nullptr;
    }
    void* GetWindowHandle() override { return m_window; }
    void GetClientSize(int& width, int& height) override { width = windowed ? 640 : 800, height = windowed ? 480 : 600; }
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
    bool IsWindowFocused() override { return false; }
    double GetIdleMilliseconds() override { return 0; }
    void WaitForEvent(double) override {}
    void Sleep(double) override {}

    ~HeadlessSystem() override {
        if (m_window) SDL_DestroyWindow(m_window);
    }
    bool windowed = false;

private:
    HeadlessEngine& m_engine;
    SDL_Window* m_window = nullptr;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "solve: %s\n", message.c_str());
    return 2;
}

// A private program folder: the game's data linked, the one map as the only official mission, fresh settings,
// save, keys, marks and best runs, so the player's files are never touched (a run that sets a record writes
// its best run and marks into this folder, not the root's).
std::string MakeFolder(const std::filesystem::path& root, const std::filesystem::path& map, bool drawn = false) {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/solve-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    const fs::path folder(pattern);
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name == "Map" || name == "CustomMap" || name.rfind("Save.save", 0) == 0 || name == "Config.cfg" ||
            name == "GameConfig.cfg" || name == "Error.log" || name == "Screenshots" || name == "Update.cfg" ||
            name == "Replay" || name == "Marks.txt" || name == "Helped.txt" || name == "Keys.cfg")
            continue;
        fs::create_symlink(fs::absolute(entry.path()), folder / name);
    }
    std::error_code ec;
    fs::create_directories(folder / "Map", ec);
    fs::create_directories(folder / "Replay", ec);
    fs::copy_file(map, folder / "Map" / map.filename(), ec);
    if (ec) return {};
    // An animation's strip names the mission's par, from the table the build made.
    if (drawn && fs::exists(root / "Map" / "Par.txt")) fs::copy_file(root / "Map" / "Par.txt", folder / "Map" / "Par.txt", ec);
    // Drawn for an animation: 640 x 480 with shadows, the best materials and the glow.
    std::ofstream(folder / "Config.cfg")
        << (drawn ? "fullscreen 0\r\nverticalsync 0\r\nresolution 0\r\nantialiasing 0\r\nbrightness 1.000000\r\n"
                    "shadow 1\r\ntextureresolution 2\r\ntexturefilter 1\r\nmaterial 2\r\neffect 1\r\n"
                  : "fullscreen 0\r\nverticalsync 0\r\nresolution 1\r\nantialiasing 0\r\nbrightness 1.000000\r\n"
                    "shadow 0\r\ntextureresolution 0\r\ntexturefilter 0\r\nmaterial 0\r\neffect 0\r\n")
        << "issound 0\r\nismusic 0\r\nsoundvolume 0\r\nmusicvolume 0\r\n";
    std::ofstream(folder / "GameConfig.cfg") << "mouse 5\r\nkeyboard 5\r\ntooltip 0\r\nhelp 0\r\n";
    return folder.string();
}

struct Options {
    std::string root, recordPath;
    bool survival = false, quiet = false, hints = false, human = false;
    bool table = false; // --stats: not even the result lines
    float minutes = 20;
    int speed = 1;
    unsigned long seed = 1;
    const th::Replay* replay = nullptr;
    std::string gifPath; // --gif: the animation to write
    int gifWidth = 480, gifHeight = 360;
};

struct Outcome {
    int status = 2;  // 0 won (survival: at least one car), 1 lost, 2 could not play
    int seconds = 0; // the clock at the end of a normal game; the game time played in survival
    int limit = 0;   // the mission's time limit in seconds
    int cars = 0, clicks = 0, turnPoints = 0;
    int lost = 0;      // parts lost at machines, assemblies and the exit
    th::Replay replay; // the run as played, with its time and cars
};

// The game's own systems, headless, in a private folder; the globals point at them while it lives.
struct HeadlessGame {
    // `drawn`: the real OpenGL renderer in a window, for an animation; otherwise the recording one.
    HeadlessGame(const std::string& folder, bool quiet, bool drawn = false)
        : fileSystem(folder), renderer(drawn ? std::unique_ptr<th::Renderer>(new th::RendererGL)
                                             : std::unique_ptr<th::Renderer>(new th::RendererNull)) {
        system.windowed = drawn;
        engine.quiet = quiet;
        th::g_engine = &engine;
        th::g_system = &system;
        th::g_activeSystem = &system;
        th::g_console = &console;
        th::g_fileSystem = &fileSystem;
        th::g_renderer = renderer.get();
        th::g_resourceManager = &resources;
        th::g_sceneManager = &scene;
        th::g_renderConfig = &config;
        th::g_script = &script;
        th::g_uiManager = &ui;
        th::g_sound = &sound;
        th::g_game = &game;
        th::g_factoryHost = &game;
        th::g_gameEdit = &editor;
    }
    ~HeadlessGame() {
        if (started) game.Quit();
        config.Release();
        renderer->DestroyDevice();
    }
    // Brings the systems up in the game's order and starts the session; false when one does not start.
    bool Start() {
        fileSystem.Init();
        console.Init();
        std::string settingsError;
        bool ready = fileSystem.Mount() && th::HandOnConfig(fileSystem, renderer.get(), &config, &sound, settingsError) &&
                     renderer->Init() && system.CreateMainWindow() && renderer->CreateDevice() &&
                     (!system.windowed || renderer->CreateFont("Tahoma", true, false)) && script.Init() &&
                     script.DoFile(".\\UIFiles\\ui.lua");
        if (ready) {
            scene.Init();
            ready = config.Init();
        }
        if (ready) {
            ui.Init();
            ready = sound.Init();
        }
        if (!ready) return false;
        game.Init();
        started = true;
        return true;
    }

    HeadlessEngine engine;
    HeadlessSystem system{engine};
    th::CConsole console;
    th::FileSystem fileSystem;
    std::unique_ptr<th::Renderer> renderer;
    th::CResourceManager resources;
    th::BaseSceneManager scene;
    th::CRenderConfig config;
    th::CScript script;
    th::CUIManager ui;
    th::CSound sound;
    th::CGame game;
    th::CGameEdit editor{game.PlayRun(), game.HostForEditor()};
    bool started = false;
};

// Opens the map (the only official mission) in the chosen mode and loads it, with the run's seed, the replay
// or the strategy, and the speed; false when it does not open.
bool OpenAndLoad(HeadlessGame& g, const Options& options) {
    th::CGame& game = g.game;
    game.SetMode(options.survival ? th::GameModeSurvival : th::GameModeNormal);
    if (g.engine.stopped || !game.OpenMission(0)) return false;
    // The run starts from a known seed, or from the replay's; the strategy plays unless a replay does.
    game.PlayRun().Timing().SetNextSeed(static_cast<uint32_t>(options.seed));
    if (options.replay) game.PlayBack(*options.replay);
    game.SetAutoplay(!options.replay && !options.hints && !options.human);
    game.SetGameSpeed(options.speed);
    for (int frames = 0; game.GetState() == th::GameLoading && frames < 100000; ++frames)
        game.Update(g.engine.time);
    return true;
}

// Plays frames of 20 ms of real time until the mission ends or its time is up (survival: --minutes); the game
// turns each frame into game time at its speed.
void PlayFrames(HeadlessGame& g, const Options& options) {
    th::CGame& game = g.game;
    const float end = options.survival ? options.minutes * 60000.0f : (static_cast<float>(game.GetTimeLimit()) + 5) * 1000.0f;
    th::PacedSteering paced(kHumanReactMs, kHumanGapMs);
    // --hints: a player who follows every hint at a person's pace: asks for one when none is on show or the one
    // on show is followed (its ring green), clicks
    // the marked turn point (round to its exit) once they have seen it for kHumanReactMs, at most every
    // kHumanGapMs.
    const th::CTurnNode* hintTurn = nullptr;
    int hintExit = -1;
    float hintSince = 0, lastClick = -kHumanGapMs;
    while (game.GetGameTime() < end && game.GetState() == th::GameWorking) {
        if (options.hints) {
            const auto now = static_cast<float>(game.GetGameTime());
            // A ring turned green has been followed: the player asks for the next one.
            if (!game.Parts().hint.Current().turn ||
                game.Parts().hint.Current().turn->CurrentExit() == game.Parts().hint.Current().exit)
                game.ShowHint();
            const th::HintChoice& hint = game.Parts().hint.Current();
            if (hint.turn != hintTurn || hint.exit != hintExit) hintTurn = hint.turn, hintExit = hint.exit, hintSince = now;
            if (hint.turn && hint.turn->CurrentExit() != hint.exit && now - hintSince >= kHumanReactMs &&
                now - lastClick >= kHumanGapMs) {
                game.ClickNode(hint.turn);
                lastClick = now;
            }
        }
        if (options.human) {
            const auto now = static_cast<float>(game.GetGameTime());
            if (th::CTurnNode* turn = paced.Next(game.PlayRun().Line().nodes, game.PlayRun().Items(), now)) {
                game.ClickNode(turn);
                paced.Clicked(now);
            }
        }
        g.engine.time += 20;
        game.Update(g.engine.time);
    }
}

std::string Stamp(int ms) {
    return th::ClockText(ms / 1000) + "." + (ms % 1000 < 100 ? ms % 1000 < 10 ? "00" : "0" : "") + std::to_string(ms % 1000);
}

// Prints the run (its clicks and cars unless --stats), writes it as a replay when asked, and says how it ended.
Outcome Report(HeadlessGame& g, const std::string& map, const Options& options) {
    th::CGame& game = g.game;
    Outcome outcome;
    const std::vector<th::ReplayClick>& clicks = game.PlayRun().Timing().Recording().clicks;
    if (!options.table) {
        for (const th::ReplayClick& c : clicks)
            std::printf("click %s at %g %g\n", Stamp(c.timeMs).c_str(), static_cast<double>(c.x), static_cast<double>(c.z));
        for (size_t i = 0; i < game.PlayRun().Timing().CarTimes().size(); ++i)
            std::printf("car %zu at %s\n", i + 1, Stamp(game.PlayRun().Timing().CarTimes()[i]).c_str());
    }
    outcome.replay = game.PlayRun().Timing().Recording();
    outcome.replay.seconds = game.PlayRun().Clock();
    outcome.replay.cars = game.PlayRun().CarsBuilt();
    if (!options.recordPath.empty()) std::ofstream(options.recordPath, std::ios::binary) << th::FormatReplay(outcome.replay);
    th::UI* win = g.ui.FindUI("Win");
    const bool won = win && win->IsVisible();
    g.engine.quiet = options.table; // the result line is printed even when quiet
    outcome.limit = game.GetTimeLimit();
    outcome.cars = game.PlayRun().CarsBuilt();
    outcome.clicks = static_cast<int>(clicks.size());
    outcome.lost = game.Parts().losses.Total();
    for (const th::CNode* n : game.PlayRun().Line().nodes)
        outcome.turnPoints += n->kind == th::KindTurn && static_cast<const th::CTurnNode*>(n)->ExitCount() > 1;
    const std::string name = std::filesystem::path(map).stem().string();
    if (options.survival) {
        outcome.seconds = game.GetGameTime() / 1000;
        outcome.status = game.PlayRun().CarsBuilt() > 0 ? 0 : 1;
        g.engine.Print("%s %s: %d cars in %s of play, %d clicks\n",
                       won || game.GetState() == th::GameWorking ? "survived" : "lost", name.c_str(), game.PlayRun().CarsBuilt(),
                       th::ClockText(outcome.seconds).c_str(), outcome.clicks);
    } else {
        outcome.seconds = game.PlayRun().Clock();
        outcome.status = won ? 0 : 1;
        if (won)
            g.engine.Print("won %s at %s of %s: %d cars, %d clicks, %d lost\n", name.c_str(),
                           th::ClockText(game.PlayRun().Clock()).c_str(), th::ClockText(game.GetTimeLimit()).c_str(),
                           game.PlayRun().CarsBuilt(), outcome.clicks, outcome.lost);
        else
            g.engine.Print("lost %s: %d of %d cars at %s\n", name.c_str(), game.PlayRun().CarsBuilt(), game.PlayRun().CarTarget(),
                           th::ClockText(game.PlayRun().Clock()).c_str());
    }
    return outcome;
}

// Plays one mission with the game's own systems in a private folder, printing the run unless quiet.
Outcome Play(const std::string& map, const Options& options) {
    Outcome outcome;
    const std::string folder = MakeFolder(options.root, map);
    if (folder.empty()) {
        Fail("cannot make a temporary folder");
        return outcome;
    }
    {
        HeadlessGame g(folder, options.quiet);
        if (!g.Start()) {
            Fail("the game's systems did not start on " + options.root);
        } else if (!OpenAndLoad(g, options)) {
            Fail("the mission did not open");
        } else {
            PlayFrames(g, options);
            outcome = Report(g, map, options);
            g.game.StopMission();
        }
    }
    std::filesystem::remove_all(folder);
    return outcome;
}

// The par table the build shipped in GAME_DIR, for the missions' second goals; none when it is missing.
th::ParTable ShippedPars(const std::string& root) {
    std::ifstream in(std::filesystem::path(root) / "Map" / "Par.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    th::ParTable pars;
    std::string error;
    if (!text.empty() && !th::ParseParTimes(text, pars, error))
        std::fprintf(stderr, "solve: Par.txt refused: %s\n", error.c_str());
    return pars;
}

// --- The animation (--gif) ------------------------------------------------------------------------------------

// --gif: the run measured and recorded headless, then saved as an animation by the game itself, as the Win
// window's "Save as animation" does: drawn by the real renderer, once for the palette and once for the
// frames; the file appears only when it is whole.
int ExportAnimation(const std::string& map, Options options) {
    const std::string path = options.gifPath;
    options.gifPath.clear();
    options.quiet = true;
    {
        // A folder that cannot take the file is said before anything is played.
        th::GifAnimation probe;
        std::string error;
        th::QuantPalette one;
        one.count = 1;
        if (!probe.Open(path, 1, 1, one, error)) return Fail(error);
        probe.Cancel();
    }
    const Outcome run = Play(map, options);
    if (run.status == 2) return 2;
    const std::string folder = MakeFolder(options.root, map, true);
    if (folder.empty()) return Fail("cannot make a temporary folder");
    int status = 0;
    {
        HeadlessGame g(folder, true, true);
        th::CGame& game = g.game;
        if (!g.Start()) {
            status = Fail("no OpenGL window to draw the animation in (run it under xvfb-run)");
        } else {
            game.SetMode(options.survival ? th::GameModeSurvival : th::GameModeNormal);
            if (!game.Parts().animation.Begin(0, run.replay, path, options.gifWidth, options.gifHeight)) {
                status =
                    Fail(game.Parts().animation.Error().empty() ? "the run could not be drawn" : game.Parts().animation.Error());
            } else {
                // Each frame as the game's main loop draws it; the export moves the run on by itself.
                for (int frames = 0; game.IsSavingAnimation() && frames < 200000; ++frames) {
                    g.engine.time += 20;
                    game.Update(g.engine.time);
                    g.renderer->BeginFrame();
                    game.DrawAnimationFrame();
                    g.renderer->EndFrame();
                }
                if (game.IsSavingAnimation()) game.CancelAnimation();
                if (game.Parts().animation.File().empty())
                    status = Fail(game.Parts().animation.Error().empty() ? "the run could not be drawn"
                                                                         : game.Parts().animation.Error());
                else
                    std::printf("animation: %s (%d frames, %dx%d, %s of play in %.1f s)\n", path.c_str(),
                                game.Parts().animation.Frames(), options.gifWidth, options.gifHeight,
                                th::ClockText(run.seconds).c_str(), static_cast<double>(game.Parts().animation.Frames()) / 15.0);
            }
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}

// The table's cell for a mission's second goal over every seed's run: the goal and the worst of the runs.
std::string GoalCell(const th::MissionGoal& goal, int mostClicks, int mostLost, bool reached) {
    std::string cell = th::DescribeMissionGoal(goal);
    if (goal.kind == th::GoalKind::Clicks) cell += " (most " + std::to_string(mostClicks) + ")";
    else if (goal.kind == th::GoalKind::NoLoss) cell += " (most " + std::to_string(mostLost) + " lost)";
    if (!reached && goal.kind != th::GoalKind::None) cell += ": **not reached**";
    return cell;
}

// One row a map: played at a person's pace in both modes.
int Stats(const std::vector<std::string>& maps, Options options, int seeds) {
    options.human = options.quiet = options.table = true;
    const th::ParTable pars = ShippedPars(options.root);
    std::printf(
        "| Mission | Time | Limit | Slack | Clicks | Clicks a minute | Turn points | Lost | Second goal | Survival cars |\n"
        "|---|---|---|---|---|---|---|---|---|---|\n");
    int status = 0;
    for (const std::string& map : maps) {
        const std::string name = std::filesystem::path(map).stem().string();
        const auto par = pars.find(name);
        const th::MissionGoal goal = par == pars.end() ? th::MissionGoal{} : par->second.goal;
        // The slowest of the seeds' wins stands for the mission: a limit set from it leaves every run room.
        // Every seed's run must reach the second goal too (the solver takes no hints).
        options.survival = false;
        Outcome normal;
        int mostClicks = 0, mostLost = 0;
        bool reached = true;
        for (int seed = 1; seed <= seeds; ++seed) {
            options.seed = static_cast<unsigned long>(seed);
            const Outcome run = Play(map, options);
            if (seed == 1 || run.status != 0 || (normal.status == 0 && run.seconds > normal.seconds)) normal = run;
            if (run.status != 0) break;
            mostClicks = std::max(mostClicks, run.clicks);
            mostLost = std::max(mostLost, run.lost);
            reached = reached && (goal.kind == th::GoalKind::None ||
                                  th::GoalReached(goal, th::WonRun{run.seconds, run.clicks, run.lost, 0, false}));
        }
        options.survival = true;
        options.seed = 1;
        const Outcome survival = Play(map, options);
        const std::string goalCell = GoalCell(goal, mostClicks, mostLost, reached);
        if (normal.status != 0 || survival.status != 0) {
            std::printf("| %s | %s | %s | not won | %d | | %d | %d | %s | %d |\n", name.c_str(),
                        normal.status == 0 ? th::ClockText(normal.seconds).c_str() : "lost", th::ClockText(normal.limit).c_str(),
                        normal.clicks, normal.turnPoints, normal.lost, goalCell.c_str(), survival.cars);
            status = 1;
            continue;
        }
        if (!reached) status = 1;
        const double slack = normal.seconds > 0 ? static_cast<double>(normal.limit) / normal.seconds : 0;
        const double perMinute = normal.seconds > 0 ? normal.clicks * 60.0 / normal.seconds : 0;
        std::printf("| %s | %s | %s | %.2f | %d | %.1f | %d | %d | %s | %d |\n", name.c_str(),
                    th::ClockText(normal.seconds).c_str(), th::ClockText(normal.limit).c_str(), slack, normal.clicks, perMinute,
                    normal.turnPoints, normal.lost, goalCell.c_str(), survival.cars);
        std::fflush(stdout);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string replayPath;
    std::vector<std::string> maps;
    bool stats = false;
    int seeds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return std::fputs(kUsage, stdout), 0;
        if (arg == "--survival") options.survival = true;
        else if (arg == "--hints") options.hints = true;
        else if (arg == "--human") options.human = true;
        else if (arg == "--stats") stats = true;
        else if (arg == "--quiet") options.quiet = true;
        else if (arg == "--seeds" && i + 1 < argc) seeds = std::atoi(argv[++i]);
        else if ((arg == "--root" || arg == "--minutes" || arg == "--speed" || arg == "--seed" || arg == "--record" ||
                  arg == "--replay" || arg == "--gif" || arg == "--size") &&
                 i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--root") options.root = value;
            else if (arg == "--speed") options.speed = std::atoi(value.c_str());
            else if (arg == "--seed") options.seed = std::strtoul(value.c_str(), nullptr, 10);
            else if (arg == "--record") options.recordPath = value;
            else if (arg == "--replay") replayPath = value;
            else if (arg == "--gif") options.gifPath = value;
            else if (arg == "--size") {
                if (value != "480x360" && value != "640x480") return Fail("--size is 480x360 or 640x480");
                options.gifWidth = value == "640x480" ? 640 : 480, options.gifHeight = value == "640x480" ? 480 : 360;
            } else options.minutes = static_cast<float>(std::atof(value.c_str()));
        } else if (arg.rfind("--", 0) == 0) return std::fprintf(stderr, "solve: unknown option %s\n%s", arg.c_str(), kUsage), 2;
        else maps.push_back(arg);
    }
    if (maps.empty() || (maps.size() > 1 && !stats)) return std::fputs(kUsage, stderr), 2;
    namespace fs = std::filesystem;
    for (const std::string& map : maps)
        if (!fs::is_regular_file(map)) return Fail("no map file " + map);
    if (options.root.empty()) options.root = fs::absolute(maps.front()).parent_path().parent_path().string();
    if (!fs::is_directory(fs::path(options.root) / "UIFiles"))
        return Fail("no game data in " + options.root + " (give --root GAME_DIR)");
    if (!(options.minutes > 0)) return Fail("--minutes must be above 0");
    if (seeds < 1 || seeds > 100) return Fail("--seeds must be 1 to 100");
    if (options.speed != 1 && options.speed != 2 && options.speed != 4) return Fail("--speed must be 1, 2 or 4");
    if (options.hints + options.human + !replayPath.empty() > 1)
        return Fail("--hints, --human and --replay each choose who plays: give one");
    th::Replay replay;
    if (!replayPath.empty()) {
        std::ifstream in(replayPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {}), error;
        if (!in && text.empty()) return Fail("cannot read " + replayPath);
        if (!th::ParseReplay(text, replay, error)) return Fail(replayPath + ": " + error);
        // A run clicks turn points by where they stand: on another map it would click at nothing.
        std::ifstream mapIn(maps.front(), std::ios::binary);
        const std::string mapBytes((std::istreambuf_iterator<char>(mapIn)), {});
        if (replay.mapHash != th::Crc32(mapBytes)) return Fail(replayPath + ": made on another map than " + maps.front());
        // As the game refuses a best run of another mission or mode: the run would play a different game.
        const std::string mission = th::MissionName(fs::path(maps.front()).filename().string());
        if (replay.mission != mission)
            return Fail(replayPath + ": made for another mission (" + replay.mission + ", not " + mission + ")");
        const int mode = options.survival ? th::GameModeSurvival : th::GameModeNormal;
        if (replay.mode != mode)
            return Fail(replayPath + (replay.mode == th::GameModeSurvival ? ": a survival run: give --survival"
                                                                          : ": a normal run: leave out --survival"));
        options.replay = &replay;
    }
    setenv("ALSOFT_DRIVERS", "null", 1); // never a sound card: the run is silent
    if (stats) return Stats(maps, options, seeds);
    if (!options.gifPath.empty()) return ExportAnimation(maps.front(), options);
    return Play(maps.front(), options).status;
}
