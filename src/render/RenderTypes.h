// Records and opaque handles that cross the Renderer interface.
// Handles are owned by the resource objects that created them, never by the renderer's callers.
#pragma once

#include <cstdint>
#include <string>

#include "core/SettingsValues.h"

namespace th {

// Shader constant registers: vertex shaders have 256 (a matrix takes four), pixel shaders 32.
inline constexpr int kMaxVertexRegister = 256;
inline constexpr int kMaxPixelRegister = 32;
// The interface's type scale: 0 text, 1 headings and buttons ("middle"), 2 the title ("title"), 3 the caption
// under a saved animation's picture (large enough to read once the picture is shrunk to 480 x 360).
inline constexpr int kFontCount = 4;
inline constexpr int kCaptionFont = 3;

// Opaque device objects; each back end defines what they point at.
struct GpuTexture;
struct GpuVertexBuffer;
struct GpuIndexBuffer;
struct GpuVertexDecl;
struct GpuVertexShader;
struct GpuPixelShader;
struct GpuStateBlock;
struct GpuSurface;

using TextureHandle = GpuTexture*;
using VertexBufferHandle = GpuVertexBuffer*;
using IndexBufferHandle = GpuIndexBuffer*;
using VertexDeclHandle = GpuVertexDecl*;
using VertexShaderHandle = GpuVertexShader*;
using PixelShaderHandle = GpuPixelShader*;
using StateBlockHandle = GpuStateBlock*;

enum ClearFlags : int { ClearColor = 1, ClearDepth = 2, ClearStencil = 4, ClearAll = 7 };
enum DeviceStatus : int { DeviceUsable = 0, DeviceLost = 1, DeviceResettable = 2 };

// Usage bit of a dynamic vertex or index buffer (lost with the device).
inline constexpr int kBufferDynamic = 512;
// Lock flag: the previous contents may be discarded.
inline constexpr int kLockDiscard = 8192;

struct RendererCaps {
    std::string name;                // names the back end in "Failed to initialize %s renderer"
    std::string technique;           // "fixed", "tech11", "tech14", "tech20" or "tech30"
    std::string vertexShaderVersion; // "fixed", "vs11", ...
    std::string pixelShaderVersion;  // "fixed", "ps11", ...
    int32_t maxStreams = 0;
    int32_t maxTextureWidth = 0;
    int32_t maxVertexShaderConstants = 0;
    int32_t maxAnisotropy = 0;
    bool twoSidedStencil = false;
    // Additions of this platform: the device rasterises on the CPU (Mesa's llvmpipe, softpipe or swrast), where
    // every fragment costs processor time, so filtering and defaults are chosen to fit.
    bool softwareRasterizer = false;
    // The most samples a multisampled back buffer may have (0: none); Options offers the counts up to it.
    int32_t maxSamples = 0;
    // The swap waits for the display's refresh: the player asked for vertical sync and the driver granted it.
    bool verticalSync = false;
};

// The anisotropy used on a software rasteriser unless the player chose anisotropic filtering. Mesa's llvmpipe
// takes its slow anisotropic path for any level above 1 (measured: the typical frame at 2x costs as much as
// at 8x, more than twice the trilinear frame), so the highest filter setting is trilinear there.
inline constexpr int kSoftwareMaxAnisotropy = 1;

enum RenderTargetKind : int32_t { RenderTargetSurface = 0, RenderTargetTexture = 1 };

struct RenderTargetRef {
    int32_t kind = RenderTargetSurface;
    void* handle = nullptr; // a TextureHandle for kind 1, a back-end surface otherwise
};

// One texture stage's combiner set-up; an argument of -1 is left unchanged.
struct TextureStageBlend {
    int32_t colorOp = 0, alphaOp = 0;
    int32_t colorArg1 = 0, colorArg2 = 0, alphaArg1 = 0, alphaArg2 = 0;
    float factor = 0;
};

// One vertex element: byte offset, data type code, usage code, usage index.
struct VertexElement {
    int32_t offset = 0, type = 0, usage = 0, usageIndex = 0;
};

// x0, y0, x1, y1 in virtual units.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// x, y, width, height in virtual units, then the depth range.
struct ScreenViewport {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

// A pixel rectangle (copies and scissoring).
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

} // namespace th
