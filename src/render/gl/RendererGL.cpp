// The OpenGL back end: start-up, the device and its loss protocol, frames and targets (see RendererGL.h).
// Transforms, lights, render states and state blocks are in RendererGL_states.cpp, resources, draws and
// shaders in RendererGL_resources.cpp, screen text and primitives in RendererGL_2d.cpp.
#include "render/gl/RendererGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/IEngine.h"
#include "core/ISystem.h"
#include "core/math/MathLib.h"
#include "render/gl/GlMapping.h"

namespace th {

namespace {

// The window's own framebuffer is never multisampled: antialiasing draws into a framebuffer of the
// renderer's (see ApplyMultisample), which a device reset can remake with another sample count.
void SetAttributes() {
    // SDL reads these attributes when the window and the context are created, so they have to be
    // set before either exists; Init does it ahead of CreateDevice.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

} // namespace

// A case-sensitive substring match, because drivers add details after the name. The argument must
// not be null, so CreateDevice passes an empty string when the driver reports nothing.
bool IsSoftwareRasterizer(const char* device) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(device, name)) return true;
    return false;
}

namespace {

// Needs a current context. Only the leading "major.minor" is parsed and any vendor text after it
// is ignored: "1.10" fails, "1.20" and "4.60" pass, and a string that cannot be parsed counts as
// no shader support.
bool GlslAtLeast120() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (!version) return false;
    int major = 0, minor = 0;
    if (std::sscanf(version, "%d.%d", &major, &minor) < 2) return false;
    return major > 1 || (major == 1 && minor >= 20);
}

} // namespace

RendererGL::RendererGL() = default;
RendererGL::~RendererGL() = default;

// --- Start-up and the device ----------------------------------------------------------------------------

bool RendererGL::Init() {
    if (g_engine) g_engine->Print("Initializing OpenGL Renderer...\n");
    // Video may already have been started elsewhere, in which case it is left as it is.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return RendererFatal("Failed to create OpenGL");
    // Only the exact value "fixed" has an effect: it makes CreateDevice report the fixed-function
    // tier even where shaders are available.
    const char* tier = std::getenv("TARNHOLT_TIER");
    m_forceFixed = tier && std::strcmp(tier, "fixed") == 0;
    // Modest placeholder values, since nothing can be asked of the driver before there is a
    // context. CreateDevice replaces them with what it finds.
    m_caps = RendererCaps{"opengl", "fixed", "fixed", "fixed", 1, 0, 0, 1, true};
    TakeResolution();
    SetAttributes();
    return true;
}

void RendererGL::Shutdown() {}

bool RendererGL::CreateDevice() {
    // The desktop is refused only when its mode can be read and is 16-bit; a failed query does not
    // stop start-up.
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && SDL_BITSPERPIXEL(desktop.format) == 16)
        return RendererFatal("Desktop display mode must be 32bit");
    // The window comes from the system object and is only borrowed here; DestroyDevice deletes the
    // context but leaves the window alone.
    m_window = static_cast<SDL_Window*>(g_system ? g_system->GetWindowHandle() : nullptr);
    if (!m_window) return RendererFatal("Failed to create OpenGL device");
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) return RendererFatal("Failed to create OpenGL device");
    // The queries that follow all go to the current context, so this has to come before them.
    SDL_GL_MakeCurrent(m_window, m_context);

    m_shaders = GlslAtLeast120();
    // m_shaders records what the driver can do, while tech20 also respects the forced tier, so the
    // two differ when the fixed tier is forced on a capable driver.
    const bool tech20 = m_shaders && !m_forceFixed;
    m_caps.technique = tech20 ? "tech20" : "fixed";
    m_caps.vertexShaderVersion = tech20 ? "vs20" : "fixed";
    m_caps.pixelShaderVersion = tech20 ? "ps20" : "fixed";
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    m_caps.maxTextureWidth = value;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &value);
    m_caps.maxStreams = 1; // one vertex stream, as the interface binds
    value = 0;
    if (tech20) glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &value);
    // OpenGL counts single floats, a shader constant is a vector of four: 4096 components make
    // 1024 constants. The fixed tier skips the query and reports 0.
    m_caps.maxVertexShaderConstants = value / 4;
    GLfloat anisotropy = 1;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The anisotropy enum is valid only with this extension; without it the limit stays at 1.
    if (extensions && std::strstr(extensions, "GL_EXT_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    m_caps.maxAnisotropy = static_cast<int>(anisotropy);
    // Zeroed first, so that a driver that does not know the query leaves 0 samples rather than the
    // previous answer.
    value = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    m_caps.maxSamples = value;
    const char* device = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m_caps.softwareRasterizer = IsSoftwareRasterizer(device ? device : "");
    // This extension adds the combiner mode that multiplies two arguments and adds a third, which
    // core OpenGL 2.1 lacks.
    m_modulateAdd = extensions && std::strstr(extensions, "GL_ATI_texture_env_combine3");
    m_caps.twoSidedStencil = true; // glStencilOpSeparate is core since OpenGL 2.0

    ResetSurface();
    SetDefaultState();
    if (g_engine)
        g_engine->Print("OpenGL %s on %s, tier %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)), m_caps.technique.c_str());
    return true;
}

void RendererGL::ResetSurface() {
    // The drawable size is in real pixels and can differ from the chosen resolution; ToFramebuffer
    // converts between the two.
    SDL_GL_GetDrawableSize(m_window, &m_drawableWidth, &m_drawableHeight);
    // Without a "resolution" line the back buffer is the window itself.
    if (m_width <= 0 || m_height <= 0) {
        m_width = m_drawableWidth;
        m_height = m_drawableHeight;
    }
    UpdateScreenScale();
    // A driver that refuses a swap interval leaves the game unsynchronised, and the frame cap then paces it.
    const bool synced = SDL_GL_SetSwapInterval(m_settings.verticalSync ? 1 : 0) == 0 && m_settings.verticalSync;
    // Reported as on only if it was requested, the driver accepted it and the interval reads back
    // as non-zero.
    m_caps.verticalSync = synced && SDL_GL_GetSwapInterval() != 0;
    // The multisample framebuffer must be settled before ApplyTarget, which binds it as the back
    // buffer.
    ApplyMultisample();
    m_target = RenderTargetRef{};
    ApplyTarget();
}

void RendererGL::DestroyDevice() {
    // A second call, or one before CreateDevice, does nothing, because m_context is null then.
    if (!m_context) return;
    // Every OpenGL object here is deleted while its context still exists; once the context is gone
    // the names mean nothing.
    ReleaseFonts();
    for (auto& [pair, program] : m_programs)
        if (program.id) glDeleteProgram(program.id);
    m_programs.clear();
    if (m_copyFramebuffer) glDeleteFramebuffers(1, &m_copyFramebuffer);
    m_copyFramebuffer = 0;
    ReleasePostObjects();
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
}

// OpenGL keeps its objects when the window changes, so the device is never lost by itself; mode and
// resolution changes still run the whole protocol through RestartDevice.
int RendererGL::CheckDevice() { return DeviceUsable; }

void RendererGL::OnDeviceLost() {
    // Pending 2D drawing goes out first, while the fonts and the other subsystems' resources it
    // may use are still there.
    Flush2D();
    NotifyDeviceLost();
    ReleaseFonts();
}

void RendererGL::ResetDevice() {
    if (!m_context) return;
    // An index outside the table leaves m_width and m_height as they were, so the previous size
    // carries on.
    ResolutionSize(m_settings.resolution, m_width, m_height);
    ResetSurface();
    SetDefaultState();
    // OnDeviceLost released the fonts, so the remembered face is built again before the other
    // subsystems are told to restore.
    if (!m_faceName.empty()) CreateFont(m_faceName.c_str(), m_bold, m_italic);
    NotifyDeviceRestored();
}

// Brings the OpenGL state and the members that mirror it to the same starting point. The two must
// change together, or later code would act on a cached value the driver no longer holds.
void RendererGL::SetDefaultState() {
    // Recording ends first, so that nothing below can land in a state block.
    m_recording = nullptr;
    ForgetArrays();
    m_lighting = false;
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_NORMALIZE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // The material: diffuse and ambient follow the vertex colour (white without one), a soft specular.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 1}, black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 8);
    // Rows are tightly packed: a row of five 3-byte pixels takes 15 bytes, where the OpenGL
    // default of 4 would expect 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_cullMode = 2;
    ApplyCull();
    m_blending = false;
    // These are the renderer's own codes; through GlMapping.h they mean GL_ONE, GL_ZERO and
    // GL_FUNC_ADD, the same as the direct calls below.
    m_blendSource = 2, m_blendDestination = 1, m_blendOperation = 1;
    m_colorWrite[0] = m_colorWrite[1] = m_colorWrite[2] = m_colorWrite[3] = true;
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    ApplyBlend();
    for (int stage = 0; stage < kStages; ++stage) {
        m_samplers[stage] = Sampler{};
        m_bound[stage] = nullptr;
        m_stageDisabled[stage] = stage > 0;
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    // The loop leaves the last unit active, so unit 0 is selected again for later texture calls.
    glActiveTexture(GL_TEXTURE0);
    m_world = m_view = m_projection = Matrix4{};
    ApplyModelView();
    ApplyProjection();
}

// --- Frames and targets -----------------------------------------------------------------------------------

void RendererGL::BeginFrame() {
    if (m_context) SDL_GL_MakeCurrent(m_window, m_context);
    m_drawCalls = 0;
    m_inFrame = true;
}

// The order counts: the 2D drawing belongs in the multisampled picture, that picture has to reach
// the window's framebuffer before the brightness pass, and the swap shows the result.
void RendererGL::EndFrame() {
    Flush2D();
    PresentMultisample();
    if (m_brightnessPass) DrawBrightnessPass();
    if (m_window && m_context) SDL_GL_SwapWindow(m_window);
    m_inFrame = false;
}

void RendererGL::SetClearColor(float r, float g, float b, float a) {
    // While a state block is being recorded, the call is stored as a command with its arguments
    // copied, and the current state stays untouched. The other recordable setters follow the same
    // pattern.
    if (Recording([=](RendererGL& gl) { gl.SetClearColor(r, g, b, a); })) return;
    // Kept as 8 bits a channel, so 0.5 is stored as 127 and Clear uses about 0.498.
    m_clearColor = PackColor(Color{r, g, b, a});
}

void RendererGL::SetClearDepth(float depth) {
    if (Recording([=](RendererGL& gl) { gl.SetClearDepth(depth); })) return;
    m_clearDepth = depth;
}

void RendererGL::SetClearStencil(int stencil) {
    if (Recording([=](RendererGL& gl) { gl.SetClearStencil(stencil); })) return;
    m_clearStencil = stencil;
}

void RendererGL::Clear(int flags) {
    Flush2D();
    GLbitfield mask = 0;
    if (flags & ClearColor) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & ClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & ClearStencil) mask |= GL_STENCIL_BUFFER_BIT;
    if (!mask) return;
    // A clear covers the whole target whatever the write masks and the scissor say.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    // Unpacks the ARGB word from PackColor: alpha sits at bit 24, red at 16, green at 8 and blue
    // at 0.
    const auto channel = [this](int shift) { return static_cast<float>((m_clearColor >> shift) & 0xFF) / 255.0f; };
    glClearColor(channel(16), channel(8), channel(0), channel(24));
    glClearDepth(m_clearDepth);
    glClearStencil(m_clearStencil);
    glClear(mask);
    // Brings back the write masks, the scissor test and the clear values saved above.
    glPopAttrib();
}

RenderTargetRef RendererGL::GetRenderTarget() { return m_target; }

void RendererGL::SetRenderTarget(const RenderTargetRef& target) {
    if (Recording([=](RendererGL& gl) { gl.SetRenderTarget(target); })) return;
    m_target = target;
    ApplyTarget();
}

void RendererGL::ApplyTarget() {
    auto* texture = m_target.kind == RenderTargetTexture ? static_cast<GpuTexture*>(m_target.handle) : nullptr;
    // A texture without a framebuffer cannot be drawn into, so it falls through to the back
    // buffer.
    if (texture && texture->framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, texture->framebuffer);
        // Texture targets are drawn upside down in OpenGL's terms, so their first row in memory is
        // the top one; ToFramebuffer and ReadBackBuffer rely on this.
        m_targetFlipped = true;
        m_targetWidth = texture->width;
        m_targetHeight = texture->height;
        Viewport(0, 0, m_targetWidth, m_targetHeight);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, m_multisampleFramebuffer);
        m_targetFlipped = false;
        // The target keeps the chosen resolution as its size while the viewport covers the real
        // drawable, which stretches the picture over the window.
        m_targetWidth = m_width;
        m_targetHeight = m_height;
        Viewport(0, 0, m_drawableWidth, m_drawableHeight);
    }
    glDepthRange(0, 1);
    // Both are applied again because the flip may have changed, and mirroring a picture vertically
    // also reverses the winding of its triangles.
    ApplyProjection();
    ApplyCull();
}

void RendererGL::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    m_viewport[0] = x, m_viewport[1] = y, m_viewport[2] = w, m_viewport[3] = h;
    glViewport(x, y, w, h);
}

// Turns a top-left based rectangle into OpenGL's bottom-left one. With an 800 x 600 back buffer on
// a 1600 x 1200 drawable, (10, 20)-(110, 70) becomes x 20, y 1060, 200 wide and 100 high. A
// flipped target needs neither scaling nor turning.
void RendererGL::ToFramebuffer(int left, int top, int right, int bottom, int& x, int& y, int& w, int& h) const {
    if (m_targetFlipped) {
        x = left;
        y = top;
        w = right - left;
        h = bottom - top;
        return;
    }
    const double sx = m_width > 0 ? static_cast<double>(m_drawableWidth) / m_width : 1.0;
    const double sy = m_height > 0 ? static_cast<double>(m_drawableHeight) / m_height : 1.0;
    x = static_cast<int>(std::lround(left * sx));
    // Edges are rounded rather than sizes, so two rectangles that share an edge still meet without
    // a gap or an overlap.
    w = static_cast<int>(std::lround(right * sx)) - x;
    const int glTop = static_cast<int>(std::lround(top * sy)), glBottom = static_cast<int>(std::lround(bottom * sy));
    y = m_drawableHeight - glBottom;
    h = glBottom - glTop;
}

void RendererGL::SetViewport(const ScreenViewport& v) {
    if (Recording([=](RendererGL& gl) { gl.SetViewport(v); })) return;
    // The viewport arrives in virtual screen units and is scaled to back-buffer pixels here;
    // ToFramebuffer then takes it to the drawable.
    const int left = static_cast<int>(v.x * m_scale.scaleX), top = static_cast<int>(v.y * m_scale.scaleY);
    const int right = left + static_cast<int>(v.width * m_scale.scaleX);
    const int bottom = top + static_cast<int>(v.height * m_scale.scaleY);
    int x, y, w, h;
    ToFramebuffer(left, top, right, bottom, x, y, w, h);
    Viewport(x, y, w, h);
    glDepthRange(v.minDepth, v.maxDepth);
}

void RendererGL::SetScissor(const PixelRect* rect) {
    const bool on = rect != nullptr;
    // Copied by value, since a recorded command can run long after the caller's rectangle is gone;
    // the lambda passes a pointer to its own copy.
    const PixelRect r = on ? *rect : PixelRect{};
    if (Recording([=](RendererGL& gl) { gl.SetScissor(on ? &r : nullptr); })) return;
    if (!on) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    int x, y, w, h;
    // Unlike SetViewport, the scissor is already in target pixels, so m_scale plays no part.
    ToFramebuffer(r.left, r.top, r.right, r.bottom, x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL rejects negative sizes, so an inverted rectangle becomes an empty one that clips
    // everything.
    glScissor(x, y, w > 0 ? w : 0, h > 0 ? h : 0);
}

bool RendererGL::ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!m_context) return false;
    Flush2D();
    // The picture has the drawable's size, which need not be the chosen resolution.
    width = m_targetFlipped ? m_targetWidth : m_drawableWidth;
    height = m_targetFlipped ? m_targetHeight : m_drawableHeight;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // The back buffer: inside a frame the picture being drawn; between frames (a key, a console command)
    // what the last swap left there, which is the last frame where the swap copies (Mesa's X11 swaps do)
    // and an earlier one where it exchanges buffers.
    GLint framebuffer = 0;
    // Resolving and reading change the framebuffer binding, so the current one is remembered and
    // put back after the read.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (!m_targetFlipped && m_multisampleFramebuffer) {
        ResolveBackBuffer(); // samples are read only once resolved
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_resolveFramebuffer);
    } else if (!m_targetFlipped) {
        glReadBuffer(GL_BACK);
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    if (!m_targetFlipped) {
        // OpenGL reads the bottom row first; pictures are top row first.
        const size_t row = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> swap(row);
        // Swaps rows from the outside in; with an odd height the middle row stays put, so 5 rows
        // need two swaps.
        for (int y = 0; y < height / 2; ++y) {
            uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
            uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
    }
    return true;
}

} // namespace th
