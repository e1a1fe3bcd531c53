// The recording back end: the whole Renderer interface with no device and no display. Every call is
// recorded (operation and arguments, in order), creators return fake handles, and a test can make the
// device report itself lost. Unit and integration tests that need no pixels run on it.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/BaseRenderer.h"

namespace th {

class RendererNull final : public BaseRenderer {
public:
    // What a fake texture was created with.
    struct TextureInfo {
        int width = 0, height = 0, format = 0, usage = 0;
        bool mipmaps = false;
    };

    // --- test controls ---------------------------------------------------------------------------------
    // The recorded calls, "Operation arg arg ...".
    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // How many recorded calls start with `operation` (followed by a blank or the end).
    int CountCalls(const std::string& operation) const;
    // What CheckDevice reports from now on.
    void SetDeviceStatus(int status) { m_status = status; }
    // Live fake objects by kind, for leak checks: creates minus releases.
    int LiveTextures() const { return static_cast<int>(m_textures.size()); }
    int LiveBuffers() const { return m_liveBuffers; }
    const TextureInfo* FindTexture(TextureHandle texture) const;
    const uint16_t* GammaRamp() const { return m_ramp; }
    // The capability tier effects choose their technique by ("fixed" unless a test says otherwise).
    void SetTechnique(const std::string& tier) { m_caps.technique = tier; }
    void SetSoftwareRasterizerCap(bool on) { m_caps.softwareRasterizer = on; }
    void SetMaxSamplesCap(int samples) { m_caps.maxSamples = samples; }
    // What a fake buffer holds: its initial data and everything written through locks and updates.
    const std::vector<uint8_t>* BufferBytes(const void* buffer) const;

    // --- Renderer --------------------------------------------------------------------------------------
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
    // A blank picture of the back-buffer size.
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) override;

protected:
    bool UploadFont(int font, const FontAtlas& atlas) override;
    void ReleaseFonts() override;

private:
    template <class... Args>
    void Record(const char* operation, const Args&... args);
    // The bytes of a fake buffer from offset on (size 0: to its end); null for a range it does not have.
    void* LockBytes(const void* buffer, int offset, int size);
    template <class H>
    H NewHandle() {
        return reinterpret_cast<H>(static_cast<uintptr_t>(++m_nextHandle) << 4);
    }

    std::vector<std::string> m_calls;
    std::map<TextureHandle, TextureInfo> m_textures;
    std::map<void*, std::vector<uint8_t>> m_bufferData; // a lock hands out memory of the buffer's size
    int m_liveBuffers = 0;
    uintptr_t m_nextHandle = 0;
    int m_status = DeviceUsable;
    bool m_hasDevice = false;
    RenderTargetRef m_target;
    uint16_t m_ramp[256] = {};
};

} // namespace th
