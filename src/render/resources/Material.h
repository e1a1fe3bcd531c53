// Materials: the variant for the render quality (shadows on or off, material quality low, mid or high)
// names an effect, and each pass of it gets the textures to bind and the shader constants to upload.
#pragma once

#include <string>

#include "core/math/MathTypes.h"
#include "render/resources/Resource.h"

namespace th {

class Effect;
class BaseTexture;

struct MaterialPass {
    static constexpr int kMaxValues = 4, kMaxTextures = 4;
    int32_t id = 0; // unique among every material pass ever loaded
    int32_t valueCount = 0;
    int32_t registers[kMaxValues] = {};
    Vector4 values[kMaxValues] = {};
    int32_t textureCount = 0;
    BaseTexture* textures[kMaxTextures] = {};
};

class Material final : public Resource {
public:
    static constexpr int kMaxPasses = 4;
    Material() : Resource(ResMaterial) {}
    ~Material() override;
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    int GetRefCount() override { return m_refCount; }

    Effect* effect = nullptr;
    int32_t passCount = 0;
    MaterialPass* passes[kMaxPasses] = {};
};

// The file of a texture for a resolution setting: "<base>_l.<ext>", "_m." or "_h.", split at the first '.'
// after the first character (so a leading ".\" is not taken for the extension's dot).
std::string TextureVariantName(const std::string& name, int resolution);

} // namespace th
