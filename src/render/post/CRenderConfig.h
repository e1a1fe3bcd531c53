// The render configuration: the five quality settings handed on at start-up, the texture filter routines, and
// the scene draw from the scene manager's queues in the order ambient, shadow volumes, lit, the rest, icons.
#pragma once

#include <cstdint>

#include "core/math/MathTypes.h"
#include "render/post/GlowChain.h"
#include "render/post/RenderConfig.h"

namespace th {

struct RenderItem;
struct RenderQueue;
struct EffectPass;
struct MaterialPass;
class BaseMesh;

class CRenderConfig final : public RenderConfig {
public:
    bool Init() override;
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    void Release() override;
    void DrawScene(float time, const ViewRecord* camera) override;
    int GetBackEndTime() override { return static_cast<int>(m_backEndMs); }
    void GetCounters(int& drawCalls, int& triangles, int& shadowFaces) override;
    RenderSettings& GetSettings() override { return m_settings; }

    // Lowers the settings handed on to ones that hold the frame rate on a CPU rasteriser, until the player has
    // saved settings of their own (says so once on the console).
    void ApplySoftwareDefaults();
    // The anisotropy the highest filter setting uses (the device's, at most 8; see the definition).
    void ChooseAnisotropy();
    // The texture filter routine of the current setting, for one stage.
    void ApplyTextureFilter(int stage);
    int GetMaxAnisotropy() const { return m_maxAnisotropy; }
    const GlowChain& GetChain() const { return m_chain; }
    GlowChain& GetChain() { return m_chain; }

private:
    void ResetCaches();
    void DrawItem(const RenderItem& item, const ViewRecord* camera, const struct SceneLight* light);
    void DrawShadowItem(const RenderItem& item, const ViewRecord* camera, const struct SceneLight* light);
    void DrawQueue(RenderQueue& queue, int first, int end, const ViewRecord* camera, const SceneLight* light, bool shadow);

    // A still picture (a paused mission, the menus' backdrop standing still) is drawn once, copied, and shown
    // from the copy while nothing it depends on changes.
    struct StillKey {
        float time = 0;
        Matrix4 view, projection;
        Vector4 light;
        RenderSettings settings;
        int width = 0, height = 0;
        uint64_t generation = 0;
    };
    static bool SameStill(const StillKey& a, const StillKey& b);
    bool DrawStill(const StillKey& key);
    void KeepStill(const StillKey& key);
    void ReleaseStill();

    RenderSettings m_settings;
    class RenderTexture* m_still = nullptr;
    StillKey m_stillKey;
    bool m_stillValid = false;
    bool m_softwareNoticeShown = false;
    GlowChain m_chain;
    int m_filter = 0;
    int m_maxAnisotropy = 1;
    float m_backEndMs = 0;
    const BaseMesh* m_mesh = nullptr;
    const EffectPass* m_pass = nullptr;
    const MaterialPass* m_materialPass = nullptr;
    int m_drawCalls = 0, m_triangles = 0, m_shadowFaces = 0;
};

} // namespace th
