// Fuzzes one text asset reader (the build makes one target per format with TH_FUZZ_TYPE): the input is
// the file under test; a few fixed files (a declaration, an effect, a material, a skeleton, a skin) let
// the formats that name others get past their first lines. Loads run on the recording renderer, and what
// loads is used as the game would (a pass applied, a shadow volume built, a skin updated).
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "game/objects/ViewRecord.h"
#include "render/null/RendererNull.h"
#include "render/resources/Animation.h"
#include "render/resources/CResourceManager.h"
#include "render/resources/Effect.h"
#include "render/resources/Mesh.h"
#include "scene/SceneTypes.h"

#ifndef TH_FUZZ_TYPE
#error "TH_FUZZ_TYPE names the resource type under test"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static th::FuzzWorld world;
    world.renderer.ClearCalls(); // the recording would otherwise grow with every input
    th::CResourceManager resources;
    th::g_resourceManager = &resources;
    world.fs.files[".\\input.txt"] = std::vector<uint8_t>(data, data + size);
    th::Resource* skeleton = resources.CreateResource(".\\k.skel", th::ResSkeleton, true);
    th::Resource* r = resources.CreateResource(".\\input.txt", TH_FUZZ_TYPE, TH_FUZZ_TYPE != th::ResSkinMesh &&
                                                                                 TH_FUZZ_TYPE != th::ResShadowMesh);
    if (r) {
        // Use what loaded the way the game does, so that a load that lets bad values through shows.
        if (auto* effect = dynamic_cast<th::Effect*>(r)) {
            th::ViewRecord camera;
            th::SceneLight light;
            for (int i = 0; i < effect->passCount; ++i) {
                th::ApplyEffectPass(*effect, *effect->passes[i], &camera, &light);
                th::SetEffectTransform(*effect->passes[i], th::Matrix4{}, &camera);
            }
            effect->OnDeviceLost();
            effect->OnDeviceRestore();
        } else if (auto* shadow = dynamic_cast<th::ShadowMesh*>(r)) {
            shadow->BuildShadowVolume(th::Vector4{0.3f, -1, 0.2f, 0}, th::Matrix4{});
            shadow->OnDeviceLost();
            shadow->OnDeviceRestore();
            shadow->BuildShadowVolume(th::Vector4{0, -1, 0, 0}, th::Matrix4{});
        } else if (auto* skin = dynamic_cast<th::SkinMesh*>(r)) {
            th::Pose pose(static_cast<th::Skeleton*>(skeleton));
            skin->UpdateSkin(pose.Final());
        } else if (auto* clip = dynamic_cast<th::KeyFrame*>(r)) {
            th::Pose pose(static_cast<th::Skeleton*>(skeleton));
            pose.StartClip(clip, true, 0);
            for (float t = 0; t < 200; t += 37)
                pose.AdvanceAnimation(t);
        } else if (auto* s = dynamic_cast<th::Skin*>(r)) {
            th::Pose pose(static_cast<th::Skeleton*>(skeleton));
            for (size_t v = 0; v < s->positions.size(); ++v)
                th::SkinPoint(*s, v, pose.Final());
        }
    }
    resources.ReleaseResource(r);
    resources.ReleaseResource(skeleton);
    th::g_resourceManager = nullptr;
    return 0;
}
