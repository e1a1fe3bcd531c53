// The scene drawn through the real scene manager, render configuration and OpenGL back end at 1024 x 768
// and the highest quality, in two scenes: a typical mission view (300 entries, 100 moving) and a full 32 x
// 32 map (a machine on every cell, 2,000 moving items, most outside the view). Each reports frames a
// second, draw calls, triangles, shadow faces, where the frame's time goes, the heap allocations a frame
// makes, and the ratio against a bare OpenGL loop that draws the same scene from the engine's own buffers
// and textures (see BareSceneMs; its culling is a centre test, so it draws a few more items than the engine).
#include <SDL.h>

// Must come before GL/gl.h: the macro makes the headers declare glUseProgram, glBindBuffer,
// glBlitFramebuffer and the like, which the bare loop calls directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "TestModel.h"
#include "app/ConfigHandOff.h"
#include "core/CEngine.h"
#include "core/CSystem.h"
#include "core/math/MathLib.h"
#include "fs/FileSystem.h"
#include "render/ViewRecord.h"
#include "render/gl/GlObjects.h"
#include "render/gl/RendererGL.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/Texture.h"
#include "scene/BasePhysics.h"
#include "scene/BaseSceneManager.h"
#include "scene/Model.h"
#include "scene/ModelDef.h"

// Every heap allocation of the process is counted, so that the bench can print how many a drawn frame makes.
static std::atomic<long> s_allocations{0};

// The default array form of new calls this one, so arrays are counted too. Relaxed order is
// enough, as only the total matters. malloc(0) may return null, which would look like a failure
// here, so a zero size asks for one byte.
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

// One machine. The scene is given the address of object, and object points to physics, so an
// Entity must not move in memory while it is in the scene; run holds each through a unique_ptr,
// which lets the vector grow without moving them. entry is what AddObject returned and is needed
// for updates and removal.
struct Entity {
    th::BasePhysics physics;
    th::SceneObject object;
    th::SceneEntry* entry = nullptr;
    th::Vector3 velocity;
};

// Builds a right-handed view matrix for row vectors, with the translation in row 3. f points from
// the target back to the eye, so what lies ahead has negative z, as OpenGL expects. For the eye at
// (0, 400, 280) and the target at the origin, f is about (0, 0.82, 0.57) and the origin lands at z
// = -488, its distance from the eye.
th::Matrix4 LookAt(const th::Vector3& eye, const th::Vector3& target) {
    auto n = [](th::Vector3 v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return th::Vector3{v.x / l, v.y / l, v.z / l};
    };
    const th::Vector3 f = n({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    // The cross product of the world's up axis (0, 1, 0) with f. The eye must not stand straight
    // above or below the target: f.x and f.z would both be 0, and so would the length to divide
    // by.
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

// The bare loop: the scene the engine drew, drawn again with plain OpenGL calls and nothing else, on the
// engine's own buffers and textures: the floor's 64 tiles and each machine in view (bodies and lamps, on their
// bones) lit in two passes (ambient, then the sun where the stencil is clear, added), every caster's volume
// built by the engine (two-sided stencil, colour masked), then the glow chain's work (a copy of the frame to a
// 256 x 256 target, a detect, four blur passes and a full-screen combine). Fixed-function throughout; the
// ratio against it measures the engine's cost, not the rasteriser's.
struct BareDraw {
    // The buffer and texture names belong to the engine, so a BareDraw is valid only while the
    // model it came from is loaded. An offset of -1 means that no such vertex element was found.
    GLuint vertices = 0, indices = 0, texture = 0;
    int stride = 0, normal = -1, uv = -1, positionFloats = 3, vertexCount = 0, triangles = 0;
    th::Matrix4 world;
};

void AddMesh(std::vector<BareDraw>& out, th::BaseMesh* base, const th::Matrix4& world) {
    // The type is checked before the cast, since base may be another kind of mesh. A mesh without
    // buffers, an effect or a vertex declaration is left out silently and so is missing from the
    // draw count too.
    if (!base || base->GetType() != th::ResMesh) return;
    auto* mesh = static_cast<th::Mesh*>(base);
    if (!mesh->vertexBuffer || !mesh->indexBuffer || !mesh->material || !mesh->material->effect ||
        !mesh->material->effect->declaration)
        return;
    BareDraw d;
    d.vertices = static_cast<th::GpuVertexBuffer*>(mesh->vertexBuffer->handle)->id;
    d.indices = static_cast<th::GpuIndexBuffer*>(mesh->indexBuffer->handle)->id;
    const th::MaterialPass* pass = mesh->material->passCount > 0 ? mesh->material->passes[0] : nullptr;
    if (pass && pass->textures[0] && pass->textures[0]->deviceTexture)
        d.texture = static_cast<th::GpuTexture*>(pass->textures[0]->deviceTexture)->id;
    const th::VertexDecl& decl = *mesh->material->effect->declaration;
    d.stride = decl.stride;
    for (int e = 0; e < decl.elementCount; ++e) {
        if (decl.elements[e].usage == th::UsageNormal) d.normal = decl.elements[e].offset;
        if (decl.elements[e].usage == th::UsageTexCoord && decl.elements[e].usageIndex == 0) d.uv = decl.elements[e].offset;
    }
    d.vertexCount = mesh->vertexBuffer->count;
    d.triangles = mesh->GetTriangleCount();
    d.world = world;
    out.push_back(d);
}

void AddVolume(std::vector<BareDraw>& out, th::ShadowMesh* shadow, const th::Matrix4& world) {
    // The volumes are the ones the engine built, so this has to run after its frames; with
    // builtTriangles at 0 there is nothing to draw.
    if (!shadow || !shadow->vertexBuffer || !shadow->indexBuffer || shadow->builtTriangles <= 0 || !shadow->effect) return;
    BareDraw d;
    d.vertices = static_cast<th::GpuVertexBuffer*>(shadow->vertexBuffer->handle)->id;
    d.indices = static_cast<th::GpuIndexBuffer*>(shadow->indexBuffer->handle)->id;
    d.stride = shadow->effect->declaration->stride;
    d.positionFloats = shadow->cpuExtrusion ? shadow->positionFloats : 4;
    d.vertexCount = shadow->GetVertexCount();
    d.triangles = shadow->builtTriangles;
    d.world = world;
    out.push_back(d);
}

void DrawBare(const std::vector<BareDraw>& draws, const th::Matrix4& view, bool textured) {
    for (const BareDraw& d : draws) {
        glMatrixMode(GL_MODELVIEW);
        // World comes first and view second, because vectors are rows. The light stays where it
        // is, as OpenGL stored it in eye space when it was set.
        glLoadMatrixf(th::Matrix4Multiply(d.world, view).m);
        // The vertex buffer must be bound before the pointer calls: each of them records the
        // buffer bound at that moment and takes its last argument as an offset into it. Positions
        // are read from offset 0.
        glBindBuffer(GL_ARRAY_BUFFER, d.vertices);
        glVertexPointer(d.positionFloats, GL_FLOAT, d.stride, nullptr);
        if (d.normal >= 0) glNormalPointer(GL_FLOAT, d.stride, reinterpret_cast<const void*>(static_cast<uintptr_t>(d.normal)));
        if (textured && d.uv >= 0) {
            glTexCoordPointer(2, GL_FLOAT, d.stride, reinterpret_cast<const void*>(static_cast<uintptr_t>(d.uv)));
            glBindTexture(GL_TEXTURE_2D, d.texture);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices);
        // The range names the lowest and highest index, so 24 vertices give 0 to 23. The max keeps
        // a count of 0 from turning into a huge unsigned number.
        glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(std::max(d.vertexCount, 1) - 1), d.triangles * 3,
                            GL_UNSIGNED_SHORT, nullptr);
    }
}

struct Scene {
    std::vector<BareDraw> lit, volumes;
    int draws = 0;
};

double BareSceneMs(const Scene& scene, SDL_Window* window, const th::ViewRecord& camera, bool glow) {
    // The engine's renderer keeps the state it set; everything changed here is put back at the end.
    GLint program = 0, framebuffer = 0;
    // The attribute stacks below do not cover the current program and the framebuffer binding, so
    // these two are read here and restored by hand.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glUseProgram(0);
    // Texture units left enabled by the engine would be mixed into the fixed-function result, so
    // units 1 to 7 are switched off and unit 0 is made current again.
    for (int stage = 1; stage < 8; ++stage) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1, 1, 1, 1);
    // The glow targets: two 256 x 256 textures with their framebuffers.
    GLuint targets[2] = {}, framebuffers[2] = {};
    glGenTextures(2, targets);
    glGenFramebuffers(2, framebuffers);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, targets[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targets[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // sun points towards the light, so it is the reverse of the direction that main gives the
    // engine; w = 0 makes the light directional.
    const float sun[4] = {-0.4242641f, 0.5656855f, 0.7071068f, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    const float ambient[4] = {0.35f, 0.35f, 0.35f, 1};
    auto quad = [](float offset) { // a full-target quad in clip space, its texture shifted by `offset`
        glBegin(GL_QUADS);
        glTexCoord2f(offset, 0), glVertex2f(-1, -1);
        glTexCoord2f(1 + offset, 0), glVertex2f(1, -1);
        glTexCoord2f(1 + offset, 1), glVertex2f(1, 1);
        glTexCoord2f(offset, 1), glVertex2f(-1, 1);
        glEnd();
    };
    auto frame = [&] {
        glClearStencil(0);
        // glClear obeys the colour and depth masks, which is why the frame turns both back on
        // before it ends.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glViewport(0, 0, 1024, 768);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(camera.projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.view.m);
        // The position is transformed by the model-view matrix of this moment, so the camera's
        // view must be loaded first for sun to count as a world direction.
        glLightfv(GL_LIGHT0, GL_POSITION, sun);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_DEPTH_TEST);
        // The sun pass draws the same triangles again at the same depth, so equal depths have to
        // pass.
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Ambient.
        glDisable(GL_LIGHT0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        DrawBare(scene.lit, camera.view, true);
        // The volumes into the stencil.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // Both faces of a volume have to reach the stencil in one draw, so culling is off. The
        // volumes must neither show nor hide anything, hence the depth and colour masks.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, ~0u);
        // Where the depth test passes, front faces add one and back faces subtract one. A surface
        // between a volume's front and back face ends at 1 and lies in shadow; one in front of or
        // behind the whole volume ends at 0. Wrapping makes the order of the faces irrelevant: 0 -
        // 1 + 1 is 0 again.
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
        DrawBare(scene.volumes, camera.view, false);
        // The sun where nothing shadows, added.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, 0, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        // Adds the sun to the ambient colour already there. Depth writes are still off, and this
        // blend function also serves the adding glow passes and the combine below.
        glBlendFunc(GL_ONE, GL_ONE);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        DrawBare(scene.lit, camera.view, true);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (glow) {
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            // Only the draw binding changes. Framebuffer 0 stays bound for reading, so the blit
            // copies from the window to the first target.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[0]);
            glBlitFramebuffer(0, 0, 1024, 768, 0, 0, 256, 192, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glViewport(0, 0, 256, 256);
            int source = 0;
            for (int pass = 0; pass < 5; ++pass) { // the detect, then two passes across and two down
                const bool adds = pass == 2 || pass == 4;
                // A plain pass swaps the targets and overwrites; an adding pass keeps the target
                // and blends the same input into it again. source goes 1, 0, 0, 1, 1, so the
                // combine reads target 1. The input is always the other target, so none is read
                // while it is drawn to. The shift of 1/256 is one texel.
                if (!adds) source = 1 - source;
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[adds ? source : source]);
                glBindTexture(GL_TEXTURE_2D, targets[1 - source]);
                adds ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
                quad(pass == 0 ? 0.0f : 1.0f / 256);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, 1024, 768);
            glEnable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, targets[source]);
            quad(0);
        }
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glFinish();
        SDL_GL_SwapWindow(window);
    };
    for (int i = 0; i < kWarmup; ++i)
        frame();
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i)
        frame();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kFrames;
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, targets);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glUseProgram(static_cast<GLuint>(program));
    return ms;
}

// What the engine drew: the floor, and every entity whose centre the camera sees (with a margin for the
// shadows of those just outside).
Scene CaptureScene(const std::vector<std::unique_ptr<Entity>>& entities, const th::ViewRecord& camera, th::BaseMesh* floor) {
    Scene scene;
    const th::Matrix4 viewProjection = th::Matrix4Multiply(camera.view, camera.projection);
    auto seen = [&](const th::Vector3& p, float margin) {
        const float x = p.x * viewProjection.At(0, 0) + p.y * viewProjection.At(1, 0) + p.z * viewProjection.At(2, 0) +
                        viewProjection.At(3, 0);
        const float y = p.x * viewProjection.At(0, 1) + p.y * viewProjection.At(1, 1) + p.z * viewProjection.At(2, 1) +
                        viewProjection.At(3, 1);
        const float w = p.x * viewProjection.At(0, 3) + p.y * viewProjection.At(1, 3) + p.z * viewProjection.At(2, 3) +
                        viewProjection.At(3, 3);
        // w > 0 rejects points behind the camera. Comparing with margin * w saves the division: at
        // w = 10, x = 9.6 is outside for 0.95 (limit 9.5) and inside for 1.0, so that machine's
        // volume is drawn and its body is not.
        return w > 0 && std::fabs(x) < margin * w && std::fabs(y) < margin * w;
    };
    for (int t = 0; t < 64 && floor; ++t) {
        th::Matrix4 tile;
        // Tile positions run from -800 to 600 in steps of 200, row by row: tile 0 sits at (-800,
        // -800), tile 63 at (600, 600). The layout goes with the 8 x 8 terrain that run creates
        // and must change with it.
        tile.At(3, 0) = static_cast<float>(t % 8 - 4) * 200, tile.At(3, 2) = static_cast<float>(t / 8 - 4) * 200;
        AddMesh(scene.lit, floor, tile);
    }
    for (const auto& e : entities) {
        const th::Vector3& p = e->physics.GetPosition();
        auto* model = static_cast<th::ModelDef*>(e->object.model);
        if (!model) continue;
        // The test point is set at height 7, about half the size of a machine, because the
        // machines are placed at ground level.
        if (seen({p.x, 7, p.z}, 0.95f))
            for (th::BaseMesh* mesh : model->meshes) {
                th::RenderItem item;
                item.entry = e->entry, item.mesh = mesh;
                AddMesh(scene.lit, mesh, th::BaseSceneManager::ItemWorld(item));
            }
        if (seen({p.x, 7, p.z}, 1.0f))
            for (th::ShadowMesh* shadow : model->shadowMeshes) {
                th::RenderItem item;
                item.entry = e->entry, item.mesh = shadow;
                AddVolume(scene.volumes, shadow, th::BaseSceneManager::ItemWorld(item));
            }
    }
    // Lit meshes count twice, for ambient and sun; the 6 matches the five glow passes and the
    // combine.
    scene.draws = static_cast<int>(2 * scene.lit.size() + scene.volumes.size()) + (6);
    return scene;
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
    std::string settingsError;
    // The chain stops at the first failure, and its order matters: the settings are handed on
    // before the device is created, and the context must exist for the OpenGL calls that follow.
    if (!fileSystem.Mount() || !th::HandOnConfig(fileSystem, &renderer, &config, nullptr, settingsError) || !renderer.Init() ||
        !system.Init() || !renderer.CreateDevice() || !scene.Init() || !config.Init())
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
            // A machine whose model does not load is dropped before it reaches the scene or the
            // list, so the printed number of entries covers only those that were added.
            e->object.model = scene.CreateModel(th::kTestModelPath);
            if (!e->object.model) return;
            if (moves)
                e->velocity = {static_cast<float>(std::rand() % 3 - 1) * 0.8f, 0, static_cast<float>(std::rand() % 3 - 1) * 0.8f};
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
                    // Both components flip, so a machine goes back the way it came. From 349 at
                    // 0.8 a frame, the limit of 380 is passed in the 39th frame.
                    if (std::fabs(p.x) > 380 || std::fabs(p.z) > 380) e->velocity = {-e->velocity.x, 0, -e->velocity.z};
                    // The scene is told after the move and before the timer starts, so updating
                    // the machines is not part of the frame time.
                    scene.UpdateObject(e->entry);
                }
            const auto start = Clock::now();
            const long allocationsBefore = s_allocations.load();
            renderer.BeginFrame();
            config.DrawScene(clock += 16, &camera);
            const auto drawn = Clock::now();
            // Read before glFinish, so the count covers BeginFrame and DrawScene. Memory the
            // driver takes straight from malloc does not show up, as only operator new is counted.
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
            // Overwritten each time, so the counts printed are those of the last frame, while the
            // times are sums and are averaged below.
            config.GetCounters(draws, triangles, shadowFaces);
        }
        const double frameMs = (drawMs + finishMs) / kFrames;
        // The floor tile mesh: the first machine's body stands in for it when the tiles cannot be reached.
        th::BaseMesh* floor = nullptr;
        if (!entities.empty()) {
            auto* model = static_cast<th::ModelDef*>(entities.front()->object.model);
            if (model && !model->meshes.empty()) floor = model->meshes.front();
        }
        // Taken before the machines are removed, because the draws refer to their models' buffers,
        // and at their last positions, which the engine has just drawn.
        const Scene bare = CaptureScene(entities, camera, floor);
        // The glow follows the same setting that went into the configuration, so either both sides
        // draw it or neither does.
        const double bareMs = BareSceneMs(bare, window, camera, knob("TH_BENCH_EFFECT", '2') != '0');
        std::printf("%s: %zu entries\n", name, entities.size());
        std::printf("  %.1f fps (%.2f ms a frame)  draw calls %d  triangles %d  shadow faces %d\n", 1000 / frameMs, frameMs,
                    draws, triangles, shadowFaces);
        std::printf("  time: traversal %.2f ms, scene draw submitted %.2f ms (traversal included), rasterising and glow "
                    "(glFinish) %.2f ms\n",
                    frontMs / kFrames, drawMs / kFrames, finishMs / kFrames);
        std::printf("  bare OpenGL loop, the same scene (%d draws): %.2f ms   ratio scene/bare %.2f (target 1.5)\n", bare.draws,
                    bareMs, frameMs / bareMs);
        std::printf("  heap allocations while drawing: %.1f a frame (target 0)\n", static_cast<double>(allocations) / kFrames);
        for (auto& e : entities) {
            scene.RemoveObject(e->entry);
            scene.DeleteModel(e->object.model);
        }
        scene.DestroyTerrain();
    };
    // The first scene has 20 x 10 + 100 = 300 entries, the second 32 x 32 + 2,000 = 3,024,
    // provided that the models load.
    run("typical mission view", 20, 10, 25, 100);
    run("full 32 x 32 map", 32, 32, 25, 2000);
    config.Release();
    renderer.DestroyDevice();
    std::filesystem::remove_all(folder);
    return 0;
}
