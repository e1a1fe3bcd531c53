// The OpenGL back end's buffers and draws: vertex and index buffers, vertex declarations, the arrays a draw
// binds and triangle draws (textures: RendererGL_resources.cpp; shaders: RendererGL_shaders.cpp).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/IEngine.h"
#include "render/gl/GlMapping.h"
#include "render/gl/RendererGL.h"

namespace th {

namespace {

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
