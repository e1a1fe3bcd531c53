// The scene drawn through the real scene manager, render configuration and OpenGL back end at 1024 x 768
// and the highest quality, in two scenes: a typical mission view (300 entries, 100 moving) and a full 32 x
// 32 map (a machine on every cell, 2,000 moving items, most outside the view). Each reports frames a
// second, draw calls, triangles, shadow faces, where the frame's time goes, and the ratio against a bare
// OpenGL loop that draws the same number of lit triangles in the same number of draw calls.
#include <SDL.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "TestModel.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/math/MathLib.h"
#include "fs/FileSystem.h"
#include "game/objects/ViewRecord.h"
#include "render/gl/RendererGL.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "scene/BaseSceneManager.h"
#include "scene/BasePhysics.h"
#include "scene/Model.h"

// Every heap allocation of the process is counted, so that the bench can print how many a drawn frame makes.
static std::atomic<long> s_allocations{0};

void* operator new(std::size_t size) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmup = 5, kFrames = 40;

struct Entity {
    th::BasePhysics physics;
    th::SceneObject object;
    th::SceneEntry* entry = nullptr;
    th::Vector3 velocity;
};

th::Matrix4 LookAt(const th::Vector3& eye, const th::Vector3& target) {
    auto n = [](th::Vector3 v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return th::Vector3{v.x / l, v.y / l, v.z / l};
    };
    const th::Vector3 f = n({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    const th::Vector3 r = n({f.z, 0, -f.x});
    const th::Vector3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    th::Matrix4 m;
    m.At(0, 0) = r.x, m.At(0, 1) = u.x, m.At(0, 2) = f.x;
    m.At(1, 0) = r.y, m.At(1, 1) = u.y, m.At(1, 2) = f.y;
    m.At(2, 0) = r.z, m.At(2, 1) = u.z, m.At(2, 2) = f.z;
    m.At(3, 0) = -(r.x * eye.x + r.y * eye.y + r.z * eye.z);
    m.At(3, 1) = -(u.x * eye.x + u.y * eye.y + u.z * eye.z);
    m.At(3, 2) = -(f.x * eye.x + f.y * eye.y + f.z * eye.z);
    return m;
}

// The bare loop: `triangles` lit triangles from one static buffer in `draws` draw calls, nothing else.
double BareFrameMs(int triangles, int draws, SDL_Window* window, const th::ViewRecord& camera) {
    triangles = std::max(triangles, 1);
    draws = std::max(draws, 1);
    std::vector<float> vertices;
    for (int t = 0; t < triangles; ++t) {
        const float x = static_cast<float>(t % 100) * 6 - 300, z = static_cast<float>(t / 100 % 100) * 6 - 300;
        const float tri[18] = {x, 0, z, 0, 1, 0, x + 5, 0, z, 0, 1, 0, x, 5, z, 0, 1, 0};
        vertices.insert(vertices.end(), tri, tri + 18);
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(camera.projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.view.m);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 24, nullptr);
        glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
        const int per = (triangles + draws - 1) / draws;
        for (int d = 0; d < draws; ++d) {
            const int first = d * per, count = std::min(per, triangles - first);
            if (count > 0) glDrawArrays(GL_TRIANGLES, first * 3, count * 3);
        }
        glFinish();
        SDL_GL_SwapWindow(window);
    };
    for (int i = 0; i < kWarmup; ++i)
        frame();
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
}

} // namespace

int main() {
    setenv("TARNHOLT_UNATTENDED", "1", 1);
    char pattern[] = "/tmp/scenebench-XXXXXX";
    const char* folder = mkdtemp(pattern);
    std::string error;
    // The machine at the size the game draws its machines, about 15 units on 25-unit cells: built at that
    // size, so that its bounds (which culling uses) are the size drawn.
    if (!folder || !th::WriteTestModel(folder, error, 5)) return std::fprintf(stderr, "scene bench: %s\n", error.c_str()), 1;
    // TH_BENCH_SHADOW=0, TH_BENCH_EFFECT=0 and TH_BENCH_FILTER=0|1 take shadows, the glow chain or
    // anisotropic filtering out, to see what they cost. Only a single digit is taken from each.
    auto knob = [](const char* name, char fallback) {
        const char* value = std::getenv(name);
        return value && value[0] >= '0' && value[0] <= '9' && !value[1] ? value[0] : fallback;
    };
    std::ofstream(std::string(folder) + "/Config.cfg")
        << "fullscreen 0\r\nverticalsync 0\r\nresolution 2\r\nantialiasing 0\r\nbrightness 1.000000\r\nshadow "
        << knob("TH_BENCH_SHADOW", '1') << "\r\ntextureresolution 2\r\ntexturefilter " << knob("TH_BENCH_FILTER", '2')
        << "\r\nmaterial 2\r\neffect " << knob("TH_BENCH_EFFECT", '2') << "\r\n";
    th::CEngine engine;
    th::CSystem system;
    th::FileSystem fileSystem(folder);
    th::RendererGL renderer;
    th::CResourceManager resources;
    th::BaseSceneManager scene;
    th::CRenderConfig config;
    th::g_engine = &engine, th::g_system = &system, th::g_fileSystem = &fileSystem, th::g_renderer = &renderer;
    th::g_resourceManager = &resources, th::g_sceneManager = &scene, th::g_renderConfig = &config;
    if (!fileSystem.Mount() || !renderer.Init() || !system.Init() || !renderer.CreateDevice() || !scene.Init() || !config.Init())
        return std::fprintf(stderr, "scene bench: no OpenGL window (run it under xvfb-run without a display)\n"), 1;
    th::SceneLight light;
    light.direction = {0.4242641f, -0.5656855f, -0.7071068f, 0};
    scene.SetLight(&light);
    th::ViewRecord camera;
    camera.eye = {0, 400, 280};
    camera.view = LookAt(camera.eye, {0, 0, 0});
    renderer.BuildProjectionMatrix(camera.projection, 0.8f, 1024.0f / 768, 1.0f);
    SDL_Window* window = static_cast<SDL_Window*>(system.GetWindowHandle());
    std::printf("scene on %s at 1024x768, highest quality (shadows, glow, particles)\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    auto run = [&](const char* name, int columns, int rows, float spacing, int moving) {
        scene.CreateTerrain(8, 8, 200.0f, 25.0f);
        std::vector<std::unique_ptr<Entity>> entities;
        auto add = [&](float x, float z, bool moves) {
            auto e = std::make_unique<Entity>();
            e->physics.SetPosition({x, 0, z});
            e->object.physics = &e->physics;
            e->object.model = scene.CreateModel(th::kTestModelPath);
            if (!e->object.model) return;
            if (moves) e->velocity = {static_cast<float>(std::rand() % 3 - 1) * 0.8f, 0, static_cast<float>(std::rand() % 3 - 1) * 0.8f};
            e->entry = scene.AddObject(&e->object);
            entities.push_back(std::move(e));
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                add((static_cast<float>(c) - columns / 2.0f) * spacing, (static_cast<float>(r) - rows / 2.0f) * spacing, false);
        for (int i = 0; i < moving; ++i)
            add(static_cast<float>(std::rand() % 700 - 350), static_cast<float>(std::rand() % 700 - 350), true);
        double frontMs = 0, drawMs = 0, finishMs = 0;
        long allocations = 0;
        int draws = 0, triangles = 0, shadowFaces = 0;
        float clock = 0;
        for (int i = 0; i < kWarmup + kFrames; ++i) {
            for (auto& e : entities)
                if (e->velocity.x != 0 || e->velocity.z != 0) {
                    e->physics.Move(e->velocity);
                    const th::Vector3& p = e->physics.GetPosition();
                    if (std::fabs(p.x) > 380 || std::fabs(p.z) > 380) e->velocity = {-e->velocity.x, 0, -e->velocity.z};
                    scene.UpdateObject(e->entry);
                }
            const auto start = Clock::now();
            const long allocationsBefore = s_allocations.load();
            renderer.BeginFrame();
            config.DrawScene(clock += 16, &camera);
            const auto drawn = Clock::now();
            const long frameAllocations = s_allocations.load() - allocationsBefore;
            glFinish();
            const auto finished = Clock::now();
            renderer.EndFrame();
            if (i < kWarmup) continue;
            allocations += frameAllocations;
            int front = 0, back = 0;
            scene.GetFrameTimes(front, back);
            frontMs += front;
            drawMs += std::chrono::duration<double, std::milli>(drawn - start).count();
            finishMs += std::chrono::duration<double, std::milli>(finished - drawn).count();
            config.GetCounters(draws, triangles, shadowFaces);
        }
        const double frameMs = (drawMs + finishMs) / kFrames;
        const double bareMs = BareFrameMs(triangles, draws, window, camera);
        std::printf("%s: %zu entries\n", name, entities.size());
        std::printf("  %.1f fps (%.2f ms a frame)  draw calls %d  triangles %d  shadow faces %d\n", 1000 / frameMs, frameMs,
                    draws, triangles, shadowFaces);
        std::printf("  time: traversal %.2f ms, scene draw submitted %.2f ms (traversal included), rasterising and glow "
                    "(glFinish) %.2f ms\n",
                    frontMs / kFrames, drawMs / kFrames, finishMs / kFrames);
        std::printf("  bare OpenGL loop, same triangles and draw calls: %.2f ms   ratio scene/bare %.2f\n", bareMs, frameMs / bareMs);
        std::printf("  heap allocations while drawing: %.1f a frame (target 0)\n", static_cast<double>(allocations) / kFrames);
        for (auto& e : entities) {
            scene.RemoveObject(e->entry);
            scene.DeleteModel(e->object.model);
        }
        scene.DestroyTerrain();
    };
    run("typical mission view", 20, 10, 25, 100);
    run("full 32 x 32 map", 32, 32, 25, 2000);
    config.Release();
    renderer.DestroyDevice();
    std::filesystem::remove_all(folder);
    return 0;
}
