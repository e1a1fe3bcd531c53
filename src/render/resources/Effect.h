// Effects: for the renderer's capability tier, one technique with its vertex declaration and up to four
// passes. A pass has a kind and a sort priority, optional shaders with the engine values they take in which
// constant registers, and render and texture-stage states recorded once into a state block.
#pragma once

#include <string>

#include "core/math/MathTypes.h"
#include "render/RenderTypes.h"
#include "render/resources/Resource.h"

namespace th {

class VertexDecl;
class IFile;
class TextLines;
struct ViewRecord;
struct SceneLight;

enum PassKind : int32_t { PassAmbient = 0, PassShadow = 1, PassLight = 2, PassBlend = 3, PassPostProcess = 4 };

struct VertexShaderBinding {
    VertexShaderHandle shader = nullptr;
    // Constant registers of the engine values; -1 = not used.
    int32_t world = -1, invWorld = -1, worldViewProj = -1, viewProj = -1, proj = -1, viewPos = -1, position = -1;
};

struct PixelShaderBinding {
    PixelShaderHandle shader = nullptr;
    int32_t color = -1;
};

struct EffectPass {
    int32_t priority = 0;
    int32_t kind = PassAmbient;
    VertexShaderBinding* vertexShader = nullptr;
    PixelShaderBinding* pixelShader = nullptr;
    StateBlockHandle stateBlock = nullptr;
    int32_t textureStateCount = 0;
    int32_t samples = 0;
};

class Effect final : public Resource {
public:
    static constexpr int kMaxPasses = 4;
    Effect() : Resource(ResEffect) {}
    ~Effect() override;
    // Finds the technique of the renderer's tier and reads it; an effect without one loads with no passes.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    // State blocks are device objects: released on loss, recorded again from the file on restore.
    void OnDeviceLost() override;
    void OnDeviceRestore() override;
    int GetRefCount() override { return m_refCount; }

    std::string techniqueName;
    VertexDecl* declaration = nullptr;
    int32_t passCount = 0;
    EffectPass* passes[kMaxPasses] = {};

private:
    bool ReadTechnique(TextLines& lines);
    bool ReadPass(TextLines& lines, EffectPass& pass);
    void ReleasePass(EffectPass* pass);
};

// Reads one "state" block up to its "end", recording it into a new state block. Shared by the effect load
// and its restore. False (with the file and line logged) when the file ends inside the block.
bool RecordStateBlock(TextLines& lines, StateBlockHandle& block, int32_t& textureStateCount);

// Applies a pass: its state block, the effect's declaration, its shaders with the camera's and the light's
// values (either may be null).
void ApplyEffectPass(const Effect& effect, const EffectPass& pass, const ViewRecord* camera, const SceneLight* light);
// Sets the object's transform for a pass: the world matrix, or the world-dependent shader constants.
void SetEffectTransform(const EffectPass& pass, const Matrix4& world, const ViewRecord* camera);

// The name tables of the effect format (unknown names give the defaults of the format).
int BlendFactorCode(const std::string& name);
int CompareCode(const std::string& name);
int StencilOpCode(const std::string& name);
int FilterCode(const std::string& name);
int AddressCode(const std::string& name);
int StageOpCode(const std::string& name);
int StageArgCode(const std::string& name);

} // namespace th
