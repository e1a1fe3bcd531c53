// The loads behind the text-format fuzz targets, shared with the test that reads every seed of their
// corpora: each takes the bytes of the file under test, loads it through its real reader in the fuzz world
// and uses what loaded the way the game does. Each returns whether the file loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "render/ViewRecord.h"
#include "render/post/GlowChain.h"
#include "render/post/RenderConfig.h"
#include "render/resources/Animation.h"
#include "render/resources/CResourceManager.h"
#include "render/resources/Effect.h"
#include "render/resources/Mesh.h"
#include "scene/ModelDef.h"
#include "scene/ParticleSystem.h"
#include "scene/SceneTypes.h"

namespace th {

// Full quality, so that shadow meshes and particles are read.
class FuzzFullQuality final : public RenderConfig {
public:
    bool Init() override { return true; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    void Release() override {}
    void DrawScene(float, const ViewRecord*) override {}
    int GetBackEndTime() override { return 0; }
    void GetCounters(int& a, int& b, int& c) override { a = b = c = 0; }
    RenderSettings& GetSettings() override { return settings; }
    RenderSettings settings{1, 2, 1, 2, 2};
};

// The world every load runs in, made once per process; each load gets a fresh resource manager.
struct FuzzLoad {
    FuzzWorld& world;
    CResourceManager resources;
    FuzzLoad(FuzzWorld& w, const uint8_t* data, size_t size) : world(w) {
        world.renderer.ClearCalls(); // the recording would otherwise grow with every input
        g_resourceManager = &resources;
        world.fs.files[".\\input.txt"] = std::vector<uint8_t>(data, data + size);
    }
    ~FuzzLoad() { g_resourceManager = nullptr; }
};

inline FuzzWorld& TheFuzzWorld() {
    static FuzzWorld world;
    static FuzzFullQuality quality;
    g_renderConfig = &quality;
    return world;
}

// A resource of `type` (an effect, material, declaration, mesh, skin mesh, shadow mesh, skeleton, key
// frames or skin).
inline bool FuzzLoadResource(int type, const uint8_t* data, size_t size) {
    FuzzLoad load(TheFuzzWorld(), data, size);
    Resource* skeleton = load.resources.CreateResource(".\\k.skel", ResSkeleton, true);
    Resource* r = load.resources.CreateResource(".\\input.txt", type, type != ResSkinMesh && type != ResShadowMesh);
    if (auto* effect = dynamic_cast<Effect*>(r)) {
        ViewRecord camera;
        SceneLight light;
        for (int i = 0; i < effect->passCount; ++i) {
            ApplyEffectPass(*effect, *effect->passes[i], &camera, &light);
            SetEffectTransform(*effect->passes[i], Matrix4{}, &camera);
        }
        effect->OnDeviceLost();
        effect->OnDeviceRestore();
    } else if (auto* shadow = dynamic_cast<ShadowMesh*>(r)) {
        shadow->BuildShadowVolume(Vector4{0.3f, -1, 0.2f, 0}, Matrix4{});
        shadow->OnDeviceLost();
        shadow->OnDeviceRestore();
        shadow->BuildShadowVolume(Vector4{0, -1, 0, 0}, Matrix4{});
    } else if (auto* skin = dynamic_cast<SkinMesh*>(r)) {
        Pose pose(static_cast<Skeleton*>(skeleton));
        skin->UpdateSkin(pose.Final());
        skin->OnDeviceLost();
        skin->OnDeviceRestore();
    } else if (auto* clip = dynamic_cast<KeyFrame*>(r)) {
        Pose pose(static_cast<Skeleton*>(skeleton));
        pose.StartClip(clip, true, 0);
        for (float t = 0; t < 200; t += 37)
            pose.AdvanceAnimation(t);
    } else if (auto* s = dynamic_cast<Skin*>(r)) {
        Pose pose(static_cast<Skeleton*>(skeleton));
        for (size_t v = 0; v < s->positions.size(); ++v)
            SkinPoint(*s, v, pose.Final());
    }
    const bool loaded = r != nullptr;
    load.resources.ReleaseResource(r);
    load.resources.ReleaseResource(skeleton);
    return loaded;
}

// A model definition, loaded at full quality and driven as the scene would (clips, emitters).
inline bool FuzzLoadModel(const uint8_t* data, size_t size) {
    FuzzLoad load(TheFuzzWorld(), data, size);
    Matrix4 world4, view;
    view.At(3, 2) = -10;
    ModelDef model;
    if (!model.LoadModel(".\\input.txt")) return false;
    model.PlayAnimation("start", true);
    model.AdvanceAnimation(40);
    for (auto& [name, emitter] : model.emitters) {
        model.PlayEmitter(name.c_str(), true, world4);
        emitter->UpdateEmitter(30, world4, view);
    }
    model.PlayEmitter("Stop", false, world4);
    model.OnDeviceLost();
    model.OnDeviceRestore();
    return true;
}

// A particle system, started and updated for four seconds.
inline bool FuzzLoadParticles(const uint8_t* data, size_t size) {
    FuzzLoad load(TheFuzzWorld(), data, size);
    Matrix4 world4, view;
    view.At(3, 2) = -10;
    Resource* skeleton = load.resources.CreateResource(".\\k.skel", ResSkeleton, true);
    bool loaded = false;
    {
        ParticleSystem particles;
        loaded = particles.LoadParticles(".\\input.txt");
        if (loaded) {
            particles.StartEmitter(true, world4);
            for (float t = 0; t < 4000; t += 333)
                particles.UpdateEmitter(t, world4, view);
        }
    }
    load.resources.ReleaseResource(skeleton);
    return loaded;
}

// The post-process list: every quality's chain is built and run; it loaded when some quality built a chain
// with steps in it.
inline bool FuzzLoadPostProcess(const uint8_t* data, size_t size) {
    FuzzLoad load(TheFuzzWorld(), data, size);
    load.world.fs.files[".\\Effect\\PostProcess.txt"] = std::vector<uint8_t>(data, data + size);
    bool loaded = false;
    GlowChain chain;
    for (int quality = 0; quality < 3; ++quality) {
        if (!chain.Build(quality)) continue;
        loaded = loaded || chain.EffectCount() > 0;
        chain.Run();
    }
    return loaded;
}

} // namespace th
