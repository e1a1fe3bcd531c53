// The glow chain and its four steps (see GlowChain.h).
#include "render/post/GlowChain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"
#include "render/resources/Texture.h"

namespace th {

namespace {

// The corners of the two triangles: (0, 0), (0, 1), (1, 0) and (1, 0), (0, 1), (1, 1).
constexpr float kCorners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};

// Doubles from 1 until n is reached, so 480 and 270 both give 512. An n of 0 or less gives 1, and
// doubling stops at 16384, which is then the result for a larger n.
int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n && p < (1 << 14))
        p <<= 1;
    return p;
}

int TexCoordSets(const VertexDecl& decl) {
    int sets = 0;
    for (int e = 0; e < decl.elementCount; ++e)
        if (decl.elements[e].usage == UsageTexCoord) ++sets;
    return sets;
}

} // namespace

// Once the resource manager is gone nothing is given back here, so steps have to be destroyed
// before it.
PostProcessBase::~PostProcessBase() {
    if (!g_resourceManager) return;
    for (VertexBuffer* q : m_quads)
        g_resourceManager->ReleaseResource(q);
    g_resourceManager->ReleaseResource(m_effect);
}

// An effect without a vertex declaration counts as a failure because MakeQuad dereferences the
// declaration to lay out its vertices. The effect stays in m_effect even then, and the destructor
// releases it.
bool PostProcessBase::LoadEffect(const char* effectFile) {
    m_effect = static_cast<Effect*>(g_resourceManager->CreateResource(effectFile, ResEffect, true));
    return m_effect && m_effect->declaration;
}

template <class Coordinate, class Alpha>
VertexBuffer* PostProcessBase::MakeQuad(const char* name, int w, int h, Coordinate&& coordinate, Alpha&& alpha) {
    // The declaration is walked once per corner, so the quad fits whatever vertex layout the
    // effect asks for. The callbacks run corner by corner from 0 to 5, and the blur's alpha
    // rounding depends on that order.
    const VertexDecl& decl = *m_effect->declaration;
    auto* quad = static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource(name, ResVertexBuffer, false));
    if (!quad) return nullptr;
    // Elements of a usage not handled below keep these zero bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(decl.stride) * 6, 0);
    for (int v = 0; v < 6; ++v) {
        const float u = kCorners[v][0], t = kCorners[v][1];
        uint8_t* vertex = bytes.data() + static_cast<size_t>(v) * static_cast<size_t>(decl.stride);
        // Texture coordinate sets are numbered by their order in the declaration.
        int set = 0;
        for (int e = 0; e < decl.elementCount; ++e) {
            const VertexElement& el = decl.elements[e];
            // Each copy is cut to the size of the element, so a smaller type does not overrun its
            // neighbour: a position with room for 8 bytes takes x and y and drops the rest.
            const size_t room = static_cast<size_t>(DeclTypeSize(el.type));
            uint8_t* at = vertex + el.offset;
            if (el.usage == UsagePosition || el.usage == UsagePositionT) {
                const float p[4] = {u * static_cast<float>(w), t * static_cast<float>(h), 0, 1};
                std::memcpy(at, p, std::min<size_t>(16, room));
            } else if (el.usage == UsageTexCoord) {
                const Vector2 c = coordinate(set++, u, t, v);
                std::memcpy(at, &c, std::min<size_t>(8, room));
            } else if (el.usage == UsageColor) {
                // The alpha goes into the top byte and the colour stays black: 60 becomes
                // 0x3C000000.
                const uint32_t argb = static_cast<uint32_t>(alpha(v)) << 24;
                std::memcpy(at, &argb, std::min<size_t>(4, room));
            }
        }
    }
    quad->count = 6;
    quad->elementSize = decl.stride;
    quad->capacity = 6;
    quad->handle = g_renderer->CreateVertexBuffer(static_cast<int>(bytes.size()), bytes.data(), 0);
    // Without a device buffer the named resource is handed back at once, so a caller has just the
    // null result to check.
    if (!quad->handle) {
        g_resourceManager->ReleaseResource(quad);
        return nullptr;
    }
    return quad;
}

// With perPassQuads, pass p needs its own entry in m_quads, which the blur's Init ensures by
// failing on the first quad it cannot make. Otherwise quad 0 serves every pass and the source goes
// on stage 0 alone.
void PostProcessBase::DrawPasses(TextureHandle source, bool perPassQuads) {
    Renderer& r = *g_renderer;
    for (int p = 0; p < m_effect->passCount; ++p) {
        const EffectPass& pass = *m_effect->passes[p];
        // The pass comes first, so the source texture and the constants set below replace anything
        // it puts in the same places.
        ApplyEffectPass(*m_effect, pass, nullptr, nullptr);
        VertexBuffer* quad = m_quads[perPassQuads ? static_cast<size_t>(p) : 0];
        r.SetVertexBuffer(quad->handle, quad->elementSize);
        // A blur pass that lists no texture states still gets the source on stage 0.
        const int stages = perPassQuads ? std::max(1, pass.textureStateCount) : 1;
        for (int s = 0; s < stages; ++s)
            r.SetTexture(s, source);
        // The fixed-function blur leaves m_constants empty and skips this. A pass with four
        // samples holds 16 floats, which fill pixel constants 0 to 3.
        if (perPassQuads && static_cast<size_t>(p) < m_constants.size())
            for (size_t k = 0; k * 4 < m_constants[static_cast<size_t>(p)].size(); ++k)
                r.SetPixelConstant(static_cast<int>(k), m_constants[static_cast<size_t>(p)].data() + k * 4);
        r.DrawTriangles(0, 2);
    }
}

bool PostProcessGlowDetect::Init(const char* effectFile, int w, int h) {
    if (!LoadEffect(effectFile)) return false;
    VertexBuffer* quad = MakeQuad(
        "GlowDetectQuad", w, h,
        [](int, float u, float v, int) {
            return Vector2{u, v};
        },
        [](int) { return 0; });
    if (quad) m_quads.push_back(quad);
    return quad != nullptr;
}

void PostProcessGlowDetect::Render(TextureHandle source) { DrawPasses(source, false); }

bool PostProcessCombine::Init(const char* effectFile, int, int) {
    if (!LoadEffect(effectFile)) return false;
    int w = 0, h = 0;
    g_renderer->GetResolution(w, h); // the combine draws over the whole frame
    VertexBuffer* quad = MakeQuad(
        "CombineQuad", w, h,
        [](int, float u, float v, int) {
            return Vector2{u, v};
        },
        [](int) { return 0; });
    if (quad) m_quads.push_back(quad);
    return quad != nullptr;
}

void PostProcessCombine::Render(TextureHandle source) { DrawPasses(source, false); }

bool PostProcessBlur::Init(const char* effectFile, int w, int h) {
    RendererCaps* caps = const_cast<RendererCaps*>(g_renderer->GetCaps());
    m_fixed = !caps || caps->technique == "fixed";
    // A device without vertex shaders may still blur with pixel shaders: its pixel tier loads the effect.
    std::string saved;
    if (m_fixed && caps && caps->vertexShaderVersion == "fixed" && caps->pixelShaderVersion != "fixed") {
        const std::string& ps = caps->pixelShaderVersion;
        saved = caps->technique;
        caps->technique = ps == "ps11" ? "tech11" : ps == "ps14" ? "tech14" : ps == "ps20" ? "tech20" : "tech30";
        m_fixed = false;
    }
    const bool loaded = LoadEffect(effectFile);
    if (!saved.empty()) caps->technique = saved;
    if (!loaded) return false;
    const int sets = TexCoordSets(*m_effect->declaration);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    auto offsetCoordinate = [this, fw, fh](float u, float v, int offset) {
        return m_vertical ? Vector2{u + 1 / fw, v + (1 + static_cast<float>(offset)) / fh}
                          : Vector2{u + (1 + static_cast<float>(offset)) / fw, v + 1 / fh};
    };
    int firstTap = 0;
    float carry = 0; // the fractional part of the previous vertex's K, carried into the next rounding
    for (int p = 0; p < m_effect->passCount; ++p) {
        VertexBuffer* quad = nullptr;
        if (m_fixed) {
            const float k = kBlurWeights[std::min(3 + p, 6)] * 0.75f * 255;
            quad = MakeQuad(
                "BlurHQuad", w, h, [&](int set, float u, float v, int) { return offsetCoordinate(u, v, set == 0 ? -p : p); },
                [&](int) {
                    const int a = static_cast<int>(carry + k + 0.5f);
                    carry = k - std::floor(k);
                    return std::min(a, 255);
                });
        } else {
            const int samples = std::max(0, m_effect->passes[p]->samples);
            quad = MakeQuad(
                "BlurHQuad", w, h,
                [&](int set, float u, float v, int) {
                    const int tap = firstTap + set;
                    return set < sets && tap <= 6 ? offsetCoordinate(u, v, tap - 3) : Vector2{u, v};
                },
                [](int) { return 0; });
            std::vector<float> constants;
            for (int s = 0; s < samples && firstTap + s <= 6; ++s)
                constants.insert(constants.end(), {0, 0, 0, kBlurWeights[firstTap + s]});
            m_constants.push_back(std::move(constants));
            firstTap += samples;
        }
        if (!quad) return false;
        m_quads.push_back(quad);
    }
    return true;
}

void PostProcessBlur::Render(TextureHandle source) { DrawPasses(source, true); }

// --- The chain ------------------------------------------------------------------------------------------------

bool GlowChain::Build(int quality) {
    // The old steps and targets go first, so a rebuild starts empty and a missing list leaves an
    // empty chain.
    Release();
    g_renderer->GetResolution(m_width, m_height);
    // The quarter size is truncated and then rounded up to a power of two: 1366 gives 341 and a
    // texture 512 wide.
    m_width = static_cast<int>(static_cast<float>(m_width) * 0.25f);
    m_height = static_cast<int>(static_cast<float>(m_height) * 0.25f);
    m_textureWidth = PowerOfTwoAtLeast(m_width);
    m_textureHeight = PowerOfTwoAtLeast(m_height);
    IFile* file = g_fileSystem ? g_fileSystem->Open(kPostProcessList, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, kPostProcessList, 255);
    std::string line, keyword, rest;
    bool ok = true, inBlock = false;
    while (ok && lines.Next(line)) {
        SplitKeyword(line, keyword, rest);
        if (!inBlock) {
            // The level is a number: "quality 01" and "quality  1" open the block of 1.
            const std::vector<std::string> words = Words(rest);
            char* end = nullptr;
            // Unless there is exactly one word, end stays null and the block is not opened,
            // whatever the quality. The test for the terminating zero turns down text such as
            // "1x".
            const long level = words.size() == 1 ? std::strtol(words[0].c_str(), &end, 10) : -1;
            inBlock = keyword == "quality" && end && *end == '\0' && end != words[0].c_str() && level == quality;
            continue;
        }
        // Reading stops at the end of the first matching block, so a second block of the same
        // level has no effect.
        if (line == "end") break;
        if (rest.empty()) {
            ok = lines.Fail("a step is \"<kind> <effect file>\"");
            break;
        }
        std::unique_ptr<PostProcess> step;
        if (keyword == "GlowDetect") step = std::make_unique<PostProcessGlowDetect>();
        else if (keyword == "BlurH") step = std::make_unique<PostProcessBlurH>();
        else if (keyword == "BlurV") step = std::make_unique<PostProcessBlurV>();
        else if (keyword == "Combine") step = std::make_unique<PostProcessCombine>();
        if (!step) {
            ok = lines.Fail("unknown step " + keyword);
            break;
        }
        if (static_cast<int>(m_effects.size()) == kMaxEffects) {
            ok = lines.Fail("a chain has at most eight steps");
            break;
        }
        // A step that fails is destroyed on leaving the loop body and releases what it had already
        // loaded.
        if (!step->Init(rest.c_str(), m_textureWidth, m_textureHeight)) {
            ok = lines.Fail("step " + keyword + " cannot load " + rest);
            break;
        }
        m_effects.push_back(std::move(step));
    }
    g_fileSystem->Close(file);
    // A level without steps succeeds without creating targets, and Run then returns at once.
    if (ok && !m_effects.empty()) {
        for (int i = 0; i < 2 && ok; ++i) {
            const char* name = i == 0 ? "RenderTexture0" : "RenderTexture1";
            m_targets[i] = static_cast<RenderTexture*>(g_resourceManager->CreateNamedResource(name, ResRenderTexture, false));
            if (!m_targets[i]) {
                ok = false;
                break;
            }
            m_targets[i]->width = m_textureWidth;
            m_targets[i]->height = m_textureHeight;
            m_targets[i]->formatKind = 3;
            ok = m_targets[i]->CreateRenderTarget();
        }
    }
    // A failure part way drops the finished steps and targets too, so Run does not work with half
    // a chain.
    if (!ok) Release();
    return ok;
}

void GlowChain::Run() {
    if (m_effects.empty() || !m_targets[0] || !m_targets[1]) return;
    Renderer& r = *g_renderer;
    const RenderTargetRef saved = r.GetRenderTarget();
    r.CopyRenderTarget(m_targets[0]->deviceTexture, nullptr, nullptr);
    // The two targets swap roles after each step. For detect, horizontal blur, vertical blur and
    // combine, the reads are from 0, 1, 0 and 1; the first three write to the other target and
    // combine draws into the saved one.
    int source = 0, destination = 1;
    for (auto& effect : m_effects) {
        r.SetRenderTarget(effect->IsFinal() ? saved
                                            : RenderTargetRef{RenderTargetTexture, m_targets[destination]->deviceTexture});
        effect->Render(m_targets[source]->deviceTexture);
        std::swap(source, destination);
    }
    // A chain without a final step would otherwise leave a glow texture bound as the render
    // target.
    r.SetRenderTarget(saved);
}

void GlowChain::Release() {
    m_effects.clear();
    // The pointers are cleared so that Release can run repeatedly, as it does from Build and again
    // from the destructor.
    for (RenderTexture*& t : m_targets) {
        if (t && g_resourceManager) g_resourceManager->ReleaseResource(t);
        t = nullptr;
    }
}

} // namespace th
