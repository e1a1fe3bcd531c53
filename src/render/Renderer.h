// The one interface through which everything draws. It hides the graphics device: callers hold opaque
// handles, pass render states as small numeric codes and draw screen-space text, rectangles and lines.
// Reached through g_renderer. The OpenGL back end and a recording null back end implement it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/math/MathTypes.h"
#include "render/RenderTypes.h"

namespace th {

class Renderer {
public:
    virtual ~Renderer() = default;

    // --- Device and frame --------------------------------------------------------------------------------
    // Logs the back end, detects capabilities and takes the back buffer's size from the video settings
    // handed on before (GetVideoSettings); false is fatal for the engine.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Creates the device for the platform layer's window; false is fatal for the engine.
    virtual bool CreateDevice() = 0;
    virtual void DestroyDevice() = 0;
    virtual int QueryDefaultInt() = 0;
    virtual const RendererCaps* GetCaps() = 0;
    virtual bool IsFullscreen() = 0;
    // Back-buffer size in pixels.
    virtual void GetResolution(int& width, int& height) = 0;
    // Virtual screen size: 480 x aspect by 480.
    virtual void GetVirtualSize(float& width, float& height) = 0;
    // The live settings record; changes take effect through SetResolution, ApplyBrightness or a restart.
    virtual VideoSettings* GetVideoSettings() = 0;
    // Takes effect at the next device reset; an index above 16 leaves the size unchanged.
    virtual void SetResolution(int index) = 0;
    // Normalised device depth of the near clip plane.
    virtual float QueryDefaultReal() = 0;
    virtual void ApplyBrightness() = 0;
    // DeviceUsable, DeviceLost or DeviceResettable.
    virtual int CheckDevice() = 0;
    // OnDeviceLost, then ResetDevice.
    virtual void RestartDevice() = 0;
    // Tells the game, the scene manager and the UI manager to release their device objects.
    virtual void OnDeviceLost() = 0;
    // Resets the device and tells the UI manager, the scene manager and the game to restore.
    virtual void ResetDevice() = 0;

    // --- Text ---------------------------------------------------------------------------------------------
    // Rasterises the two font atlases (font 0 is 12 units high, font 1 16 units).
    virtual bool CreateFont(const char* faceName, bool bold, bool italic) = 0;
    virtual void GetCharWidth(int character, float& width, int font) = 0;
    // Length -1 measures up to the terminating zero.
    virtual void MeasureText(const char* text, int length, float& width, float& height, int font) = 0;
    virtual void DrawText(float x, float y, const char* text, const Color& color, int font) = 0;

    // --- Textures and sampling ----------------------------------------------------------------------------
    // Null on failure or for an unknown format kind.
    virtual TextureHandle CreateTexture(int width, int height, bool mipmaps, int format, int usage, const void* pixels) = 0;
    // Null is ignored.
    virtual void ReleaseTexture(TextureHandle texture) = 0;
    virtual void SetTextureAddress(int stage, int u, int v, int w) = 0;
    virtual void SetTextureFilter(int stage, int minFilter, int magFilter, int mipFilter) = 0;
    virtual void SetMaxAnisotropy(int stage, int value) = 0;
    virtual void SetTextureStage(int stage, const TextureStageBlend& blend) = 0;
    virtual void SetTexture(int stage, TextureHandle texture) = 0;
    // Stretch-copies the current colour target into the texture; null rectangles mean whole surfaces.
    virtual void CopyRenderTarget(TextureHandle texture, const PixelRect* source, const PixelRect* dest) = 0;

    // --- Buffers and vertex formats -----------------------------------------------------------------------
    virtual VertexBufferHandle CreateVertexBuffer(int size, const void* data, int usage) = 0;
    virtual IndexBufferHandle CreateIndexBuffer(int size, const void* data, int usage) = 0;
    virtual void ReleaseVertexBuffer(VertexBufferHandle buffer) = 0;
    virtual void ReleaseIndexBuffer(IndexBufferHandle buffer) = 0;
    virtual void UpdateVertexBuffer(VertexBufferHandle buffer, int offset, int size, const void* data) = 0;
    virtual void UpdateIndexBuffer(IndexBufferHandle buffer, int offset, int size, const void* data) = 0;
    virtual void* LockVertexBuffer(VertexBufferHandle buffer, int offset, int size, int flags) = 0;
    virtual void UnlockVertexBuffer(VertexBufferHandle buffer) = 0;
    virtual void* LockIndexBuffer(IndexBufferHandle buffer, int offset, int size, int flags) = 0;
    virtual void UnlockIndexBuffer(IndexBufferHandle buffer) = 0;
    virtual VertexDeclHandle CreateVertexDeclaration(const VertexElement* elements, int count) = 0;
    virtual void ReleaseVertexDeclaration(VertexDeclHandle declaration) = 0;
    virtual void SetVertexDeclaration(VertexDeclHandle declaration) = 0;
    virtual void SetVertexBuffer(VertexBufferHandle buffer, int stride) = 0;
    virtual void SetIndexBuffer(IndexBufferHandle buffer) = 0;
    virtual void DrawTriangles(int firstVertex, int triangleCount) = 0;
    virtual void DrawIndexedTriangles(int minVertexIndex, int vertexCount, int triangleCount) = 0;

    // --- Screen-space primitives --------------------------------------------------------------------------
    virtual void DrawRect(const ScreenRect& rect, const Color& color) = 0;
    virtual void DrawTexturedRect(const ScreenRect& rect, TextureHandle texture, const Color& color) = 0;
    virtual void DrawLine3D(const Vector3& from, const Vector3& to, const Color& color) = 0;
    virtual void DrawLine2D(const Vector2& from, const Vector2& to, const Color& color) = 0;

    // --- Fixed-function lighting --------------------------------------------------------------------------
    virtual void SetLighting(bool enabled) = 0;
    virtual void EnableLight(int index, bool enabled) = 0;
    virtual void SetSpecular(bool enabled) = 0;
    virtual void SetAmbient(const Color& color) = 0;
    // w = 0: a directional light along (x, y, z); otherwise a point light at (x, y, z).
    virtual void SetLight(int index, const Vector4& positionOrDirection, const Color& color, float range) = 0;

    // --- Targets and clearing -----------------------------------------------------------------------------
    virtual void SetClearColor(float r, float g, float b, float a) = 0;
    virtual void SetClearDepth(float depth) = 0;
    virtual void SetClearStencil(int stencil) = 0;
    // Clears the planes selected by ClearFlags.
    virtual void Clear(int flags) = 0;
    virtual RenderTargetRef GetRenderTarget() = 0;
    virtual void SetRenderTarget(const RenderTargetRef& target) = 0;
    virtual void SetViewport(const ScreenViewport& viewport) = 0;
    virtual void BeginFrame() = 0;
    // Ends the scene and presents.
    virtual void EndFrame() = 0;
    virtual void Begin2D() = 0;
    virtual void End2D() = 0;

    // --- Transforms ---------------------------------------------------------------------------------------
    virtual void SetWorldMatrix(const Matrix4& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4& matrix) = 0;
    virtual void BuildProjectionMatrix(Matrix4& out, float fieldOfView, float aspect, float nearDistance) = 0;

    // --- Render states ------------------------------------------------------------------------------------
    virtual void SetFillMode(int mode) = 0;
    virtual void SetCullMode(int mode) = 0;
    virtual void SetColorWrite(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void SetDepthWrite(bool enabled) = 0;
    virtual void SetDepthTest(bool enabled) = 0;
    virtual void SetDepthFunc(int compare) = 0;
    virtual void SetBlending(bool enabled) = 0;
    virtual void SetBlendOp(int operation) = 0;
    virtual void SetBlendFactors(int source, int destination) = 0;
    virtual void SetStencilTest(bool enabled) = 0;
    // Ignored when the device has no two-sided stencil.
    virtual void SetTwoSidedStencil(bool enabled) = 0;
    virtual void SetStencilFunc(int compare) = 0;
    virtual void SetStencilOps(int fail, int depthFail, int pass) = 0;
    virtual void SetStencilFrontOps(int fail, int depthFail, int pass) = 0;
    virtual void SetStencilBackOps(int fail, int depthFail, int pass) = 0;
    virtual void SetStencilRef(int reference) = 0;
    virtual void SetStencilMask(int mask) = 0;
    // A rectangle enables the scissor test, null disables it.
    virtual void SetScissor(const PixelRect* rect) = 0;

    // --- State blocks and shaders -------------------------------------------------------------------------
    virtual void ReleaseStateBlock(StateBlockHandle block) = 0;
    virtual void ApplyStateBlock(StateBlockHandle block) = 0;
    virtual void BeginStateBlock() = 0;
    virtual StateBlockHandle EndStateBlock() = 0;
    virtual VertexShaderHandle CreateVertexShader(const char* fileName) = 0;
    virtual void ReleaseVertexShader(VertexShaderHandle shader) = 0;
    virtual PixelShaderHandle CreatePixelShader(const char* fileName) = 0;
    virtual void ReleasePixelShader(PixelShaderHandle shader) = 0;
    virtual void SetVertexConstant(int reg, const float value[4]) = 0;
    virtual void SetVertexConstant3x3(int reg, const float matrix[9]) = 0;
    virtual void SetVertexConstantMatrix(int reg, const Matrix4& matrix) = 0;
    virtual void SetPixelConstant(int reg, const float value[4]) = 0;
    // Null returns to the fixed-function pipeline.
    virtual void SetVertexShader(VertexShaderHandle shader) = 0;
    virtual void SetPixelShader(PixelShaderHandle shader) = 0;

    // --- Beyond the device's own operations -------------------------------------------------------------
    // Reads what is drawn on the current target as RGBA rows, top row first (screenshots, picture tests).
    // False without a device.
    virtual bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

// The one Renderer of the program (see core/Globals.cpp).
extern Renderer* g_renderer;

} // namespace th
