// Every official mission, and a map as crowded as the editor makes (bench/game/maps), through the real program
// (the game's own wiring, session, interface, scene and OpenGL back end) with the frame cap and vertical sync
// off. Each map is opened and loaded (the time from Play to the loading bar gone, and its frames), its opening
// view drawn for a few hundred frames, then played for a few seconds by the turn-point strategy (parts
// moving, lamps, particles), and the frame is split into the scene, the glow, the interface and the clear and
// swap, each measured alone. Run at the quality a new player starts with (the shipped settings and, on a
// software rasteriser, the defaults chosen for it) and at the highest Options offers, at 1024 x 768 and
// 1920 x 1080 (there only missions 05 and 20 and the crowded map), on every core and pinned to two cores
// (the process, llvmpipe's threads with LP_NUM_THREADS=2, and an X server of its own started under taskset
// when Xvfb is there), and prints both core counts side by side with their ratio, the slowest of each against
// its target, and the game's own (anonymous) resident memory apart from the driver's libraries.
//
// For looking into one map: TH_BENCH_ONLY="3 19" runs only those missions, TH_BENCH_QUALITY=highest only that
// quality, TH_BENCH_CORES=2 (or all) one core count, TH_BENCH_SIZES=1024 (or 1920) one size, and
// TH_BENCH_SET="shadow 0,effect 0" changes Config.cfg keys after the quality's.
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "MapText.h"
#include "core/IEngine.h"
#include "fs/FileSystem.h"
#include "game/maps/MapFile.h"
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

// Config.cfg with the resolution (an index of the renderer's list) and vertical sync off; "highest" turns
// every quality up.
void WriteConfig(const std::filesystem::path& folder, bool highest, int resolution) {
    std::ifstream in(folder / "Config.cfg", std::ios::binary);
    std::string text, line;
    const auto overrides = Overrides();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = line.substr(0, line.find(' '));
        if (key == "resolution") line = "resolution " + std::to_string(resolution);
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

constexpr const char* kCrowdedMap = "Crowded Floor";
constexpr int kResolution1024 = 2, kResolution1920 = 16; // indices of the renderer's list

// The resident memory of this process, in MB: its own (anonymous: heap, stacks, the driver's allocations too),
// the files mapped (the program and every shared library), and of those the OpenGL driver's libraries.
struct Memory {
    double anon = 0, file = 0, driver = 0;
};

Memory ReadMemory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) m.anon = std::atof(line.c_str() + 8) / 1024;
        if (line.rfind("RssFile:", 0) == 0) m.file = std::atof(line.c_str() + 8) / 1024;
    }
    std::ifstream smaps("/proc/self/smaps");
    bool driver = false;
    while (std::getline(smaps, line)) {
        const std::string first = line.substr(0, line.find(' '));
        if (!first.empty() && first.back() != ':') { // a mapping's line ("7f..-7f.. r-xp ... path"), not a field's
            driver = line.find("dri") != std::string::npos || line.find("LLVM") != std::string::npos ||
                     line.find("gallium") != std::string::npos || line.find("libGL") != std::string::npos;
        } else if (driver && line.rfind("Rss:", 0) == 0) {
            m.driver += std::atof(line.c_str() + 4) / 1024;
        }
    }
    return m;
}

// The crowded map, built from its text into the player's missions of the bench's game folder.
bool AddCrowdedMap(const std::filesystem::path& folder) {
    std::ifstream in(std::string(TH_BENCH_MAPS) + "/" + kCrowdedMap + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    th::MapDocument map;
    std::string error;
    if (!th::MapFromText(text.str(), map, error)) return std::fprintf(stderr, "mission bench: %s\n", error.c_str()), false;
    std::filesystem::create_directories(folder / "CustomMap");
    th::FileSystem fs{folder.string()};
    th::IFile* file = fs.Open((std::string(".\\CustomMap\\") + kCrowdedMap + ".fct").c_str(), th::FileWrite);
    const bool written = file && th::WriteMap(*file, map.header.timeLimitMinutes, map.header.carTarget, map.entities);
    if (file) fs.Close(file);
    return written;
}

// One quality at one size, on the cores the process was given: every line goes to stdout and, as tab-separated
// fields, to `results`.
int RunOne(const char* quality, int resolution, const char* results) {
    const bool highest = std::strcmp(quality, "highest") == 0;
    char pattern[] = "/tmp/missionbench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 1;
    const std::filesystem::path folder = made;
    std::filesystem::copy(TH_GAME_DIR, folder, std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Save.save", 0) == 0) std::filesystem::remove(entry.path());
    WriteConfig(folder, highest, resolution);
    if (!AddCrowdedMap(folder)) return 1;
    // The highest quality is a player's choice (the frame-rate file marks it); the default run has none, so
    // a software rasteriser starts at the defaults chosen for it, as a new player's game does.
    if (highest) std::ofstream(folder / "FrameRate.cfg", std::ios::binary) << "framecap 0\r\n";
    if (chdir(made) != 0) return 1;
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::ofstream out(results, std::ios::app);
    th::g_engine->Init();
    th::g_engine->SetFrameCap(0);
    auto* list = dynamic_cast<th::List*>(th::g_uiManager->FindUI("MapListList"));
    auto* game = dynamic_cast<th::CGame*>(th::g_game);
    if (!list || !game) return std::fprintf(stderr, "mission bench: no mission list or game\n"), 1;
    const th::RenderSettings& set = th::g_renderConfig->GetSettings();
    const bool wide = resolution == kResolution1920;
    cpu_set_t given;
    CPU_ZERO(&given);
    const int cores = sched_getaffinity(0, sizeof given, &given) == 0 ? CPU_COUNT(&given) : 0;
    std::printf("%s quality at %s, %d cores, %s (shadow %d, texture filter %d, material %d, effect %d):\n", quality,
                wide ? "1920 x 1080" : "1024 x 768", cores,
                th::g_renderer->GetCaps() ? th::g_renderer->GetCaps()->technique.c_str() : "", set.shadow, set.textureFilter,
                set.material, set.effect);
    Memory memory = ReadMemory();
    out << "memory\tmenu\t" << memory.anon << '\t' << memory.file << '\t' << memory.driver << '\n';
    float t = 0;
    const int rows = list->GetItemCount();
    for (int row = 0; row < rows; ++row) {
        const char* cell = list->GetItemText(row, 1); // the mission's name ("05 Two Starts")
        const std::string name = cell ? cell : "";
        const std::string shortName = name.substr(0, 2);
        const bool crowded = name == kCrowdedMap;
        if (!Wanted(crowded ? "crowded" : shortName.c_str()) && !Wanted(name.c_str())) continue;
        if (wide && !crowded && shortName != "05" && shortName != "20" && !std::getenv("TH_BENCH_ONLY")) continue;
        th::g_game->SetMode(th::GameModeNormal);
        const auto opened = Clock::now();
        if (!th::g_game->OpenMission(row)) continue;
        int loadFrames = 0;
        for (; loadFrames < 100000 && th::g_game->GetState() == th::GameLoading; ++loadFrames)
            th::g_engine->Frame(t += 1);
        const double loadMs = MsSince(opened, 1);
        // A player's frames come at the 60 cap at most: the load takes at least that many sixtieths.
        const double playerLoadMs = std::max(loadMs, loadFrames * 1000.0 / 60);
        std::printf("  mission %s: loaded in %.0f ms over %d frames (%.2f s at 60 frames a second)\n", name.c_str(), loadMs,
                    loadFrames, playerLoadMs / 1000);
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
        const std::string key = crowded ? "crowded" : shortName;
        out << "fps\t" << key << '\t' << viewFps << '\t' << playFps << '\t' << playerLoadMs << '\t' << loadFrames << '\n';
        if (!crowded && shortName == "20") {
            memory = ReadMemory();
            out << "memory\t20\t" << memory.anon << '\t' << memory.file << '\t' << memory.driver << '\n';
        }
        th::g_game->StopMission();
    }
    std::filesystem::remove_all(folder);
    std::fflush(stdout);
    out.close();
    std::_Exit(0); // the game's globals are not torn down in a bench
}

// What one run of RunOne wrote: per map, the opening and playing frames a second, and the load in ms and frames.
struct Figures {
    std::map<std::string, std::vector<double>> maps;
    std::map<std::string, std::vector<double>> memory;
};

Figures ReadResults(const std::string& path) {
    Figures f;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string kind, key, value;
        std::getline(fields, kind, '\t');
        std::getline(fields, key, '\t');
        std::vector<double> values;
        while (std::getline(fields, value, '\t'))
            values.push_back(std::atof(value.c_str()));
        (kind == "memory" ? f.memory : f.maps)[key] = values;
    }
    return f;
}

// An X server of its own on the first two cores, for the two-core runs; 0 when there is no Xvfb.
pid_t StartPinnedServer(const std::string& display) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return 0;
    const pid_t server = fork();
    if (server == 0) {
        execlp("taskset", "taskset", "-c", "0,1", "Xvfb", display.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    usleep(1500 * 1000); // the server is up
    return server;
}

bool RunChild(const char* self, const char* quality, int resolution, bool twoCores, const std::string& results,
              const std::string& pinnedDisplay) {
    const pid_t child = fork();
    if (child == 0) {
        if (twoCores) {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            CPU_SET(0, &cores);
            CPU_SET(1, &cores);
            sched_setaffinity(0, sizeof cores, &cores);
            setenv("LP_NUM_THREADS", "2", 1);
            if (!pinnedDisplay.empty()) setenv("DISPLAY", pinnedDisplay.c_str(), 1);
        }
        const std::string size = std::to_string(resolution);
        execl("/proc/self/exe", self, "run", quality, size.c_str(), results.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Chosen(const char* env, const char* value) {
    const char* only = std::getenv(env);
    return !only || !*only || std::strcmp(only, value) == 0;
}

// Both core counts side by side: opening and playing frames a second, the ratio of two cores to all, and the
// load as a player at the 60 cap waits for it; the slowest of each against its target.
void PrintSideBySide(const char* quality, bool wide, const Figures& all, const Figures& two) {
    const bool highest = std::strcmp(quality, "highest") == 0;
    const double viewTarget = highest ? 60 : 120, playTarget = highest ? 60 : 120;
    std::printf("\n%s quality at %s         all cores          two cores           two / all    load on two cores\n", quality,
                wide ? "1920 x 1080" : "1024 x 768 ");
    std::printf("  map                   opening  playing   opening  playing    opening playing\n");
    double slowest[4] = {1e9, 1e9, 1e9, 1e9};
    std::string slowestName[4];
    double longestLoad = 0;
    std::string longestLoadName;
    const auto& keys = all.maps.empty() ? two.maps : all.maps;
    for (const auto& [key, unused] : keys) {
        (void)unused;
        const auto a = all.maps.count(key) ? all.maps.at(key) : std::vector<double>{};
        const auto b = two.maps.count(key) ? two.maps.at(key) : std::vector<double>{};
        auto at = [](const std::vector<double>& v, size_t i) { return v.size() > i ? v[i] : 0.0; };
        std::printf("  %-20s %8.1f %8.1f  %8.1f %8.1f    %7.2f %7.2f   %6.2f s (%d frames)\n", key.c_str(), at(a, 0), at(a, 1),
                    at(b, 0), at(b, 1), at(a, 0) > 0 ? at(b, 0) / at(a, 0) : 0.0, at(a, 1) > 0 ? at(b, 1) / at(a, 1) : 0.0,
                    at(b, 2) / 1000, static_cast<int>(at(b, 3)));
        const double values[4] = {at(a, 0), at(a, 1), at(b, 0), at(b, 1)};
        for (int i = 0; i < 4; ++i)
            if (values[i] > 0 && values[i] < slowest[i]) slowest[i] = values[i], slowestName[i] = key;
        if (at(b, 2) > longestLoad) longestLoad = at(b, 2), longestLoadName = key;
    }
    for (int cores = 0; cores < 2; ++cores)
        if (!slowestName[2 * cores].empty())
            std::printf("  %s: slowest opening view %s %.1f fps (target %.0f), slowest playing %s %.1f fps (target %.0f)\n",
                        cores ? "two cores" : "all cores", slowestName[2 * cores].c_str(), slowest[2 * cores], viewTarget,
                        slowestName[2 * cores + 1].c_str(), slowest[2 * cores + 1], playTarget);
    if (!longestLoadName.empty())
        std::printf("  longest load on two cores: %s, %.2f s (target 1 s)\n", longestLoadName.c_str(), longestLoad / 1000);
    for (const auto* f : {&all, &two})
        for (const auto& [where, v] : f->memory)
            if (v.size() >= 3)
                std::printf("  resident memory, %s, %s: the game's own (anonymous) %.0f MB; files mapped %.0f MB, of which the "
                            "driver's libraries %.0f MB\n",
                            f == &all ? "all cores" : "two cores", where == "menu" ? "menu" : "mission 20", v[0], v[1], v[2]);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "run") == 0) return RunOne(argv[2], std::atoi(argv[3]), argv[4]);
    const std::string pinnedDisplay = ":" + std::to_string(90 + getpid() % 9);
    const pid_t server = Chosen("TH_BENCH_CORES", "2") ? StartPinnedServer(pinnedDisplay) : 0;
    if (Chosen("TH_BENCH_CORES", "2") && !server) std::printf("(no Xvfb: the two-core runs share the X server, unpinned)\n");
    int failed = 0;
    for (const char* quality : {"default", "highest"}) {
        if (!Chosen("TH_BENCH_QUALITY", quality)) continue;
        for (const int resolution : {kResolution1024, kResolution1920}) {
            if (!Chosen("TH_BENCH_SIZES", resolution == kResolution1024 ? "1024" : "1920")) continue;
            Figures figures[2];
            for (int twoCores = 0; twoCores < 2; ++twoCores) {
                if (!Chosen("TH_BENCH_CORES", twoCores ? "2" : "all")) continue;
                const std::string results = "/tmp/missionbench-results-" + std::to_string(getpid());
                std::remove(results.c_str());
                if (!RunChild(argv[0], quality, resolution, twoCores, results, server ? pinnedDisplay : "")) ++failed;
                figures[twoCores] = ReadResults(results);
                std::remove(results.c_str());
            }
            PrintSideBySide(quality, resolution == kResolution1920, figures[0], figures[1]);
        }
    }
    if (server) kill(server, SIGTERM), waitpid(server, nullptr, 0);
    return failed ? 1 : 0;
}
