// Every official mission through the real program (the game's own wiring, session, interface, scene and
// OpenGL back end) at 1024 x 768: each is opened, loaded, and its opening view drawn for a few hundred frames
// with the frame cap and vertical sync off. Run once at the quality a new player starts with (the shipped
// settings and, on a software rasteriser, the defaults chosen for it) and once at the highest; prints the
// frames a second of each mission and the slowest. The program runs itself once per quality, because the
// game is wired through globals that start once a process.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "core/IEngine.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "ui/IUIManager.h"
#include "ui/Widgets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 200, kWarmup = 20;

// Config.cfg with the resolution at 1024 x 768 and vertical sync off; "highest" turns every quality up.
void WriteConfig(const std::filesystem::path& folder, bool highest) {
    std::ifstream in(folder / "Config.cfg", std::ios::binary);
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = line.substr(0, line.find(' '));
        if (key == "resolution") line = "resolution 2";
        else if (key == "verticalsync") line = "verticalsync 0";
        else if (key == "fullscreen") line = "fullscreen 0";
        else if (highest && (key == "shadow")) line = "shadow 1";
        else if (highest && (key == "textureresolution" || key == "texturefilter" || key == "material" || key == "effect"))
            line = key + " 2";
        text += line + "\r\n";
    }
    std::ofstream(folder / "Config.cfg", std::ios::binary) << text;
}

int RunQuality(const char* quality) {
    const bool highest = std::strcmp(quality, "highest") == 0;
    char pattern[] = "/tmp/missionbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::filesystem::path folder = made;
    std::filesystem::copy(TH_GAME_DIR, folder, std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder / "Save.save");
    WriteConfig(folder, highest);
    // The highest quality is a player's choice (the frame-rate file marks it); the default run has none, so
    // a software rasteriser starts at the defaults chosen for it, as a new player's game does.
    if (highest) std::ofstream(folder / "FrameRate.cfg", std::ios::binary) << "framecap 0\r\n";
    if (chdir(made) != 0) return 1;
    setenv("ALSOFT_DRIVERS", "null", 1);
    th::g_engine->Init();
    th::g_engine->SetFrameCap(0);
    auto* list = dynamic_cast<th::List*>(th::g_uiManager->FindUI("MapListList"));
    if (!list) return std::fprintf(stderr, "mission bench: no mission list\n"), 1;
    std::printf("%s quality, %s:\n", quality, th::g_renderer->GetCaps() ? th::g_renderer->GetCaps()->technique.c_str() : "");
    float t = 0;
    double slowest = 1e9;
    int slowestRow = -1;
    const int rows = list->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        th::g_game->SetMode(th::GameModeNormal);
        if (!th::g_game->OpenMission(row)) continue;
        for (int i = 0; i < 100000 && th::g_game->GetState() == th::GameLoading; ++i)
            th::g_engine->Frame(t += 1);
        for (int i = 0; i < kWarmup; ++i)
            th::g_engine->Frame(t);
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i)
            th::g_engine->Frame(t);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double fps = kFrames / seconds;
        // The frame's parts: the scene alone and the interface alone, each with its clear and swap.
        auto partMs = [&](bool scene, bool ui) {
            const auto from = Clock::now();
            for (int i = 0; i < kFrames / 4; ++i) {
                th::g_renderer->BeginFrame();
                th::g_renderer->Clear(th::ClearColor | th::ClearDepth | th::ClearStencil);
                if (scene) th::g_renderConfig->DrawScene(t, th::g_game->GetCameraView());
                th::g_renderer->Begin2D();
                if (ui) th::g_uiManager->Draw();
                th::g_renderer->End2D();
                th::g_renderer->EndFrame();
            }
            return std::chrono::duration<double, std::milli>(Clock::now() - from).count() / (kFrames / 4);
        };
        const double sceneMs = partMs(true, false), uiMs = partMs(false, true), emptyMs = partMs(false, false);
        int draws = 0, triangles = 0, shadowFaces = 0;
        th::g_renderConfig->GetCounters(draws, triangles, shadowFaces);
        std::printf("  mission %-3s %6.1f fps (%5.2f ms a frame: scene %5.2f ms, interface %5.2f ms, clear and swap %5.2f ms; "
                    "%d draws, %d shadow faces)\n",
                    list->GetItemText(row, 0), fps, 1000 / fps, sceneMs - emptyMs, uiMs - emptyMs, emptyMs, draws, shadowFaces);
        std::fflush(stdout);
        if (fps < slowest) slowest = fps, slowestRow = row;
        th::g_game->StopMission();
    }
    if (slowestRow >= 0) std::printf("  slowest: mission %s, %.1f fps (target 60)\n", list->GetItemText(slowestRow, 0), slowest);
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    std::_Exit(0); // the game's globals are not torn down in a bench
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) return RunQuality(argv[1]);
    for (const char* quality : {"default", "highest"}) {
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
