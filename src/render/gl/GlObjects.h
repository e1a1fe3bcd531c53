// What the opaque handles of the OpenGL back end point at. Private to the back end.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "render/RenderTypes.h"

#include <string>

namespace th {

class RendererGL;

// Forgets errors left by earlier calls, so that the glGetError after a checked call reports that call.
inline void ClearGlErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Compiles one shader stage; 0 (with the file and the compiler's log reported) when the driver refuses it.
GLuint CompileGlShader(GLenum stage, const std::string& source, const char* fileName);

} // namespace th

struct th::GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0, format = 0;
    bool mipmaps = false;
    bool renderTarget = false;
    GLuint framebuffer = 0, depthStencil = 0; // render targets only
    // The sampler state last applied to this texture object (OpenGL keeps it per texture).
    int appliedAddress[3] = {-1, -1, -1};
    int appliedMin = -1, appliedMag = -1, appliedMip = -1, appliedAnisotropy = -1;
};

struct th::GpuVertexBuffer {
    GLuint id = 0;
    std::vector<uint8_t> shadow; // what was written, so a lock can hand out memory and upload on unlock
    int lockOffset = 0, lockSize = 0;
    bool lockDiscards = false; // the lock was taken with kLockDiscard
    bool dynamic = false;
};

struct th::GpuIndexBuffer {
    GLuint id = 0;
    std::vector<uint8_t> shadow;
    int lockOffset = 0, lockSize = 0;
    bool lockDiscards = false; // the lock was taken with kLockDiscard
    bool dynamic = false;
};

struct th::GpuVertexDecl {
    std::vector<th::VertexElement> elements;
    bool pretransformed = false; // a position with rhw: screen pixels
};

struct th::GpuVertexShader {
    GLuint id = 0;
};

struct th::GpuPixelShader {
    GLuint id = 0;
};

struct th::GpuStateBlock {
    std::vector<std::function<void(th::RendererGL&)>> commands;
};
