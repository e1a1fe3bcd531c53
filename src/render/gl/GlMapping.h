// The renderer's numeric codes (compare functions, blend factors, stencil and texture-stage operations,
// address modes) as OpenGL enums. Unknown codes map to a harmless default.
#pragma once

#include "render/gl/GlObjects.h"

namespace th {

// The generic vertex attributes that carry a skinned vertex's blend weights and bone indices, bound to those
// names in every shader program.
inline constexpr GLuint kBlendWeightAttribute = 6, kBlendIndicesAttribute = 7;

inline GLenum GlCompare(int code) {
    static constexpr GLenum kCompare[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return code >= 1 && code <= 8 ? kCompare[code] : GL_ALWAYS;
}

inline GLenum GlBlendFactor(int code) {
    static constexpr GLenum kFactor[] = {GL_ONE,
                                         GL_ZERO,
                                         GL_ONE,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_DST_COLOR,
                                         GL_ONE_MINUS_DST_COLOR};
    return code >= 1 && code <= 10 ? kFactor[code] : GL_ONE;
}

inline GLenum GlBlendOp(int code) {
    switch (code) {
    case 2:
        return GL_FUNC_SUBTRACT;
    case 3:
        return GL_FUNC_REVERSE_SUBTRACT;
    case 4:
        return GL_MIN;
    case 5:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

inline GLenum GlStencilOp(int code) {
    static constexpr GLenum kOp[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                     GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return code >= 1 && code <= 8 ? kOp[code] : GL_KEEP;
}

inline GLint GlAddress(int code) {
    switch (code) {
    case 2:
    case 5:
        return GL_MIRRORED_REPEAT;
    case 3:
        return GL_CLAMP_TO_EDGE;
    case 4:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// A texture-stage argument as a combiner source. The specular colour is no combiner source in OpenGL:
// it is read as the diffuse colour, and with specular on OpenGL adds it after the last stage (separate
// specular colour), which is where the data's effects want it.
inline GLint GlStageSource(int argument, int stage) {
    switch (argument) {
    case 0:
    case 4:
        return GL_PRIMARY_COLOR;
    case 1:
        return stage == 0 ? GL_PRIMARY_COLOR : GL_PREVIOUS;
    case 2:
        return GL_TEXTURE;
    case 3:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

} // namespace th
