// The OpenGL back end of the renderer: OpenGL 2.1 (compatibility) through SDL's context on the platform
// window. Direct3D-style conventions are kept at the interface: top-left screen origin, textures with v = 0
// at the top, clockwise culling of back faces, depth 0..1 projections. The "fixed" tier draws with
// fixed-function lighting and texture-stage combiners; the "tech20" tier adds GLSL 1.20 shaders whose
// constant registers are the uniform arrays vc[] and pc[].
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "render/BaseRenderer.h"
#include "render/gl/GlObjects.h"

namespace th {

// True for the names Mesa gives its CPU rasterisers in GL_RENDERER.
bool IsSoftwareRasterizer(const char* device);

class RendererGL final : public BaseRenderer {
public:
    RendererGL();
    ~RendererGL() override;

    bool Init() override;
    void Shutdown() override;
    bool CreateDevice() override;
    void DestroyDevice() override;
    void ApplyBrightness() override;
    int CheckDevice() override;
    void OnDeviceLost() override;
    void ResetDevice() override;
    void DrawText(float x, float y, const char* text, const Color& color, int font) override;
    TextureHandle CreateTexture(int width, int height, bool mipmaps, int format, int usage, const void* pixels) override;
    void ReleaseTexture(TextureHandle texture) override;
    void SetTextureAddress(int stage, int u, int v, int w) override;
    void SetTextureFilter(int stage, int minFilter, int magFilter, int mipFilter) override;
    void SetMaxAnisotropy(int stage, int value) override;
    void SetTextureStage(int stage, const TextureStageBlend& blend) override;
    void SetTexture(int stage, TextureHandle texture) override;
    void CopyRenderTarget(TextureHandle texture, const PixelRect* source, const PixelRect* dest) override;
    VertexBufferHandle CreateVertexBuffer(int size, const void* data, int usage) override;
    IndexBufferHandle CreateIndexBuffer(int size, const void* data, int usage) override;
    void ReleaseVertexBuffer(VertexBufferHandle buffer) override;
    void ReleaseIndexBuffer(IndexBufferHandle buffer) override;
    void UpdateVertexBuffer(VertexBufferHandle buffer, int offset, int size, const void* data) override;
    void UpdateIndexBuffer(IndexBufferHandle buffer, int offset, int size, const void* data) override;
    void* LockVertexBuffer(VertexBufferHandle buffer, int offset, int size, int flags) override;
    void UnlockVertexBuffer(VertexBufferHandle buffer) override;
    void* LockIndexBuffer(IndexBufferHandle buffer, int offset, int size, int flags) override;
    void UnlockIndexBuffer(IndexBufferHandle buffer) override;
    VertexDeclHandle CreateVertexDeclaration(const VertexElement* elements, int count) override;
    void ReleaseVertexDeclaration(VertexDeclHandle declaration) override;
    void SetVertexDeclaration(VertexDeclHandle declaration) override;
    void SetVertexBuffer(VertexBufferHandle buffer, int stride) override;
    void SetIndexBuffer(IndexBufferHandle buffer) override;
    void DrawTriangles(int firstVertex, int triangleCount) override;
    void DrawIndexedTriangles(int minVertexIndex, int vertexCount, int triangleCount) override;
    void DrawRect(const ScreenRect& rect, const Color& color) override;
    void DrawTexturedRect(const ScreenRect& rect, TextureHandle texture, const Color& color) override;
    void DrawLine3D(const Vector3& from, const Vector3& to, const Color& color) override;
    void DrawLine2D(const Vector2& from, const Vector2& to, const Color& color) override;
    void SetLighting(bool enabled) override;
    void EnableLight(int index, bool enabled) override;
    void SetSpecular(bool enabled) override;
    void SetAmbient(const Color& color) override;
    void SetLight(int index, const Vector4& positionOrDirection, const Color& color, float range) override;
    void SetClearColor(float r, float g, float b, float a) override;
    void SetClearDepth(float depth) override;
    void SetClearStencil(int stencil) override;
    void Clear(int flags) override;
    RenderTargetRef GetRenderTarget() override;
    void SetRenderTarget(const RenderTargetRef& target) override;
    void SetViewport(const ScreenViewport& viewport) override;
    void BeginFrame() override;
    void EndFrame() override;
    void Begin2D() override;
    void End2D() override;
    void SetWorldMatrix(const Matrix4& matrix) override;
    void SetViewMatrix(const Matrix4& matrix) override;
    void SetProjectionMatrix(const Matrix4& matrix) override;
    void SetFillMode(int mode) override;
    void SetCullMode(int mode) override;
    void SetColorWrite(bool red, bool green, bool blue, bool alpha) override;
    void SetDepthWrite(bool enabled) override;
    void SetDepthTest(bool enabled) override;
    void SetDepthFunc(int compare) override;
    void SetBlending(bool enabled) override;
    void SetBlendOp(int operation) override;
    void SetBlendFactors(int source, int destination) override;
    void SetStencilTest(bool enabled) override;
    void SetTwoSidedStencil(bool enabled) override;
    void SetStencilFunc(int compare) override;
    void SetStencilOps(int fail, int depthFail, int pass) override;
    void SetStencilFrontOps(int fail, int depthFail, int pass) override;
    void SetStencilBackOps(int fail, int depthFail, int pass) override;
    void SetStencilRef(int reference) override;
    void SetStencilMask(int mask) override;
    void SetScissor(const PixelRect* rect) override;
    void ReleaseStateBlock(StateBlockHandle block) override;
    void ApplyStateBlock(StateBlockHandle block) override;
    void BeginStateBlock() override;
    StateBlockHandle EndStateBlock() override;
    VertexShaderHandle CreateVertexShader(const char* fileName) override;
    void ReleaseVertexShader(VertexShaderHandle shader) override;
    PixelShaderHandle CreatePixelShader(const char* fileName) override;
    void ReleasePixelShader(PixelShaderHandle shader) override;
    void SetVertexConstant(int reg, const float value[4]) override;
    void SetVertexConstant3x3(int reg, const float matrix[9]) override;
    void SetVertexConstantMatrix(int reg, const Matrix4& matrix) override;
    void SetPixelConstant(int reg, const float value[4]) override;
    void SetVertexShader(VertexShaderHandle shader) override;
    void SetPixelShader(PixelShaderHandle shader) override;
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) override;

    // Where the display refuses gamma ramps (X servers without the extension, virtual screens), brightness
    // is a last full-screen pass over the back buffer, drawn by EndFrame before the swap. Tests call the
    // pass directly to read its result.
    bool UsesBrightnessPass() const { return m_brightnessPass; }
    // The samples of the back buffer (0 without antialiasing).
    int GetSampleCount() const { return m_multisampleSamples; }
    void DrawBrightnessPass();

    // Frame counters of the 2D path (for the benchmark): draw calls since the last BeginFrame.
    int GetDrawCalls() const { return m_drawCalls; }

protected:
    bool UploadFont(int font, const FontAtlas& atlas) override;
    void ReleaseFonts() override;

private:
    using Command = std::function<void(RendererGL&)>;
    // While a state block records, a setter stores itself instead of running; true means "recorded". The
    // setter is made into a Command only then, so setting state outside a block allocates nothing.
    template <class Setter>
    bool Recording(Setter&& setter) {
        if (!m_recording) {
            Flush2D();
            return false;
        }
        m_recording->emplace_back(std::forward<Setter>(setter));
        return true;
    }

    void SetDefaultState();
    // Reads the drawable size, the swap interval and the back-buffer target after a (re)start.
    void ResetSurface();
    // Screen quads of the same texture are gathered and drawn in one call; any other call draws them first.
    void Flush2D();
    void Queue2D(const float* positions, const float* uvs, int vertexCount, uint32_t color, GpuTexture* texture, bool textured);
    void ApplySampler(int stage);
    void ApplyStencilOps();
    void ApplyStencilFunc();
    void ApplyCull();
    void ApplyBlend();
    void ApplyProjection();
    void ApplyModelView();
    void ApplyLights();
    void ApplyTarget();
    // Points the arrays at the bound buffer for the declaration and picks the program; false when
    // something needed is not bound.
    bool PrepareDraw();
    void EnableArrays(unsigned wanted);
    struct Program {
        unsigned id = 0;
        int vc = -1, pc = -1, flipY = -1; // uniform locations
        int vcCount = 0, pcCount = 0;     // declared lengths of vc[] and pc[]
        float flipSent = 0;               // the th_flipY value the program holds (0: none sent yet)
    };
    Program* LinkProgram();
    bool UseProgram();
    void ForgetPrograms(const void* shader);
    // Screen-space drawing: back-buffer pixels with the top-left origin onto the current target.
    void BeginScreenSpace();
    void EndScreenSpace();
    void BindStage0(GpuTexture* texture);
    void UseFixedFunction();
    // One line through the current transforms (3 components) or in back-buffer pixels (2, screen).
    void DrawLines(const float* points, int components, const Color& color, bool screen);
    // A pixel rectangle of the back buffer (or target) in the current framebuffer's own coordinates.
    void ToFramebuffer(int left, int top, int right, int bottom, int& x, int& y, int& w, int& h) const;

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    int m_drawableWidth = 0, m_drawableHeight = 0;
    bool m_forceFixed = false;
    bool m_shaders = false;     // the context compiles GLSL 1.20
    bool m_modulateAdd = false; // the combiners have a0 * a2 + a1 (for AddSmooth and ModulateAlpha_AddColor)

    // Current state the interface sets, kept because OpenGL splits or merges it differently.
    Matrix4 m_world, m_view, m_projection;
    int m_cullMode = 2;
    bool m_twoSidedStencil = false;
    int m_stencilCw[3] = {1, 1, 1}, m_stencilCcw[3] = {1, 1, 1};
    int m_stencilFunc = 8, m_stencilRef = 0, m_stencilMask = -1;
    uint32_t m_clearColor = 0;
    bool m_blending = false, m_colorWrite[4] = {true, true, true, true};
    int m_blendSource = 2, m_blendDestination = 1, m_blendOperation = 1;
    float m_clearDepth = 1;
    int m_clearStencil = 0;
    struct Light {
        Vector4 position;
        Color color;
        float range = 0;
        bool set = false;
    } m_lights[8];
    struct Sampler {
        int address[3] = {1, 1, 1};
        int minFilter = 2, magFilter = 2, mipFilter = 0, anisotropy = 1;
    };
    static constexpr int kStages = 8;
    Sampler m_samplers[kStages];
    GpuTexture* m_bound[kStages] = {};
    bool m_stageDisabled[kStages] = {};
    RenderTargetRef m_target;
    bool m_targetFlipped = false; // drawing into a texture: rows are kept top-down, as Direct3D has them
    int m_targetWidth = 0, m_targetHeight = 0;

    GpuVertexDecl* m_decl = nullptr;
    GpuVertexBuffer* m_vertexBuffer = nullptr;
    int m_stride = 0;
    GpuIndexBuffer* m_indexBuffer = nullptr;
    GpuVertexShader* m_vertexShader = nullptr;
    GpuPixelShader* m_pixelShader = nullptr;
    std::map<std::pair<GpuVertexShader*, GpuPixelShader*>, Program> m_programs;
    unsigned m_currentProgram = 0;
    enum : unsigned {
        kArrayVertex = 1,
        kArrayNormal = 2,
        kArrayColor = 4,
        kArrayWeight = 8,
        kArrayIndices = 16,
        kArrayTexCoord = 32
    };
    unsigned m_enabledArrays = 0;
    // What the vertex arrays point at since the last PrepareDraw; pointers are set again only when another
    // buffer, declaration or stride is drawn, or after screen drawing has pointed them elsewhere.
    const GpuVertexBuffer* m_arraysBuffer = nullptr;
    const GpuVertexDecl* m_arraysDecl = nullptr;
    int m_arraysStride = 0;
    void ForgetArrays() { m_arraysBuffer = nullptr, m_arraysDecl = nullptr; }
    struct StageArgs {
        int color[2] = {2, 1}, alpha[2] = {2, 1}; // texture, current
    } m_stageArgs[8];
    static constexpr int kVertexConstants = kMaxVertexRegister, kPixelConstants = kMaxPixelRegister;
    float m_vc[kVertexConstants * 4] = {};
    float m_pc[kPixelConstants * 4] = {};
    bool m_constantsDirty = true;

    std::vector<Command>* m_recording = nullptr;
    GpuTexture* m_fontTextures[kFontCount] = {};
    GLint m_savedViewport[4] = {};
    bool m_savedLighting = false;
    // The viewport and lighting switch as last set, so that screen drawing need not ask OpenGL for them.
    GLint m_viewport[4] = {};
    bool m_lighting = false;
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
    bool m_flushing = false;
    unsigned m_copyFramebuffer = 0;
    // A single-sampled copy of the back buffer for copies out of a multisampled one (a multisampled
    // source cannot be stretched or flipped in one blit).
    unsigned m_resolveFramebuffer = 0, m_resolveColor = 0;
    int m_resolveWidth = 0, m_resolveHeight = 0;
    // The brightness pass: its program and the exponent (1 / brightness); it reads the copy above.
    bool m_brightnessPass = false;
    unsigned m_brightnessProgram = 0;
    float m_brightnessExponent = 1;
    int m_brightnessExponentAt = -1;    // the exponent's uniform in the pass's program
    float m_brightnessExponentSet = -1; // the exponent that program holds; -1 before the first frame
    // Antialiasing: the back buffer is a multisampled framebuffer of the renderer's while the settings ask
    // for samples (full screen, 2 or 4) and the device has them; a count it lacks is written back as 0.
    // Made by the device's creation and by every reset, so a changed setting applies without a restart.
    unsigned m_multisampleFramebuffer = 0, m_multisampleBuffers[2] = {};
    int m_multisampleSamples = 0;
    void ApplyMultisample();
    void ReleaseMultisample();
    // Resolves the multisampled back buffer into the window's before the swap (nothing without one).
    void PresentMultisample();
    // Blits the whole back buffer (resolved when multisampled) into the single-sampled copy; returns its
    // texture. Leaves the copy bound for drawing.
    unsigned ResolveBackBuffer();
    // Releases the objects above (with the context).
    void ReleasePostObjects();
    // The gathered screen quads: positions (x, y), texture coordinates, colours; kept between frames, so
    // screen drawing allocates nothing once they have grown.
    std::vector<float> m_batchPositions, m_batchUvs;
    std::vector<uint32_t> m_batchColors;
    GpuTexture* m_batchTexture = nullptr;
    bool m_batchTextured = false;
    bool m_in2D = false;
    bool m_inFrame = false;
    int m_drawCalls = 0;
};

} // namespace th
