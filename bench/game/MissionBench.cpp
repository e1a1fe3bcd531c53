// Every official mission through the real program (the game's own wiring, session, interface, scene and
// OpenGL back end) at 1024 x 768, with the frame cap and vertical sync off. Each mission is opened, loaded and
// its opening view drawn for a few hundred frames, then played for a few seconds by the turn-point strategy
// (parts moving, lamps, particles), and the frame is split into the scene, the glow, the interface and the
// clear and swap, each measured alone. Run once at the quality a new player starts with (the shipped settings
// and, on a software rasteriser, the defaults chosen for it) and once at the highest Options offers; prints
// the frames a second of each mission, the ratio of a frame to an empty one, and the slowest against its
// target. The program runs itself once per quality, because the game is wired through globals that start
// once a process.
//
// For looking into one mission: TH_BENCH_ONLY="3 19" runs only those missions, TH_BENCH_QUALITY=highest
// only that quality, and TH_BENCH_SET="shadow 0,effect 0" changes Config.cfg keys after the quality's.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "core/IEngine.h"
#include "game/session/CGame.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/post/CRenderConfig.h"
#include "render/post/RenderConfig.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 200, kWarmup = 20, kPlayFrames = 240, kPartFrames = 50;
// Play runs 20 seconds in frames of the longest step the clock takes (100 ms), so that the line fills, then
// four seconds at 60 frames a second.
constexpr int kPlayWarmup = 200;
constexpr float kPlayWarmupStep = 100, kPlayStep = 1000.0f / 60;

// "key value" pairs separated by commas (TH_BENCH_SET), applied after the quality's own keys.
std::vector<std::pair<std::string, std::string>> Overrides() {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* env = std::getenv("TH_BENCH_SET");
    std::string all = env ? env : "";
    size_t at = 0;
    while (at < all.size()) {
        size_t comma = all.find(',', at);
        if (comma == std::string::npos) comma = all.size();
        const std::string item = all.substr(at, comma - at);
        const size_t blank = item.find(' ');
        if (blank != std::string::npos) pairs.emplace_back(item.substr(0, blank), item.substr(blank + 1));
        at = comma + 1;
    }
    return pairs;
}

// Config.cfg with the resolution at 1024 x 768 and vertical sync off; "highest" turns every quality up.
void WriteConfig(const std::filesystem::path& folder, bool highest) {
    std::ifstream in(folder / "Config.cfg", std::ios::binary);
    std::string text, line;
    const auto overrides = Overrides();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = line.substr(0, line.find(' '));
        if (key == "resolution") line = "resolution 2";
        else if (key == "verticalsync") line = "verticalsync 0";
        else if (key == "fullscreen") line = "fullscreen 0";
        else if (highest && (key == "shadow")) line = "shadow 1";
        else if (highest && (key == "textureresolution" || key == "texturefilter" || key == "material" || key == "effect"))
            line = key + " 2";
        for (const auto& [k, v] : overrides)
            if (k == key) line = k + " " + v;
        text += line + "\r\n";
    }
    std::ofstream(folder / "Config.cfg", std::ios::binary) << text;
    // No help cards: they pause the mission, and a paused picture is drawn once and shown from its copy.
    std::ofstream(folder / "GameConfig.cfg", std::ios::binary) << "mouse 5\r\nkeyboard 5\r\ntooltip 1\r\nhelp 0\r\n";
}

bool Wanted(const char* name) {
    const char* only = std::getenv("TH_BENCH_ONLY");
    if (!only || !*only) return true;
    std::string list = std::string(" ") + only + " ";
    return list.find(std::string(" ") + name + " ") != std::string::npos;
}

double MsSince(Clock::time_point from, int frames) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count() / frames;
}

// One frame's parts, each drawn alone with its clear and swap: the scene (its draw and the glow chain), the
// glow chain alone over a cleared frame, the interface, and an empty frame.
struct Split {
    double scene = 0, glow = 0, ui = 0, empty = 0;
};

Split MeasureParts(float t) {
    auto* config = dynamic_cast<th::CRenderConfig*>(th::g_renderConfig);
    auto part = [&](bool scene, bool glow, bool ui) {
        const auto from = Clock::now();
        for (int i = 0; i < kPartFrames; ++i) {
            th::g_renderer->BeginFrame();
            th::g_renderer->Clear(th::ClearColor | th::ClearDepth | th::ClearStencil);
            if (scene) th::g_renderConfig->DrawScene(t, th::g_game->GetCameraView());
            if (glow && config) config->GetChain().Run();
            th::g_renderer->Begin2D();
            if (ui) th::g_uiManager->Draw();
            th::g_renderer->End2D();
            th::g_renderer->EndFrame();
        }
        return MsSince(from, kPartFrames);
    };
    Split s;
    s.empty = part(false, false, false);
    s.glow = std::max(0.0, part(false, true, false) - s.empty);
    s.scene = std::max(0.0, part(true, false, false) - s.empty - s.glow);
    s.ui = std::max(0.0, part(false, false, true) - s.empty);
    return s;
}

void PrintLine(const char* what, double fps, const Split& s, int draws, int shadowFaces) {
    const double frameMs = 1000 / fps;
    std::printf("    %-8s %6.1f fps %6.2f ms (%4.1fx an empty frame): scene %6.2f, glow %5.2f, interface %5.2f, "
                "clear and swap %5.2f ms; %d draws, %d shadow faces\n",
                what, fps, frameMs, s.empty > 0 ? frameMs / s.empty : 0.0, s.scene, s.glow, s.ui, s.empty, draws, shadowFaces);
}

int RunQuality(const char* quality) {
    const bool highest = std::strcmp(quality, "highest") == 0;
    char pattern[] = "/tmp/missionbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::filesystem::path folder = made;
    std::filesystem::copy(TH_GAME_DIR, folder, std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Save.save", 0) == 0) std::filesystem::remove(entry.path());
    WriteConfig(folder, highest);
    // The highest quality is a player's choice (the frame-rate file marks it); the default run has none, so
    // a software rasteriser starts at the defaults chosen for it, as a new player's game does.
    if (highest) std::ofstream(folder / "FrameRate.cfg", std::ios::binary) << "framecap 0\r\n";
    if (chdir(made) != 0) return 1;
    setenv("ALSOFT_DRIVERS", "null", 1);
    th::g_engine->Init();
    th::g_engine->SetFrameCap(0);
    auto* list = dynamic_cast<th::List*>(th::g_uiManager->FindUI("MapListList"));
    auto* game = dynamic_cast<th::CGame*>(th::g_game);
    if (!list || !game) return std::fprintf(stderr, "mission bench: no mission list or game\n"), 1;
    const th::RenderSettings& set = th::g_renderConfig->GetSettings();
    std::printf("%s quality, %s (shadow %d, texture filter %d, material %d, effect %d):\n", quality,
                th::g_renderer->GetCaps() ? th::g_renderer->GetCaps()->technique.c_str() : "", set.shadow, set.textureFilter,
                set.material, set.effect);
    float t = 0;
    double slowestView = 1e9, slowestPlay = 1e9;
    std::string slowestViewName, slowestPlayName;
    const int rows = list->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        const std::string name = list->GetItemText(row, 0);
        if (!Wanted(name.c_str())) continue;
        th::g_game->SetMode(th::GameModeNormal);
        if (!th::g_game->OpenMission(row)) continue;
        for (int i = 0; i < 100000 && th::g_game->GetState() == th::GameLoading; ++i)
            th::g_engine->Frame(t += 1);
        std::printf("  mission %s:\n", name.c_str());
        // The opening view: the clock does not move, the picture is the first one.
        for (int i = 0; i < kWarmup; ++i)
            th::g_engine->Frame(t);
        auto from = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            th::g_engine->Frame(t);
        const double viewFps = 1000 / MsSince(from, kFrames);
        int draws = 0, triangles = 0, shadowFaces = 0;
        th::g_renderConfig->GetCounters(draws, triangles, shadowFaces);
        PrintLine("opening", viewFps, MeasureParts(t), draws, shadowFaces);
        // Playing: the strategy clicks, parts move, machines light and smoke.
        game->SetAutoplay(true);
        for (int i = 0; i < kPlayWarmup && th::g_game->GetState() == th::GameWorking; ++i)
            th::g_engine->Frame(t += kPlayWarmupStep);
        from = Clock::now();
        for (int i = 0; i < kPlayFrames; ++i)
            th::g_engine->Frame(t += kPlayStep);
        const double playFps = 1000 / MsSince(from, kPlayFrames);
        int parts = 0;
        for (int kind = 0; kind < th::kItemKindCount; ++kind)
            parts += game->PlayRun().ItemCount(kind);
        th::g_renderConfig->GetCounters(draws, triangles, shadowFaces);
        PrintLine("playing", playFps, MeasureParts(t), draws, shadowFaces);
        std::printf("             (%d parts on the line after %.1f s)\n", parts, th::g_game->GetGameTime() / 1000);
        game->SetAutoplay(false);
        std::fflush(stdout);
        if (viewFps < slowestView) slowestView = viewFps, slowestViewName = name;
        if (playFps < slowestPlay) slowestPlay = playFps, slowestPlayName = name;
        th::g_game->StopMission();
    }
    if (!slowestViewName.empty())
        std::printf("  slowest opening view: mission %s, %.1f fps (target %d); slowest while playing: mission %s, %.1f fps "
                    "(target %d)\n",
                    slowestViewName.c_str(), slowestView, highest ? 30 : 90, slowestPlayName.c_str(), slowestPlay,
                    highest ? 30 : 60);
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    std::_Exit(0); // the game's globals are not torn down in a bench
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) return RunQuality(argv[1]);
    const char* only = std::getenv("TH_BENCH_QUALITY");
    for (const char* quality : {"default", "highest"}) {
        if (only && *only && std::strcmp(only, quality) != 0) continue;
        const pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", argv[0], quality, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
