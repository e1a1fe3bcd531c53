// The scene manager and the render configuration on the recording renderer: terrain and partition,
// entries across cell borders, culling on a fixed camera, full queues, and the scene draw's order.
#include <algorithm>
#include <cmath>

#include "../render/RenderFixture.h"
#include "SceneCard.h"
#include "core/FramePacing.h"
#include "render/post/CRenderConfig.h"
#include "render/resources/Effect.h"
#include "render/resources/Mesh.h"
#include "scene/BasePhysics.h"
#include "scene/BaseSceneManager.h"
#include "scene/ModelDef.h"

namespace th {
namespace {

constexpr const char* kDecl = "lit\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n";
constexpr const char* kEffect =
    "Lit\ntechnique fixed\ndecl .\\Effect\\lit.decl\npass\nAmbient\n10\nend\npass\nLight\n30\nend\nend\n";
constexpr const char* kShadowDecl = "s\n12\n0 FLOAT3 POSITION 0\n";
constexpr const char* kShadowEffect = "S\ntechnique fixed\ndecl .\\Effect\\s.decl\npass\nShadow\n20\nend\nend\n";
constexpr const char* kMaterial = "M\nshadow\nlow\n.\\Effect\\lit.fx\ntechnique fixed\npass\nend\npass\nend\nend\n"
                                  "noshadow\nlow\n.\\Effect\\lit.fx\ntechnique fixed\npass\nend\npass\nend\nend\n";
constexpr const char* kQuadDecl = "q\n24\n0 FLOAT4 POSITIONT 0\n16 FLOAT2 TEXCOORD 0\n";
constexpr const char* kQuadEffect = "G\ntechnique fixed\ndecl .\\Effect\\q.decl\npass\nPostProcess\n1\nend\nend\n";
constexpr const char* kMesh = "tri\n.\\Effect\\lit.mtrl\nnone\n-5 0 -5\n5 5 5\n3\n1\n"
                              "0 0 0\n0 1 0\n0 0\n1 0 0\n5 0 0\n0 1 0\n1 0\n1 0 0\n0 0 5\n0 1 0\n0 1\n1 0 0\n0 2 1\n";

Matrix4 LookDown(const Vector3& eye, const Vector3& target) {
    auto n = [](Vector3 v) {
        const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        return Vector3{v.x / l, v.y / l, v.z / l};
    };
    const Vector3 f = n({eye.x - target.x, eye.y - target.y, eye.z - target.z});
    const Vector3 r = n({f.z, 0, -f.x});
    const Vector3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    Matrix4 m;
    m.At(0, 0) = r.x, m.At(0, 1) = u.x, m.At(0, 2) = f.x;
    m.At(1, 0) = r.y, m.At(1, 1) = u.y, m.At(1, 2) = f.y;
    m.At(2, 0) = r.z, m.At(2, 1) = u.z, m.At(2, 2) = f.z;
    m.At(3, 0) = -(r.x * eye.x + r.y * eye.y + r.z * eye.z);
    m.At(3, 1) = -(u.x * eye.x + u.y * eye.y + u.z * eye.z);
    m.At(3, 2) = -(f.x * eye.x + f.y * eye.y + f.z * eye.z);
    return m;
}

bool Holds(const RenderQueue& q, const SceneEntry* entry) {
    return std::any_of(q.items.begin(), q.items.begin() + q.count, [entry](const RenderItem& i) { return i.entry == entry; });
}

class SceneManagerTest : public RenderFixture {
protected:
    struct Entity {
        BasePhysics physics;
        SceneObject object;
        SceneEntry* entry = nullptr;
    };

    void SetUp() override {
        RenderFixture::SetUp();
        dir.Write("Effect/lit.decl", kDecl);
        dir.Write("Effect/lit.fx", kEffect);
        dir.Write("Effect/s.decl", kShadowDecl);
        dir.Write("Effect/s.fx", kShadowEffect);
        dir.Write("Effect/lit.mtrl", kMaterial);
        dir.Write("Effect/Terrain.mtrl", kMaterial);
        dir.Write("M/tri.mesh", kMesh);
        dir.Write("M/hull.shadow", CubeHullText(".\\Effect\\s.fx", 0));
        dir.Write("M/thing.mdl", "Thing\n-5 0 -5\n5 5 5\nmesh .\\M\\tri.mesh\nshadowmesh .\\M\\hull.shadow\n");
        // A chimney: the same small mesh under a bound 200 high, so its shadow reaches far.
        dir.Write("M/tall.mdl", "Tall\n-5 0 -5\n5 200 5\nmesh .\\M\\tri.mesh\nshadowmesh .\\M\\hull.shadow\n");
        quality.shadow = 1;
        Start();
        ScopedGlobalSwap();
        ASSERT_TRUE(scene.Init());
        ASSERT_TRUE(scene.CreateTerrain(8, 8, 200.0f, 25.0f));
        light.direction = {0.3f, -1, 0.2f, 0};
        scene.SetLight(&light);
    }
    void TearDown() override {
        for (auto& e : entities) {
            scene.RemoveObject(e->entry);
            scene.DeleteModel(e->object.model);
        }
        scene.DestroyTerrain();
    }
    void ScopedGlobalSwap() { sceneSlot = std::make_unique<ScopedGlobal<SceneManager>>(g_sceneManager, &scene); }

    Entity* Add(float x, float z, const char* model = ".\\M\\thing.mdl") {
        auto e = std::make_unique<Entity>();
        e->physics.SetPosition({x, 0, z});
        e->object.physics = &e->physics;
        e->object.model = scene.CreateModel(model);
        EXPECT_NE(e->object.model, nullptr);
        e->entry = scene.AddObject(&e->object);
        entities.push_back(std::move(e));
        return entities.back().get();
    }
    ViewRecord Camera(const Vector3& eye, const Vector3& target) {
        ViewRecord camera;
        camera.eye = eye;
        camera.view = LookDown(eye, target);
        renderer.BuildProjectionMatrix(camera.projection, 0.8f, 4.0f / 3, 1.0f);
        return camera;
    }

    BaseSceneManager scene;
    SceneLight light;
    std::unique_ptr<ScopedGlobal<SceneManager>> sceneSlot;
    std::vector<std::unique_ptr<Entity>> entities;
};

TEST_F(SceneManagerTest, TerrainPartitionAndPortals) {
    float w = 0, d = 0;
    scene.GetWorldSize(w, d);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(scene.CellCount(), 64);
    EXPECT_EQ(scene.FirstSplitX(), 1);         // as many distinct x as z: the first split is on x
    EXPECT_EQ(scene.PortalCount(), 2 * 8 * 7); // every pair of neighbours, the last row and column too
    EXPECT_EQ(scene.LocateCell({-799, 0, -799}), scene.LocateCell({-601, 0, -601}));
    EXPECT_NE(scene.LocateCell({-799, 0, -799}), scene.LocateCell({-599, 0, -799}));
    EXPECT_EQ(scene.LocateCell({-900, 0, 0}), nullptr); // beyond the edge
}

TEST_F(SceneManagerTest, EntriesAcrossBordersAreHeldByEveryCellTheyTouch) {
    EXPECT_EQ(scene.EntryCellCount(Add(100, 100)->entry), 1);
    EXPECT_EQ(scene.EntryCellCount(Add(200, 100)->entry), 2); // on a border between columns
    EXPECT_EQ(scene.EntryCellCount(Add(200, 700)->entry), 2); // the same in the last row
    EXPECT_EQ(scene.EntryCellCount(Add(200, 200)->entry), 3); // a corner: home and the two across its portals
    Entity* moving = Add(100, 100);
    moving->physics.SetPosition({500, 0, 100});
    EXPECT_EQ(scene.UpdateObject(moving->entry), 1);
    moving->physics.SetPosition({5000, 0, 100}); // off the terrain: refused, the entry stays
    EXPECT_EQ(scene.UpdateObject(moving->entry), 0);
    EXPECT_EQ(scene.AddObject(nullptr), nullptr);
}

TEST_F(SceneManagerTest, CullingQueuesWhatTheCameraSees) {
    Entity* seen = Add(0, 0);
    Entity* behind = Add(0, 700); // behind a camera at z = 300 looking towards -z
    Entity* hidden = Add(20, -20);
    hidden->object.visible = false;
    const ViewRecord camera = Camera({0, 300, 300}, {0, 0, -100});
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    RenderQueue& opaque = scene.CollectVisible(0);
    EXPECT_TRUE(Holds(opaque, seen->entry));
    EXPECT_FALSE(Holds(opaque, behind->entry));
    EXPECT_FALSE(Holds(opaque, hidden->entry));
    EXPECT_TRUE(Holds(scene.GetLightQueue(), seen->entry)); // the Light pass goes to the light queue
    EXPECT_FALSE(std::any_of(opaque.items.begin(), opaque.items.begin() + opaque.count,
                             [](const RenderItem& i) { return i.pass->kind == PassLight; }));
    Vector2 corners[4];
    scene.GetGroundCorners(corners);
    EXPECT_LT(corners[0].y, corners[2].y); // the far edge first (towards -z), then round the quad
    scene.EndFrame();

    // A camera beyond the terrain's edge (which ends at z = 800) still sees the map.
    const ViewRecord outside = Camera({0, 300, 1000}, {0, 0, 0});
    scene.BeginFrame(outside.eye, outside.view, outside.projection);
    EXPECT_TRUE(Holds(scene.CollectVisible(0), seen->entry));
    EXPECT_TRUE(Holds(scene.CollectShadowCasters(0), seen->entry));
    scene.EndFrame();
}

TEST_F(SceneManagerTest, ShadowCastersOutsideTheViewAreQueuedForTheirShadowsOnly) {
    // A low camera over the middle of the map, so the ground it sees lies well inside the terrain.
    const ViewRecord camera = Camera({0, 40, 30}, {0, 0, -10});
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    Vector2 corners[4];
    scene.GetGroundCorners(corners);
    scene.EndFrame();
    float left = corners[0].x, nearZ = corners[0].y, farZ = corners[0].y;
    for (const Vector2& c : corners) {
        left = std::min(left, c.x);
        nearZ = std::max(nearZ, c.y);
        farZ = std::min(farZ, c.y);
    }
    ASSERT_GT(left, -80.0f);
    const float middle = (nearZ + farZ) / 2;
    // Left of the seen ground the frustum narrows upwards, so neither is seen. The light falls towards +x:
    // the chimney's shadow reaches into the view, the low box's does not.
    Entity* chimney = Add(left - 25, middle, ".\\M\\tall.mdl");
    Entity* low = Add(left - 25, middle + 8);
    Entity* seen = Add(0, middle);
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    const RenderQueue& opaque = scene.CollectVisible(0);
    const RenderQueue& shadows = scene.CollectShadowCasters(0);
    EXPECT_TRUE(Holds(opaque, seen->entry));
    EXPECT_TRUE(Holds(shadows, seen->entry));
    EXPECT_FALSE(Holds(opaque, chimney->entry));
    EXPECT_TRUE(Holds(shadows, chimney->entry));
    EXPECT_FALSE(Holds(opaque, low->entry));
    EXPECT_FALSE(Holds(shadows, low->entry));
    scene.EndFrame();
}

// A software rasteriser starts a new player (no settings saved yet) without shadows and glow, says so once,
// and keeps to it after a device reset; settings the player saved are kept as they are. Its highest filter
// is trilinear unless saved settings ask for anisotropic filtering.
TEST_F(SceneManagerTest, SoftwareRasteriserDefaultsApplyUntilThePlayerChooses) {
    // The settings file's quality as the start-up hands it on.
    const RenderSettings saved{.shadow = 1, .textureFilter = 2, .effect = 2};
    renderer.SetSoftwareRasterizerCap(true);
    std::string printed;
    ON_CALL(fakes.engine, PrintText(testing::_)).WillByDefault([&](const std::string& t) { printed += t; });
    // The started engine's own answer: whether the frame-rate file is there now.
    ON_CALL(fakes.engine, HasPlayerSettings()).WillByDefault([] { return PlayerSettingsSaved(); });
    for (bool chosen : {false, true}) {
        if (chosen) dir.Write("FrameRate.cfg", "framecap 60\r\n"); // what Options' OK writes with the settings
        else dir.Remove("FrameRate.cfg");
        ASSERT_TRUE(fs.Rescan());
        printed.clear();
        CRenderConfig config;
        ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
        config.GetSettings() = saved;
        config.Init();
        config.OnDeviceRestore();
        EXPECT_EQ(config.GetSettings().shadow, chosen ? 1 : 0);
        EXPECT_EQ(config.GetSettings().effect, chosen ? 2 : 0);
        EXPECT_EQ(config.GetSettings().textureFilter, 2);
        EXPECT_EQ(config.GetMaxAnisotropy(), 1);
        const size_t notices = chosen ? 0 : 1;
        size_t found = 0;
        for (size_t at = printed.find("software rasteriser"); at != std::string::npos;
             at = printed.find("software rasteriser", at + 1))
            ++found;
        EXPECT_EQ(found, notices) << printed;
    }
    // A new player turns shadows on in Options after start (OK writes both files); the next display reset
    // keeps the choice instead of bringing the software defaults back.
    dir.Remove("FrameRate.cfg");
    ASSERT_TRUE(fs.Rescan());
    {
        CRenderConfig config;
        ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
        config.GetSettings() = saved;
        config.Init();
        ASSERT_EQ(config.GetSettings().shadow, 0);
        config.GetSettings() = saved; // what Options' OK sets before it writes
        dir.Write("FrameRate.cfg", "framecap 60\r\n");
        ASSERT_TRUE(fs.Rescan());
        config.OnDeviceRestore();
        EXPECT_EQ(config.GetSettings().shadow, 1);
        EXPECT_EQ(config.GetSettings().effect, 2);
    }
    renderer.SetSoftwareRasterizerCap(false);
}

TEST_F(SceneManagerTest, DeviceLossReleasesEverythingAndTheRestoreBringsItAllBack) {
    CRenderConfig config;
    ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
    config.GetSettings() = RenderSettings{.shadow = 1, .textureFilter = 1, .effect = 1};
    dir.Write("Effect/q.decl", kQuadDecl);
    dir.Write("Effect/glow.fx", kQuadEffect);
    dir.Write("Effect/PostProcess.txt", "quality 1\nGlowDetect .\\Effect\\glow.fx\nCombine .\\Effect\\glow.fx\nend\n");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(config.Init());
    Add(0, 0);
    Add(30, -20);
    const ViewRecord camera = Camera({0, 300, 300}, {0, 0, -100});
    auto draw = [&] {
        renderer.ClearCalls();
        config.DrawScene(0, &camera);
        return renderer.Calls();
    };
    const std::vector<std::string> before = draw();
    const int textures = renderer.LiveTextures(), buffers = renderer.LiveBuffers();
    ASSERT_GT(textures, 0); // the chain's two render textures at least
    ASSERT_GT(buffers, 0);
    ASSERT_GT(
        std::count_if(before.begin(), before.end(), [](const std::string& c) { return c.rfind("CopyRenderTarget", 0) == 0; }), 0);

    scene.OnDeviceLost();
    EXPECT_EQ(renderer.LiveTextures(), 0);
    // Only the static buffers of the one shared mesh stay, as managed buffers survive a reset; the tiles,
    // the shadow volumes' dynamic buffers and the chain's quad go.
    EXPECT_EQ(renderer.LiveBuffers(), 2);
    scene.OnDeviceRestore();
    EXPECT_EQ(renderer.LiveTextures(), textures);
    EXPECT_EQ(renderer.LiveBuffers(), buffers);
    // The same frame again, the glow chain included. Rebuilt meshes have new ids, so the sort within a
    // priority may differ: compare the calls as a multiset of their names.
    const std::vector<std::string> after = draw();
    auto names = [](const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            out.push_back(c.substr(0, c.find(' ')));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(after), names(before));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SceneManagerTest, QueuesGrowToTheirMaximumThenDropAndCount) {
    for (int i = 0; i < 60; ++i)
        Add(-90.0f + static_cast<float>(i % 10) * 18, -90.0f + static_cast<float>(i / 10) * 30);
    const ViewRecord camera = Camera({0, 300, 200}, {0, 0, 0});
    scene.GetOpaqueQueue().maximum = 40;
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    RenderQueue& opaque = scene.CollectVisible(0);
    EXPECT_EQ(opaque.count, 40); // never past its maximum
    EXPECT_GT(opaque.dropped, 0);
    const int seen = opaque.count + opaque.dropped;
    scene.EndFrame();
    EXPECT_EQ(opaque.count, 0);
    // Below the maximum a queue grows instead: the same view keeps every item.
    scene.GetOpaqueQueue().maximum = RenderQueue::kMaximum;
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    EXPECT_EQ(scene.CollectVisible(0).count, seen);
    EXPECT_EQ(scene.GetOpaqueQueue().dropped, 0);
    scene.EndFrame();
}

TEST_F(SceneManagerTest, TheSceneDrawsAmbientShadowsThenLight) {
    CRenderConfig config;
    ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
    config.GetSettings() = RenderSettings{.shadow = 1, .textureFilter = 2, .effect = 1};
    dir.Write("Effect/PostProcess.txt", "quality 5\nCombine .\\Effect\\none.fx\nend\n"); // no block for 1: no glow
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(config.Init());
    EXPECT_EQ(config.GetMaxAnisotropy(), 8); // the device says 8 or more; never above 8
    Add(0, 0);
    const ViewRecord camera = Camera({0, 300, 300}, {0, 0, -100});
    renderer.ClearCalls();
    config.DrawScene(0, &camera);
    const std::vector<std::string>& calls = renderer.Calls();
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("Clear 3"), at("SetAmbient 0"));
    EXPECT_LT(at("SetAmbient 0"), at("Clear 4")); // the stencil is cleared for the shadow volumes
    EXPECT_LT(at("Clear 4"), static_cast<std::ptrdiff_t>(calls.size()));
    int draws = 0, triangles = 0, shadowFaces = 0;
    config.GetCounters(draws, triangles, shadowFaces);
    EXPECT_GT(draws, 0);
    EXPECT_GT(shadowFaces, 0);

    // Without shadows: no stencil clear and no shadow faces.
    config.GetSettings().shadow = 0;
    renderer.ClearCalls();
    config.DrawScene(16, &camera);
    EXPECT_EQ(renderer.CountCalls("Clear"), 1);
    config.GetCounters(draws, triangles, shadowFaces);
    EXPECT_EQ(shadowFaces, 0);
}

// Paused (the menus too) with nothing moving, the picture is drawn once, copied, and then shown from the copy
// until the time, the camera, the settings, the scene or the device change; a running game always draws.
TEST_F(SceneManagerTest, AStillPictureIsDrawnOnceAndShownFromItsCopy) {
    CRenderConfig config;
    ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
    config.GetSettings() = RenderSettings{.shadow = 1, .textureFilter = 2, .effect = 1};
    dir.Write("Effect/PostProcess.txt", "quality 5\nCombine .\\Effect\\none.fx\nend\n");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(config.Init());
    Entity* thing = Add(0, 0);
    ViewRecord camera = Camera({0, 300, 300}, {0, 0, -100});
    int state = GamePaused;
    ON_CALL(fakes.game, GetState()).WillByDefault([&] { return state; });
    ON_CALL(fakes.game, IsBackdropLive()).WillByDefault(testing::Return(false));
    // Whether the frame drew the scene (true) or showed the copy (false).
    auto drew = [&](float time) {
        renderer.ClearCalls();
        config.DrawScene(time, &camera);
        const bool scene = renderer.CountCalls("DrawIndexedTriangles") > 0;
        EXPECT_EQ(renderer.CountCalls("DrawTexturedRect"), scene ? 0 : 1) << time;
        EXPECT_EQ(renderer.CountCalls("CopyRenderTarget"), scene ? 1 : 0) << time;
        return scene;
    };
    EXPECT_TRUE(drew(100));
    EXPECT_FALSE(drew(100));
    EXPECT_FALSE(drew(100));
    EXPECT_TRUE(drew(116)); // time moved
    EXPECT_FALSE(drew(116));
    camera = Camera({0, 310, 300}, {0, 0, -100});
    EXPECT_TRUE(drew(116)); // the camera moved
    config.GetSettings().shadow = 0;
    EXPECT_TRUE(drew(116)); // Options changed a setting
    thing->physics.SetPosition({25, 0, 0});
    scene.UpdateObject(thing->entry);
    EXPECT_TRUE(drew(116)); // something in the scene moved
    light.direction = {0.4f, -1, 0.2f, 0};
    EXPECT_TRUE(drew(116)); // the light turned
    config.OnDeviceLost();
    config.OnDeviceRestore();
    config.GetSettings().shadow = 0;
    EXPECT_TRUE(drew(116)); // the copy went with the device
    EXPECT_FALSE(drew(116));
    state = GameWorking;
    renderer.ClearCalls();
    config.DrawScene(116, &camera);
    EXPECT_GT(renderer.CountCalls("DrawIndexedTriangles"), 0);
    EXPECT_EQ(renderer.CountCalls("CopyRenderTarget"), 0);
    state = GamePaused;
    EXPECT_TRUE(drew(116)); // a copy from before play went on is not trusted
    config.Release();
    EXPECT_EQ(resources.FindResource("StillFrame", ResRenderTexture), nullptr);
}

TEST_F(SceneManagerTest, EveryCasterInViewDrawsItsVolumeOnce) {
    CRenderConfig config;
    ScopedGlobal<RenderConfig> configSlot(g_renderConfig, &config);
    config.GetSettings() = RenderSettings{.shadow = 1, .textureFilter = 0, .effect = 0};
    dir.Write("Effect/PostProcess.txt", "quality 0\nend\n");
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(config.Init());
    // A low camera over the middle of the map: the casters stand on the ground it sees, which the shadow
    // walk covers too.
    const ViewRecord camera = Camera({0, 40, 30}, {0, 0, -10});
    scene.BeginFrame(camera.eye, camera.view, camera.projection);
    Vector2 corners[4];
    scene.GetGroundCorners(corners);
    scene.EndFrame();
    const float middle = (corners[0].y + corners[2].y) / 2;
    for (float x : {-8.0f, 0.0f, 8.0f})
        Add(x, middle);
    const ShadowMesh& hull = *static_cast<ModelDef*>(entities[0]->object.model)->shadowMeshes.at(0);
    // The cube's hull on the CPU path: its 8 corners and their extruded copies.
    const std::string volumeDraw = "DrawIndexedTriangles 0 " + std::to_string(hull.GetVertexCount()) + " ";
    for (int frame = 0; frame < 2; ++frame) {
        renderer.ClearCalls();
        config.DrawScene(static_cast<float>(frame * 16), &camera);
        const auto& calls = renderer.Calls();
        const auto volumes =
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(volumeDraw, 0) == 0; });
        EXPECT_EQ(volumes, 3 * hull.effect->passCount) << "frame " << frame;
    }
}

} // namespace
} // namespace th
