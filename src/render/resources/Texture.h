// Textures: an image file (Texture), a render target made under a name (RenderTexture) and a numbered
// sequence of image files (VideoTexture). Users read the shared fields of BaseTexture: UI widgets draw
// deviceTexture, materials bind it, the glow chain renders into render textures and samples them.
#pragma once

#include <vector>

#include "render/RenderTypes.h"
#include "render/resources/Resource.h"

namespace th {

class BaseTexture : public Resource {
public:
    using Resource::Resource;
    int GetRefCount() override { return m_refCount; }

    int32_t width = 0;
    int32_t height = 0;
    TextureHandle deviceTexture = nullptr;
    int32_t formatKind = 0; // CreateTexture format kind: 2 RGB 8-8-8, 3 ARGB 8-8-8-8, 7 ARGB 1-5-5-5
};

class Texture final : public BaseTexture {
public:
    Texture() : BaseTexture(ResTexture) {}
    ~Texture() override;
    // Reads a TGA file (other extensions load with no device texture); false when the file is missing or
    // corrupt, or the device refuses the texture.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}

    int32_t mipLevels = 1;
};

class RenderTexture final : public BaseTexture {
public:
    RenderTexture() : BaseTexture(ResRenderTexture) {}
    ~RenderTexture() override;
    bool Load(const char*, bool) override { return false; }
    bool Create(const char* name, bool cached) override;
    // Makes the device target from width, height and formatKind (set them first); true when made.
    bool CreateRenderTarget();
    // Render targets live in device memory: released on loss, made again on restore.
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
};

class VideoTexture final : public BaseTexture {
public:
    static constexpr float kFrameMilliseconds = 33.333332f;

    VideoTexture() : BaseTexture(ResVideoTexture) {}
    ~VideoTexture() override;
    // Reads the frame count and the first frame's name, then loads every frame as a shared texture.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    // The frame shown `elapsed` milliseconds into the loop (wrapping at the loop length).
    int FrameAt(float elapsed) const;

    float loopLength = 0;
    int32_t currentFrame = 0;
    int32_t frameCount = 0;
    std::vector<Texture*> frames;
};

// The levels of a full mipmap chain for a texture of that size: floor(log2(max side)) + 1.
int FullMipLevels(int width, int height);

} // namespace th
