// Fuzzes the model definition reader (TH_FUZZ_MODEL), the post-process list (TH_FUZZ_POSTPROCESS) or the
// particle reader: the input is the file under test, loaded at full quality, then driven as the scene would (clips, emitters, updates).
#include <cstdint>
#include <vector>

#include "FuzzWorld.h"
#include "render/post/GlowChain.h"
#include "render/post/RenderConfig.h"
#include "render/resources/CResourceManager.h"
#include "scene/ModelDef.h"
#include "scene/ParticleSystem.h"

namespace {

// Full quality, so that shadow meshes and particles are read.
class FullQuality final : public th::RenderConfig {
public:
    bool Init() override { return true; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    void Release() override {}
    void DrawScene(float, const th::ViewRecord*) override {}
    int GetBackEndTime() override { return 0; }
    void GetCounters(int& a, int& b, int& c) override { a = b = c = 0; }
    th::RenderSettings& GetSettings() override { return settings; }
    th::RenderSettings settings{1, 2, 1, 2, 2};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::FuzzWorld world;
    static FullQuality quality;
    th::g_renderConfig = &quality;
    world.renderer.ClearCalls();
    th::CResourceManager resources;
    th::g_resourceManager = &resources;
    world.fs.files[".\\input.txt"] = std::vector<uint8_t>(data, data + size);
    th::Matrix4 world4, view;
    view.At(3, 2) = -10;
#if defined(TH_FUZZ_POSTPROCESS)
    {
        world.fs.files[".\\Effect\\PostProcess.txt"] = std::vector<uint8_t>(data, data + size);
        th::GlowChain chain;
        for (int quality = 0; quality < 3; ++quality)
            if (chain.Build(quality)) chain.Run();
    }
#elif defined(TH_FUZZ_MODEL)
    {
        th::ModelDef model;
        if (model.LoadModel(".\\input.txt")) {
            model.PlayAnimation("start", true);
            model.AdvanceAnimation(40);
            for (auto& [name, emitter] : model.emitters) {
                model.PlayEmitter(name.c_str(), true, world4);
                emitter->UpdateEmitter(30, world4, view);
            }
            model.PlayEmitter("Stop", false, world4);
            model.OnDeviceLost();
            model.OnDeviceRestore();
        }
    }
#else
    {
        th::Resource* skeleton = resources.CreateResource(".\\k.skel", th::ResSkeleton, true);
        th::ParticleSystem particles;
        if (particles.LoadParticles(".\\input.txt")) {
            particles.StartEmitter(true, world4);
            for (float t = 0; t < 4000; t += 333)
                particles.UpdateEmitter(t, world4, view);
        }
        resources.ReleaseResource(skeleton);
    }
#endif
    th::g_resourceManager = nullptr;
    return 0;
}
