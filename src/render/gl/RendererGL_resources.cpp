// The OpenGL back end's textures: their pixels, their sampling and the texture stages (buffers and draws:
// RendererGL_buffers.cpp; shaders: RendererGL_shaders.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/IEngine.h"
#include "fs/IFileSystem.h"
#include "render/gl/GlMapping.h"
#include "render/gl/RendererGL.h"

namespace th {

namespace {

// Creates and frees textures, and turns the callers' numeric sampler and stage settings into
// OpenGL texture parameters and texture-environment combiners. The setters offer their call to
// Recording first and stop if it is taken; otherwise they store the setting per stage and apply
// it. Bindings and sampler settings meet in ApplySampler, which runs after a change to either, so
// the two may arrive in any order. Code that selects another texture unit goes back to unit 0
// before it ends, and m_bound has to match what OpenGL has bound on each unit.
struct PixelFormat {
    GLint internal;
    GLenum format, type;
    int bytes;
};

// An unlisted kind returns false and leaves f untouched, which CreateTexture treats as a refusal.
bool FormatOf(int kind, PixelFormat& f) {
    switch (kind) {
    case 2:
        f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
        return true;
    case 3:
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case 4:
        // Four bytes per pixel come in, but the internal format has no alpha, so the fourth byte
        // is dropped and sampling gives alpha 1.
        f = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case 5:
        // With BGRA order the _REV type puts blue in the lowest bits and alpha in the highest:
        // 0xF00F is opaque blue.
        f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
        return true;
    case 7:
        f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        return true;
    case 8:
        f = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
        return true;
    default:
        return false;
    }
}

} // namespace

// --- Textures ---------------------------------------------------------------------------------------------

TextureHandle RendererGL::CreateTexture(int width, int height, bool mipmaps, int format, int usage, const void* pixels) {
    PixelFormat f;
    // Everything is checked before any object is made, so this early return has nothing to free.
    if (!m_context || !FormatOf(format, f) || width <= 0 || height <= 0 || width > m_caps.maxTextureWidth ||
        height > m_caps.maxTextureWidth)
        return nullptr;
    Flush2D();
    auto* texture = new GpuTexture;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->mipmaps = mipmaps;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture->id);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    // OpenGL's default minifying filter expects mipmaps; a texture without them would be
    // incomplete and could not be sampled until a sampler was applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Files keep their rows bottom-up; the texture gets them top row first (v = 0 at the top).
    const bool flip = pixels && (format == 2 || format == 3 || format == 7);
    // Declared outside the branch because glTexImage2D reads from it further down; it stays empty
    // when nothing is flipped.
    std::vector<uint8_t> rows;
    if (flip) {
        const size_t row = static_cast<size_t>(width) * static_cast<size_t>(f.bytes);
        rows.resize(row * static_cast<size_t>(height));
        const auto* source = static_cast<const uint8_t*>(pixels);
        // With a height of 4, uploaded row 0 comes from source row 3 and uploaded row 3 from
        // source row 0.
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y) * row, source + static_cast<size_t>(height - 1 - y) * row, row);
    }
    // Errors left by earlier calls are dropped, so that the glGetError below speaks only for this
    // upload.
    ClearGlErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, flip ? rows.data() : nullptr);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    bool ok = glGetError() == GL_NO_ERROR;
    // A render target gets a framebuffer of its own and a combined depth and stencil buffer of the
    // same size. An incomplete framebuffer makes the whole creation fail.
    if (ok && usage == 1) {
        texture->renderTarget = true;
        glGenFramebuffers(1, &texture->framebuffer);
        glGenRenderbuffers(1, &texture->depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, texture->depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, texture->depthStencil);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        ApplyTarget(); // back to the current target
    }
    // Creation borrowed unit 0; without this, m_bound[0] would name one texture while OpenGL
    // sampled another.
    glBindTexture(GL_TEXTURE_2D, m_bound[0] ? m_bound[0]->id : 0);
    if (!ok) {
        // The half-made texture goes the normal way out, which deletes the framebuffer and the
        // renderbuffer only if they were generated.
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

// Takes ownership back and frees the texture. Every reference the renderer holds here is cleared
// before the delete, so no later bind or batch can reach the freed object; null is ignored.
void RendererGL::ReleaseTexture(TextureHandle texture) {
    if (!texture) return;
    Flush2D();
    for (GpuTexture*& bound : m_bound)
        if (bound == texture) bound = nullptr;
    if (m_batchTexture == texture) m_batchTexture = nullptr;
    // The current target must be left before its framebuffer is deleted; a default RenderTargetRef
    // is applied in its place.
    if (m_target.kind == RenderTargetTexture && m_target.handle == texture) {
        m_target = RenderTargetRef{};
        ApplyTarget();
    }
    // Without a context there are no OpenGL names to delete, but the object itself is still freed.
    if (m_context) {
        glDeleteTextures(1, &texture->id);
        if (texture->framebuffer) glDeleteFramebuffers(1, &texture->framebuffer);
        if (texture->depthStencil) glDeleteRenderbuffers(1, &texture->depthStencil);
    }
    delete texture;
}

// A null texture unbinds the stage. Texturing is enabled only if there is a texture and
// SetTextureStage has not marked the stage disabled; that method makes the same test, so either
// call may come first.
void RendererGL::SetTexture(int stage, TextureHandle texture) {
    if (Recording([=](RendererGL& gl) { gl.SetTexture(stage, texture); })) return;
    if (stage < 0 || stage >= kStages) return;
    m_bound[stage] = texture;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
    (texture && !m_stageDisabled[stage]) ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    // The texture may carry the sampler settings of another stage, so they are compared again on
    // every bind.
    ApplySampler(stage);
    // ApplySampler returns without touching the active unit when the stage is empty, so the reset
    // is needed here as well.
    glActiveTexture(GL_TEXTURE0);
}

// The values are kept even while the stage has no texture and reach the next one bound. Only u and
// v are written to OpenGL, since the textures are two-dimensional.
void RendererGL::SetTextureAddress(int stage, int u, int v, int w) {
    if (Recording([=](RendererGL& gl) { gl.SetTextureAddress(stage, u, v, w); })) return;
    if (stage < 0 || stage >= kStages) return;
    Sampler& s = m_samplers[stage];
    s.address[0] = u, s.address[1] = v, s.address[2] = w;
    ApplySampler(stage);
}

void RendererGL::SetTextureFilter(int stage, int minFilter, int magFilter, int mipFilter) {
    if (Recording([=](RendererGL& gl) { gl.SetTextureFilter(stage, minFilter, magFilter, mipFilter); })) return;
    if (stage < 0 || stage >= kStages) return;
    Sampler& s = m_samplers[stage];
    s.minFilter = minFilter, s.magFilter = magFilter, s.mipFilter = mipFilter;
    ApplySampler(stage);
}

void RendererGL::SetMaxAnisotropy(int stage, int value) {
    if (Recording([=](RendererGL& gl) { gl.SetMaxAnisotropy(stage, value); })) return;
    if (stage < 0 || stage >= kStages) return;
    // The inner max keeps the upper bound at 1 or more, because std::clamp needs its bounds in
    // order. With a limit of 8, a request for 16 becomes 8 and 0 becomes 1.
    m_samplers[stage].anisotropy = std::clamp(value, 1, std::max(1, m_caps.maxAnisotropy));
    ApplySampler(stage);
}

// Sampler state belongs to a stage here but to the texture object in OpenGL 2.1: it is written into the
// bound texture whenever they differ.
void RendererGL::ApplySampler(int stage) {
    GpuTexture* t = m_bound[stage];
    if (!t) return;
    const Sampler& s = m_samplers[stage];
    // glTexParameter works on the texture bound to the active unit, so the stage's unit must be
    // selected before any write.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    const GLenum coords[2] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 2; ++i)
        if (t->appliedAddress[i] != s.address[i]) {
            glTexParameteri(GL_TEXTURE_2D, coords[i], GlAddress(s.address[i]));
            t->appliedAddress[i] = s.address[i];
        }
    // OpenGL holds the minifying and the mipmap filter in one parameter, so a change of either
    // rewrites both.
    if (t->appliedMin != s.minFilter || t->appliedMip != s.mipFilter) {
        const bool linear = s.minFilter >= 2;
        GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        // The mipmap filter counts only for a texture that has mipmaps: minFilter 2 with mipFilter
        // 1 gives GL_LINEAR_MIPMAP_NEAREST there, but plain GL_LINEAR on a texture without them.
        if (t->mipmaps && s.mipFilter == 1) filter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (t->mipmaps && s.mipFilter >= 2) filter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        t->appliedMin = s.minFilter;
        t->appliedMip = s.mipFilter;
    }
    if (t->appliedMag != s.magFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, s.magFilter >= 2 ? GL_LINEAR : GL_NEAREST);
        t->appliedMag = s.magFilter;
    }
    // The anisotropy parameter comes from an extension, so it is not sent when the limit shows
    // nothing above 1.
    if (t->appliedAnisotropy != s.anisotropy && m_caps.maxAnisotropy > 1) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(s.anisotropy));
        t->appliedAnisotropy = s.anisotropy;
    }
    glActiveTexture(GL_TEXTURE0);
}

// Sets up the fixed-function combiners of one stage, colour and alpha separately. The recorded
// lambda captures b by value, so the caller's structure need not outlive the call.
void RendererGL::SetTextureStage(int stage, const TextureStageBlend& b) {
    if (Recording([=](RendererGL& gl) { gl.SetTextureStage(stage, b); })) return;
    if (stage < 0 || stage >= kStages) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    m_stageDisabled[stage] = b.colorOp == 1;
    (m_bound[stage] && !m_stageDisabled[stage]) ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    StageArgs& args = m_stageArgs[stage];
    // An argument of -1 keeps what an earlier call set for this stage, which is why the arguments
    // live in m_stageArgs and not only in b.
    if (b.colorArg1 != -1) args.color[0] = b.colorArg1;
    if (b.colorArg2 != -1) args.color[1] = b.colorArg2;
    if (b.alphaArg1 != -1) args.alpha[0] = b.alphaArg1;
    if (b.alphaArg2 != -1) args.alpha[1] = b.alphaArg2;
    // One combiner (colour or alpha): its mode, the three sources with their operands, and the scale.
    auto setup = [stage, modulateAdd = m_modulateAdd](int op, const int arg[2], bool alpha) {
        const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
        const GLint source[3] = {alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB,
                                 alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB};
        const GLint operand[3] = {alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB,
                                  alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB};
        const GLint plain = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
        const GLint inverse = alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
        // The defaults multiply the two arguments; a case changes only what differs. The third
        // source matters only to the three-argument modes.
        GLint mode = GL_MODULATE, third = GL_PREVIOUS;
        GLint operands[3] = {plain, plain, GL_SRC_ALPHA};
        float scale = 1;
        int first = arg[0], second = arg[1];
        switch (op) {
        case 2:
            mode = GL_REPLACE;
            break;
        case 3:
            // GL_REPLACE reads source 0 alone, so the second argument is moved there.
            mode = GL_REPLACE, first = arg[1];
            break;
        case 5:
            // The product is scaled after the multiplication and then clamped to 1: 0.5 * 0.6 * 2
            // gives 0.6.
            scale = 2;
            break;
        case 6:
            scale = 4;
            break;
        case 7:
            mode = GL_ADD;
            break;
        case 11: // AddSmooth, arg1 + arg2 - arg1 * arg2 = arg2 * (1 - arg1) + arg1
            if (!modulateAdd) {
                mode = GL_ADD; // the nearest the plain combiners come
                break;
            }
            // This mode computes source0 * source2 + source1, hence the swapped arguments and the
            // inverted third operand. With both arguments 0.5 it gives 0.5 * 0.5 + 0.5 = 0.75,
            // where the plain GL_ADD gives 1.
            mode = GL_MODULATE_ADD_ATI, first = arg[1], second = arg[0], third = GlStageSource(arg[0], stage);
            operands[2] = inverse;
            break;
        case 18: // ModulateAlpha_AddColor, arg1.rgb + arg1.a * arg2.rgb = arg2 * arg1.a + arg1
            if (!modulateAdd || alpha) {
                mode = GL_ADD;
                break;
            }
            mode = GL_MODULATE_ADD_ATI, first = arg[1], second = arg[0], third = GlStageSource(arg[0], stage);
            // The third operand is the first argument's alpha: rgb 0.2 with alpha 0.5 and a second
            // argument of 0.6 give 0.6 * 0.5 + 0.2 = 0.5.
            operands[2] = GL_SRC_ALPHA;
            break;
        case 8:
            mode = GL_ADD_SIGNED;
            break;
        case 10:
            mode = GL_SUBTRACT;
            break;
        case 12:
            // Interpolation gives arg1 * a + arg2 * (1 - a), with a the alpha of the third source.
            // For a = 0.25, 0.8 and 0.4 blend to 0.5. The next three cases differ only in where
            // that alpha comes from.
            mode = GL_INTERPOLATE, third = GL_PRIMARY_COLOR;
            break;
        case 13:
            mode = GL_INTERPOLATE, third = GL_TEXTURE;
            break;
        case 14:
            mode = GL_INTERPOLATE, third = GL_CONSTANT;
            break;
        case 16:
            mode = GL_INTERPOLATE, third = stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
            break;
        case 24:
            // The dot product exists only as a colour mode, and GL_DOT3_RGBA writes its result to
            // alpha too, so the alpha combiner just needs a valid mode.
            mode = alpha ? GL_MODULATE : GL_DOT3_RGBA;
            break;
        case 1:
            mode = GL_REPLACE, first = 1;
            break; // a disabled stage passes the current value on
        default:
            break;
        }
        glTexEnvi(GL_TEXTURE_ENV, combine, mode);
        glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(source[0]), GlStageSource(first, stage));
        glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(source[1]), GlStageSource(second, stage));
        // The third source is already an OpenGL name, while the first two are still argument
        // numbers for GlStageSource to translate.
        glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(source[2]), third);
        for (int k = 0; k < 3; ++k)
            glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(operand[k]), operands[k]);
        // Written even when it is 1, or the scale of an earlier operation would stay on the unit.
        glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
    };
    setup(b.colorOp, args.color, false);
    setup(b.alphaOp, args.alpha, true);
    // The factor is an ARGB word carried in a real.
    const float clamped = std::isfinite(b.factor) ? std::clamp(b.factor, 0.0f, 4294967295.0f) : 0.0f;
    const auto word = static_cast<uint32_t>(static_cast<int64_t>(clamped));
    // The word has alpha in its top byte and OpenGL wants red first: 0xFF800000 becomes about
    // {0.5, 0, 0, 1}.
    const GLfloat factor[4] = {((word >> 16) & 0xFF) / 255.0f, ((word >> 8) & 0xFF) / 255.0f, (word & 0xFF) / 255.0f,
                               ((word >> 24) & 0xFF) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace th
