// The OpenGL back end's resources and draws: textures and their sampling, texture stages, render-target
// copies, vertex and index buffers, vertex declarations and triangle draws (shaders: RendererGL_shaders.cpp).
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

struct PixelFormat {
    GLint internal;
    GLenum format, type;
    int bytes;
};

bool FormatOf(int kind, PixelFormat& f) {
    switch (kind) {
    case 2:
        f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3};
        return true;
    case 3:
        f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case 4:
        f = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
        return true;
    case 5:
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

// Whether a range lies inside a buffer of `size` bytes.
bool InRange(int offset, int count, size_t size) {
    return offset >= 0 && count >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(count) <= size;
}

// Element usages of a vertex declaration.
enum Usage {
    UsagePosition = 0,
    UsageBlendWeight = 1,
    UsageBlendIndices = 2,
    UsageNormal = 3,
    UsageTexCoord = 5,
    UsageTangent = 6,
    UsageBinormal = 7,
    UsagePositionT = 9,
    UsageColor = 10
};
// Data types of an element: components and OpenGL type.
void TypeOf(int type, GLint& components, GLenum& glType, bool& normalized) {
    normalized = false;
    switch (type) {
    case 0:
        components = 1, glType = GL_FLOAT;
        return;
    case 1:
        components = 2, glType = GL_FLOAT;
        return;
    case 2:
        components = 3, glType = GL_FLOAT;
        return;
    case 3:
        components = 4, glType = GL_FLOAT;
        return;
    case 4:
        components = GL_BGRA, glType = GL_UNSIGNED_BYTE, normalized = true;
        return; // a packed ARGB colour
    case 5:
        components = 4, glType = GL_UNSIGNED_BYTE;
        return;
    case 6:
        components = 2, glType = GL_SHORT;
        return;
    case 7:
        components = 4, glType = GL_SHORT;
        return;
    case 8:
        components = 4, glType = GL_UNSIGNED_BYTE, normalized = true;
        return;
    default:
        components = 4, glType = GL_FLOAT;
        return;
    }
}

} // namespace

// --- Textures ---------------------------------------------------------------------------------------------

TextureHandle RendererGL::CreateTexture(int width, int height, bool mipmaps, int format, int usage, const void* pixels) {
    PixelFormat f;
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Files keep their rows bottom-up; the texture gets them top row first (v = 0 at the top).
    const bool flip = pixels && (format == 2 || format == 3 || format == 7);
    std::vector<uint8_t> rows;
    if (flip) {
        const size_t row = static_cast<size_t>(width) * static_cast<size_t>(f.bytes);
        rows.resize(row * static_cast<size_t>(height));
        const auto* source = static_cast<const uint8_t*>(pixels);
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + static_cast<size_t>(y) * row, source + static_cast<size_t>(height - 1 - y) * row, row);
    }
    ClearGlErrors();
    glTexImage2D(GL_TEXTURE_2D, 0, f.internal, width, height, 0, f.format, f.type, flip ? rows.data() : nullptr);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    bool ok = glGetError() == GL_NO_ERROR;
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
    glBindTexture(GL_TEXTURE_2D, m_bound[0] ? m_bound[0]->id : 0);
    if (!ok) {
        ReleaseTexture(texture);
        return nullptr;
    }
    return texture;
}

void RendererGL::ReleaseTexture(TextureHandle texture) {
    if (!texture) return;
    Flush2D();
    for (GpuTexture*& bound : m_bound)
        if (bound == texture) bound = nullptr;
    if (m_batchTexture == texture) m_batchTexture = nullptr;
    if (m_target.kind == RenderTargetTexture && m_target.handle == texture) {
        m_target = RenderTargetRef{};
        ApplyTarget();
    }
    if (m_context) {
        glDeleteTextures(1, &texture->id);
        if (texture->framebuffer) glDeleteFramebuffers(1, &texture->framebuffer);
        if (texture->depthStencil) glDeleteRenderbuffers(1, &texture->depthStencil);
    }
    delete texture;
}

void RendererGL::SetTexture(int stage, TextureHandle texture) {
    if (Recording([=](RendererGL& gl) { gl.SetTexture(stage, texture); })) return;
    if (stage < 0 || stage >= kStages) return;
    m_bound[stage] = texture;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id : 0);
    (texture && !m_stageDisabled[stage]) ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    ApplySampler(stage);
    glActiveTexture(GL_TEXTURE0);
}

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
    m_samplers[stage].anisotropy = std::clamp(value, 1, std::max(1, m_caps.maxAnisotropy));
    ApplySampler(stage);
}

// Sampler state belongs to a stage here but to the texture object in OpenGL 2.1: it is written into the
// bound texture whenever they differ.
void RendererGL::ApplySampler(int stage) {
    GpuTexture* t = m_bound[stage];
    if (!t) return;
    const Sampler& s = m_samplers[stage];
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    const GLenum coords[2] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 2; ++i)
        if (t->appliedAddress[i] != s.address[i]) {
            glTexParameteri(GL_TEXTURE_2D, coords[i], GlAddress(s.address[i]));
            t->appliedAddress[i] = s.address[i];
        }
    if (t->appliedMin != s.minFilter || t->appliedMip != s.mipFilter) {
        const bool linear = s.minFilter >= 2;
        GLint filter = linear ? GL_LINEAR : GL_NEAREST;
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
    if (t->appliedAnisotropy != s.anisotropy && m_caps.maxAnisotropy > 1) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(s.anisotropy));
        t->appliedAnisotropy = s.anisotropy;
    }
    glActiveTexture(GL_TEXTURE0);
}

void RendererGL::SetTextureStage(int stage, const TextureStageBlend& b) {
    if (Recording([=](RendererGL& gl) { gl.SetTextureStage(stage, b); })) return;
    if (stage < 0 || stage >= kStages) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    m_stageDisabled[stage] = b.colorOp == 1;
    (m_bound[stage] && !m_stageDisabled[stage]) ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    StageArgs& args = m_stageArgs[stage];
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
        GLint mode = GL_MODULATE, third = GL_PREVIOUS;
        GLint operands[3] = {plain, plain, GL_SRC_ALPHA};
        float scale = 1;
        int first = arg[0], second = arg[1];
        switch (op) {
        case 2:
            mode = GL_REPLACE;
            break;
        case 3:
            mode = GL_REPLACE, first = arg[1];
            break;
        case 5:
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
            mode = GL_MODULATE_ADD_ATI, first = arg[1], second = arg[0], third = GlStageSource(arg[0], stage);
            operands[2] = inverse;
            break;
        case 18: // ModulateAlpha_AddColor, arg1.rgb + arg1.a * arg2.rgb = arg2 * arg1.a + arg1
            if (!modulateAdd || alpha) {
                mode = GL_ADD;
                break;
            }
            mode = GL_MODULATE_ADD_ATI, first = arg[1], second = arg[0], third = GlStageSource(arg[0], stage);
            operands[2] = GL_SRC_ALPHA;
            break;
        case 8:
            mode = GL_ADD_SIGNED;
            break;
        case 10:
            mode = GL_SUBTRACT;
            break;
        case 12:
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
        glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(source[2]), third);
        for (int k = 0; k < 3; ++k)
            glTexEnvi(GL_TEXTURE_ENV, static_cast<GLenum>(operand[k]), operands[k]);
        glTexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
    };
    setup(b.colorOp, args.color, false);
    setup(b.alphaOp, args.alpha, true);
    // The factor is an ARGB word carried in a real.
    const float clamped = std::isfinite(b.factor) ? std::clamp(b.factor, 0.0f, 4294967295.0f) : 0.0f;
    const auto word = static_cast<uint32_t>(static_cast<int64_t>(clamped));
    const GLfloat factor[4] = {((word >> 16) & 0xFF) / 255.0f, ((word >> 8) & 0xFF) / 255.0f, (word & 0xFF) / 255.0f,
                               ((word >> 24) & 0xFF) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    glActiveTexture(GL_TEXTURE0);
}

// --- Buffers and declarations -------------------------------------------------------------------------------

template <class Buffer>
static Buffer* MakeBuffer(GLenum target, int size, const void* data, int usage) {
    auto* buffer = new Buffer;
    buffer->dynamic = (usage & kBufferDynamic) != 0;
    buffer->shadow.assign(static_cast<size_t>(size), 0);
    if (data) std::memcpy(buffer->shadow.data(), data, static_cast<size_t>(size));
    glGenBuffers(1, &buffer->id);
    glBindBuffer(target, buffer->id);
    glBufferData(target, size, buffer->shadow.data(), buffer->dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

VertexBufferHandle RendererGL::CreateVertexBuffer(int size, const void* data, int usage) {
    if (size <= 0 || !m_context) return nullptr;
    Flush2D();
    return MakeBuffer<GpuVertexBuffer>(GL_ARRAY_BUFFER, size, data, usage);
}

IndexBufferHandle RendererGL::CreateIndexBuffer(int size, const void* data, int usage) {
    if (size <= 0 || !m_context) return nullptr;
    Flush2D();
    return MakeBuffer<GpuIndexBuffer>(GL_ELEMENT_ARRAY_BUFFER, size, data, usage);
}

void RendererGL::ReleaseVertexBuffer(VertexBufferHandle buffer) {
    if (!buffer) return;
    if (m_vertexBuffer == buffer) m_vertexBuffer = nullptr;
    if (m_arraysBuffer == buffer) ForgetArrays(); // a new buffer may get the same address
    if (m_context) glDeleteBuffers(1, &buffer->id);
    delete buffer;
}

void RendererGL::ReleaseIndexBuffer(IndexBufferHandle buffer) {
    if (!buffer) return;
    if (m_indexBuffer == buffer) m_indexBuffer = nullptr;
    if (m_context) glDeleteBuffers(1, &buffer->id);
    delete buffer;
}

// A dynamic buffer locked with discard is being rewritten while earlier draws of the frame may still read
// it: it gets new storage holding its whole copy (the old storage lives on until those draws are done)
// instead of a write into storage in use, which would make the driver finish them first. Other uploads
// write the changed range.
template <class Buffer>
static void Upload(GLenum target, Buffer& buffer, int offset, int size, bool discard) {
    glBindBuffer(target, buffer.id);
    // A discarding lock orphans the old storage (so the draw that still reads it does not stall) and sends
    // the buffer's copy up to the end of the locked range, not its whole capacity: a particle buffer locks
    // its live quads from the start, and a lock further in keeps what comes before it.
    if (buffer.dynamic && discard) {
        glBufferData(target, static_cast<GLsizeiptr>(buffer.shadow.size()), nullptr, GL_STREAM_DRAW);
        glBufferSubData(target, 0, offset + size, buffer.shadow.data());
    } else {
        glBufferSubData(target, offset, size, buffer.shadow.data() + offset);
    }
    glBindBuffer(target, 0);
}

void RendererGL::UpdateVertexBuffer(VertexBufferHandle buffer, int offset, int size, const void* data) {
    if (!buffer || !data || !InRange(offset, size, buffer->shadow.size())) return;
    std::memcpy(buffer->shadow.data() + offset, data, static_cast<size_t>(size));
    Upload(GL_ARRAY_BUFFER, *buffer, offset, size, false);
}

void RendererGL::UpdateIndexBuffer(IndexBufferHandle buffer, int offset, int size, const void* data) {
    if (!buffer || !data || !InRange(offset, size, buffer->shadow.size())) return;
    std::memcpy(buffer->shadow.data() + offset, data, static_cast<size_t>(size));
    Upload(GL_ELEMENT_ARRAY_BUFFER, *buffer, offset, size, false);
}

// A lock hands out the buffer's own copy; the unlock uploads the locked range. Size 0 locks to the end.
template <class Buffer>
static void* LockShadow(Buffer* buffer, int offset, int size, int flags) {
    if (!buffer) return nullptr;
    if (size == 0) size = static_cast<int>(buffer->shadow.size()) - offset;
    if (!InRange(offset, size, buffer->shadow.size())) return nullptr;
    buffer->lockOffset = offset;
    buffer->lockSize = size;
    buffer->lockDiscards = (flags & kLockDiscard) != 0;
    return buffer->shadow.data() + offset;
}

void* RendererGL::LockVertexBuffer(VertexBufferHandle buffer, int offset, int size, int flags) {
    return LockShadow(buffer, offset, size, flags);
}

void RendererGL::UnlockVertexBuffer(VertexBufferHandle buffer) {
    if (buffer && buffer->lockSize > 0)
        Upload(GL_ARRAY_BUFFER, *buffer, buffer->lockOffset, buffer->lockSize, buffer->lockDiscards);
    if (buffer) buffer->lockSize = 0;
}

void* RendererGL::LockIndexBuffer(IndexBufferHandle buffer, int offset, int size, int flags) {
    return LockShadow(buffer, offset, size, flags);
}

void RendererGL::UnlockIndexBuffer(IndexBufferHandle buffer) {
    if (buffer && buffer->lockSize > 0)
        Upload(GL_ELEMENT_ARRAY_BUFFER, *buffer, buffer->lockOffset, buffer->lockSize, buffer->lockDiscards);
    if (buffer) buffer->lockSize = 0;
}

VertexDeclHandle RendererGL::CreateVertexDeclaration(const VertexElement* elements, int count) {
    if (!elements || count <= 0) return nullptr;
    auto* decl = new GpuVertexDecl;
    decl->elements.assign(elements, elements + count);
    for (const VertexElement& e : decl->elements)
        if (e.usage == UsagePositionT) decl->pretransformed = true;
    return decl;
}

void RendererGL::ReleaseVertexDeclaration(VertexDeclHandle declaration) {
    if (m_decl == declaration) m_decl = nullptr;
    if (m_arraysDecl == declaration) ForgetArrays();
    delete declaration;
}

void RendererGL::SetVertexDeclaration(VertexDeclHandle declaration) {
    if (Recording([=](RendererGL& gl) { gl.SetVertexDeclaration(declaration); })) return;
    m_decl = declaration;
}

void RendererGL::SetVertexBuffer(VertexBufferHandle buffer, int stride) {
    if (Recording([=](RendererGL& gl) { gl.SetVertexBuffer(buffer, stride); })) return;
    m_vertexBuffer = buffer;
    m_stride = stride;
}

void RendererGL::SetIndexBuffer(IndexBufferHandle buffer) {
    if (Recording([=](RendererGL& gl) { gl.SetIndexBuffer(buffer); })) return;
    m_indexBuffer = buffer;
}

// Points the fixed-function arrays (and the two generic ones of skinning) at the bound vertex buffer as
// the declaration describes it.
bool RendererGL::PrepareDraw() {
    if (!m_decl || !m_vertexBuffer || !m_context) return false;
    Flush2D();
    // The arrays still point into the buffer drawn last with the same layout: nothing to set again.
    if (m_arraysBuffer == m_vertexBuffer && m_arraysDecl == m_decl && m_arraysStride == m_stride) {
        if (!(m_enabledArrays & kArrayColor)) glColor4f(1, 1, 1, 1);
        UseProgram();
        return true;
    }
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer->id);
    unsigned wanted = 0;
    bool hasColor = false;
    for (const VertexElement& e : m_decl->elements) {
        GLint components;
        GLenum type;
        bool normalized;
        TypeOf(e.type, components, type, normalized);
        const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(e.offset));
        switch (e.usage) {
        case UsagePosition:
        case UsagePositionT:
            glVertexPointer(m_decl->pretransformed ? 3 : std::max(2, components), type, m_stride, at);
            wanted |= kArrayVertex;
            break;
        case UsageNormal:
            glNormalPointer(type, m_stride, at);
            wanted |= kArrayNormal;
            break;
        case UsageColor:
            if (e.usageIndex != 0) break;
            glColorPointer(components, type, m_stride, at);
            wanted |= kArrayColor;
            hasColor = true;
            break;
        case UsageTexCoord:
        case UsageTangent:
        case UsageBinormal:
            if (e.usageIndex < 0 || e.usageIndex >= kStages) break;
            glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(e.usageIndex));
            glTexCoordPointer(components == GL_BGRA ? 4 : components, type, m_stride, at);
            wanted |= kArrayTexCoord << e.usageIndex;
            break;
        case UsageBlendWeight:
        case UsageBlendIndices: {
            const GLuint index = e.usage == UsageBlendWeight ? kBlendWeightAttribute : kBlendIndicesAttribute;
            glVertexAttribPointer(index, components == GL_BGRA ? 4 : components, type, normalized, m_stride, at);
            wanted |= e.usage == UsageBlendWeight ? kArrayWeight : kArrayIndices;
            break;
        }
        default:
            break;
        }
    }
    glClientActiveTexture(GL_TEXTURE0);
    EnableArrays(wanted);
    m_arraysBuffer = m_vertexBuffer, m_arraysDecl = m_decl, m_arraysStride = m_stride;
    if (!hasColor) glColor4f(1, 1, 1, 1);
    UseProgram();
    return true;
}

void RendererGL::EnableArrays(unsigned wanted) {
    const unsigned change = wanted ^ m_enabledArrays;
    if (!change) return;
    auto toggle = [&](unsigned bit, GLenum array) {
        if (!(change & bit)) return;
        (wanted & bit) ? glEnableClientState(array) : glDisableClientState(array);
    };
    toggle(kArrayVertex, GL_VERTEX_ARRAY);
    toggle(kArrayNormal, GL_NORMAL_ARRAY);
    toggle(kArrayColor, GL_COLOR_ARRAY);
    for (int unit = 0; unit < kStages; ++unit)
        if (change & (kArrayTexCoord << unit)) {
            glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            (wanted & (kArrayTexCoord << unit)) ? glEnableClientState(GL_TEXTURE_COORD_ARRAY)
                                                : glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    glClientActiveTexture(GL_TEXTURE0);
    if (change & kArrayWeight)
        (wanted & kArrayWeight) ? glEnableVertexAttribArray(kBlendWeightAttribute)
                                : glDisableVertexAttribArray(kBlendWeightAttribute);
    if (change & kArrayIndices)
        (wanted & kArrayIndices) ? glEnableVertexAttribArray(kBlendIndicesAttribute)
                                 : glDisableVertexAttribArray(kBlendIndicesAttribute);
    m_enabledArrays = wanted;
}

void RendererGL::DrawTriangles(int firstVertex, int triangleCount) {
    if (triangleCount <= 0 || !m_decl) return;
    Flush2D(); // before the screen space below, which a flush would otherwise nest in
    const bool screen = m_decl->pretransformed;
    if (screen) BeginScreenSpace();
    if (PrepareDraw()) glDrawArrays(GL_TRIANGLES, firstVertex, triangleCount * 3);
    if (screen) EndScreenSpace();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++m_drawCalls;
}

void RendererGL::DrawIndexedTriangles(int minVertexIndex, int vertexCount, int triangleCount) {
    if (triangleCount <= 0 || !m_indexBuffer || !m_decl) return;
    // Indices past the buffer would make the device read beyond it.
    if (static_cast<size_t>(triangleCount) * 6 > m_indexBuffer->shadow.size()) return;
    Flush2D();
    const bool screen = m_decl->pretransformed;
    if (screen) BeginScreenSpace();
    if (PrepareDraw()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer->id);
        glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(minVertexIndex),
                            static_cast<GLuint>(minVertexIndex + std::max(vertexCount, 1) - 1), triangleCount * 3,
                            GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (screen) EndScreenSpace();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ++m_drawCalls;
}

} // namespace th
