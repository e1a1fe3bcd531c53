// The glow chain: after the scene, the frame is copied into a quarter-size render texture, bright parts are
// extracted, blurred horizontally and vertically with a 7-tap kernel and added back onto the frame. The
// steps and their effects come per quality level from ".\Effect\PostProcess.txt".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/RenderTypes.h"
#include "render/post/PostProcess.h"

namespace th {

class Effect;
class RenderTexture;
class VertexBuffer;

inline constexpr const char* kPostProcessList = ".\\Effect\\PostProcess.txt";
inline constexpr float kBlurWeights[7] = {0.015625f, 0.09375f, 0.234375f, 0.3125f, 0.234375f, 0.09375f, 0.015625f};

// What the four steps share: an effect and one quad per pass (GlowDetect and Combine use one).
class PostProcessBase : public PostProcess {
public:
    ~PostProcessBase() override;

protected:
    // A named, unshared vertex buffer of the two triangles over w x h pixels, laid out by the declaration of
    // the effect; `coordinate` gives texture coordinate set m of a corner (U, V), `alpha` its colour's alpha.
    template <class Coordinate, class Alpha>
    VertexBuffer* MakeQuad(const char* name, int w, int h, Coordinate&& coordinate, Alpha&& alpha);
    bool LoadEffect(const char* effectFile);
    // Applies each pass with its quad and the source on `stages` stages (or the pass's texture states).
    void DrawPasses(TextureHandle source, bool perPassStages);

    Effect* m_effect = nullptr;
    std::vector<VertexBuffer*> m_quads;          // one, or one per pass
    std::vector<std::vector<float>> m_constants; // per pass, four floats a sample (shader blur only)
};

class PostProcessGlowDetect final : public PostProcessBase {
public:
    bool Init(const char* effectFile, int width, int height) override;
    bool IsFinal() override { return false; }
    void Render(TextureHandle source) override;
};

class PostProcessCombine final : public PostProcessBase {
public:
    bool Init(const char* effectFile, int width, int height) override;
    bool IsFinal() override { return true; }
    void Render(TextureHandle source) override;
};

class PostProcessBlur : public PostProcessBase {
public:
    explicit PostProcessBlur(bool vertical) : m_vertical(vertical) {}
    bool Init(const char* effectFile, int width, int height) override;
    bool IsFinal() override { return false; }
    void Render(TextureHandle source) override;
    bool IsFixedFunction() const { return m_fixed; }

private:
    bool m_vertical;
    bool m_fixed = true;
};

class PostProcessBlurH final : public PostProcessBlur {
public:
    PostProcessBlurH() : PostProcessBlur(false) {}
};

class PostProcessBlurV final : public PostProcessBlur {
public:
    PostProcessBlurV() : PostProcessBlur(true) {}
};

// The chain the render configuration owns.
class GlowChain {
public:
    static constexpr int kMaxEffects = 8;
    ~GlowChain() { Release(); }
    // Builds the block of `quality`; false when the list is missing, a line is malformed, an effect does not
    // load or a render texture cannot be made. A quality without a block builds an empty chain.
    bool Build(int quality);
    // Runs the steps at the end of a scene (nothing for an empty chain).
    void Run();
    void Release();
    int EffectCount() const { return static_cast<int>(m_effects.size()); }
    int TextureSize(int axis) const { return axis == 0 ? m_textureWidth : m_textureHeight; }

private:
    std::vector<std::unique_ptr<PostProcess>> m_effects;
    RenderTexture* m_targets[2] = {};
    int m_width = 0, m_height = 0, m_textureWidth = 0, m_textureHeight = 0;
};

} // namespace th
