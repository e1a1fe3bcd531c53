// The OpenGL back end's whole-frame work: copies of the back buffer into textures (resolving a
// multisampled one first) and brightness, as a gamma ramp of the display or as a last full-screen pass
// where the display has none.
#include <cstring>

#include "render/RendererCommon.h"
#include "render/gl/RendererGL.h"

namespace th {

namespace {

constexpr const char* kBrightnessVertex = "#version 120\n"
                                          "varying vec2 uv;\n"
                                          "void main() {\n"
                                          "    uv = gl_Vertex.xy * 0.5 + 0.5;\n"
                                          "    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);\n"
                                          "}\n";
// The same curve as the gamma ramp: each channel raised to 1 / brightness.
constexpr const char* kBrightnessFragment = "#version 120\n"
                                            "uniform sampler2D frame;\n"
                                            "uniform float exponent;\n"
                                            "varying vec2 uv;\n"
                                            "void main() {\n"
                                            "    vec3 c = texture2D(frame, uv).rgb;\n"
                                            "    gl_FragColor = vec4(pow(c, vec3(exponent)), 1.0);\n"
                                            "}\n";

GLuint LinkBrightnessProgram() {
    const GLuint vs = CompileGlShader(GL_VERTEX_SHADER, kBrightnessVertex, "brightness pass");
    const GLuint fs = CompileGlShader(GL_FRAGMENT_SHADER, kBrightnessFragment, "brightness pass");
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// A colour texture of w x h without mipmaps, for copies of the frame; the unit's binding is kept.
void SizeFrameTexture(GLuint texture, int w, int h) {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

} // namespace

void RendererGL::ApplyBrightness() {
    uint16_t ramp[256];
    BuildGammaRamp(m_settings.brightness, ramp);
    m_brightnessExponent = 1.0f / m_settings.brightness;
    // The display's own ramp when it takes one; otherwise the frame is brightened by a pass of its own, so
    // that the option works on every display.
    const bool rampTaken = m_window && SDL_SetWindowGammaRamp(m_window, ramp, ramp, ramp) == 0;
    m_brightnessPass = !rampTaken && m_settings.brightness != 1.0f && m_shaders;
}

void RendererGL::DrawBrightnessPass() {
    if (!m_context || !m_shaders) return;
    Flush2D();
    if (!m_brightnessProgram) {
        m_brightnessProgram = LinkBrightnessProgram();
        if (!m_brightnessProgram) {
            m_brightnessPass = false; // reported by the compiler; not tried every frame
            return;
        }
        // The frame is always on unit 0; the exponent is set when it changes, so no name is looked up again.
        m_brightnessExponentAt = glGetUniformLocation(m_brightnessProgram, "exponent");
        m_brightnessExponentSet = -1;
        glUseProgram(m_brightnessProgram);
        glUniform1i(glGetUniformLocation(m_brightnessProgram, "frame"), 0);
        glUseProgram(m_currentProgram);
    }
    GLint activeTexture = GL_TEXTURE0, framebuffer = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_SCISSOR_TEST);
    const GLuint frame = ResolveBackBuffer();
    // Drawn into the window's own framebuffer, which holds the frame (resolved by PresentMultisample).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame);
    glViewport(0, 0, m_drawableWidth, m_drawableHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glUseProgram(m_brightnessProgram);
    if (m_brightnessExponentSet != m_brightnessExponent) {
        glUniform1f(m_brightnessExponentAt, m_brightnessExponent);
        m_brightnessExponentSet = m_brightnessExponent;
    }
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 1);
    glVertex2f(1, 1);
    glEnd();
    glUseProgram(m_currentProgram);
    glBindTexture(GL_TEXTURE_2D, m_bound[0] ? m_bound[0]->id : 0);
    glPopAttrib();
    glActiveTexture(static_cast<GLenum>(activeTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void RendererGL::CopyRenderTarget(TextureHandle texture, const PixelRect* source, const PixelRect* dest) {
    if (!texture || !m_context) return;
    Flush2D();
    // Rectangles are top-down pixels of the current target and of the texture; the blit turns them into
    // the framebuffers' own rows.
    int sx, sy, sw, sh;
    const PixelRect s = source ? *source : PixelRect{0, 0, m_targetWidth, m_targetHeight};
    ToFramebuffer(s.left, s.top, s.right, s.bottom, sx, sy, sw, sh);
    const PixelRect d = dest ? *dest : PixelRect{0, 0, texture->width, texture->height};
    if (!m_copyFramebuffer) glGenFramebuffers(1, &m_copyFramebuffer);
    GLint current = 0, sampleBuffers = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(current));
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (sampleBuffers > 0 && !m_targetFlipped) {
        // A multisampled back buffer is blitted only at its own size and orientation: resolve it into a
        // single-sampled copy first, and stretch and flip from there.
        ResolveBackBuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFramebuffer);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->id, 0);
    // A texture's rows are top-down (v = 0 at the top); the back buffer's are bottom-up.
    const bool flipRows = !m_targetFlipped;
    glBlitFramebuffer(sx, sy, sx + sw, sy + sh, d.left, flipRows ? d.bottom : d.top, d.right, flipRows ? d.top : d.bottom,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(current));
}

GLuint RendererGL::ResolveBackBuffer() {
    if (!m_resolveFramebuffer) {
        glGenFramebuffers(1, &m_resolveFramebuffer);
        glGenTextures(1, &m_resolveColor);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_multisampleFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFramebuffer);
    if (m_drawableWidth != m_resolveWidth || m_drawableHeight != m_resolveHeight) {
        SizeFrameTexture(m_resolveColor, m_drawableWidth, m_drawableHeight);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_resolveColor, 0);
        m_resolveWidth = m_drawableWidth;
        m_resolveHeight = m_drawableHeight;
    }
    glBlitFramebuffer(0, 0, m_drawableWidth, m_drawableHeight, 0, 0, m_drawableWidth, m_drawableHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    return m_resolveColor;
}

void RendererGL::ApplyMultisample() {
    ReleaseMultisample();
    const int wanted = m_settings.antialiasing;
    // Multisampling only in full screen, as the settings screen promises.
    if (!m_settings.fullscreen || wanted == 0) return;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    bool made = (wanted == 2 || wanted == 4 || wanted == 8) && wanted <= most && m_drawableWidth > 0 && m_drawableHeight > 0;
    if (made) {
        glGenFramebuffers(1, &m_multisampleFramebuffer);
        glGenRenderbuffers(2, m_multisampleBuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_multisampleBuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, m_drawableWidth, m_drawableHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, m_multisampleBuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH24_STENCIL8, m_drawableWidth, m_drawableHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_multisampleBuffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_multisampleBuffers[1]);
        made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!made) {
        ReleaseMultisample();
        m_settings.antialiasing = 0; // the device has no such count: the settings say what is drawn
        return;
    }
    m_multisampleSamples = wanted;
}

void RendererGL::ReleaseMultisample() {
    if (m_multisampleFramebuffer) glDeleteFramebuffers(1, &m_multisampleFramebuffer);
    if (m_multisampleBuffers[0]) glDeleteRenderbuffers(2, m_multisampleBuffers);
    m_multisampleFramebuffer = 0;
    m_multisampleBuffers[0] = m_multisampleBuffers[1] = 0;
    m_multisampleSamples = 0;
}

void RendererGL::PresentMultisample() {
    if (!m_multisampleFramebuffer || !m_context) return;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_multisampleFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_drawableWidth, m_drawableHeight, 0, 0, m_drawableWidth, m_drawableHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

void RendererGL::ReleasePostObjects() {
    ReleaseMultisample();
    if (m_resolveFramebuffer) glDeleteFramebuffers(1, &m_resolveFramebuffer);
    if (m_resolveColor) glDeleteTextures(1, &m_resolveColor);
    if (m_brightnessProgram) glDeleteProgram(m_brightnessProgram);
    m_resolveFramebuffer = m_resolveColor = m_brightnessProgram = 0;
    m_resolveWidth = m_resolveHeight = 0;
}

} // namespace th
