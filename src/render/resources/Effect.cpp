// The effect file reader, state-block recording and pass application (see Effect.h).
#include "render/resources/Effect.h"

#include <cstdlib>
#include <cstring>

#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/ViewRecord.h"
#include "render/resources/Geometry.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"

namespace th {

namespace {

// One row of the tables that translate the words of effect files into the numbers handed to the
// renderer.
struct NameCode {
    const char* name;
    int code;
};

// N is deduced from the array, so a table needs neither a count nor an end marker. A name that is
// not listed yields the fallback and raises no error.
template <size_t N>
int Lookup(const NameCode (&table)[N], const std::string& name, int fallback) {
    for (const NameCode& e : table)
        if (name == e.name) return e.code;
    return fallback;
}

bool Flag(const std::string& value) { return LeadingInt(value) != 0; }

// The three names of a stencil operation line.
void StencilOps(const std::string& rest, int ops[3]) {
    const std::vector<std::string> w = Words(rest);
    // Missing words are looked up as empty names, which StencilOpCode turns into 1, the code of
    // Keep. A line with a single word thus sets the first operation and leaves Keep for the other
    // two.
    for (int i = 0; i < 3; ++i)
        ops[i] = StencilOpCode(i < static_cast<int>(w.size()) ? w[static_cast<size_t>(i)] : "");
}

// A stage-blend block up to its "end"; the collected record is set on the stage.
bool ReadStageBlend(TextLines& lines, int stage) {
    TextureStageBlend blend;
    // These start values equal what the lookups return for unknown names, -1 for an argument and 1
    // (Disable) for an operation, so a line left out and an unknown word have the same effect.
    blend.colorArg1 = blend.colorArg2 = blend.alphaArg1 = blend.alphaArg2 = -1;
    blend.colorOp = blend.alphaOp = 1;
    std::string line, keyword, rest;
    while (lines.Next(line)) {
        if (line == "end") {
            // The stage is set once, from the finished record, so the order of lines inside the
            // block does not matter and a block that fails sets nothing.
            g_renderer->SetTextureStage(stage, blend);
            return true;
        }
        SplitKeyword(line, keyword, rest);
        const std::vector<std::string> w = Words(rest);
        // Words beyond the end of the line read as empty, so a short line ends in the lookup's
        // fallback instead of an access out of range.
        auto word = [&w](size_t i) { return i < w.size() ? w[i] : std::string(); };
        if (keyword == "ColorOp") blend.colorOp = StageOpCode(word(0));
        else if (keyword == "AlphaOp") blend.alphaOp = StageOpCode(word(0));
        else if (keyword == "ColorSrc") blend.colorArg1 = StageArgCode(word(0)), blend.colorArg2 = StageArgCode(word(1));
        else if (keyword == "AlphaSrc") blend.alphaArg1 = StageArgCode(word(0)), blend.alphaArg2 = StageArgCode(word(1));
        else if (keyword == "Factor") {
            // An ARGB word written as a number: anything else has no colour to give.
            blend.factor = LeadingFloat(rest);
            if (blend.factor < 0 || blend.factor > 4294967295.0f) return lines.Fail("a Factor is an ARGB word, 0 to 4294967295");
        }
    }
    return lines.Fail("the file ends inside a Blend block");
}

// Filter and Address lines reach the renderer as they are read. A nested Blend block consumes its
// own "end", so the "end" seen in this loop closes the texture state.
bool ReadTextureState(TextLines& lines, int stage) {
    std::string line, keyword, rest;
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        const std::vector<std::string> w = Words(rest);
        auto word = [&w](size_t i) { return i < w.size() ? w[i] : std::string(); };
        if (keyword == "Filter") {
            g_renderer->SetTextureFilter(stage, FilterCode(word(0)), FilterCode(word(1)), FilterCode(word(2)));
        } else if (keyword == "Address") {
            // The third address mode may be left out and is then 1, the code of Wrap.
            g_renderer->SetTextureAddress(stage, AddressCode(word(0)), AddressCode(word(1)),
                                          w.size() > 2 ? AddressCode(word(2)) : 1);
        } else if (keyword == "Blend") {
            if (!ReadStageBlend(lines, stage)) return false;
        }
    }
    return lines.Fail("the file ends inside a TextureState block");
}

// One line of a state block: the renderer operation it names, called at once (it lands in the block).
bool StateLine(TextLines& lines, const std::string& keyword, const std::string& rest, int32_t& textureStates) {
    Renderer& r = *g_renderer;
    const std::vector<std::string> w = Words(rest);
    auto word = [&w](size_t i) { return i < w.size() ? w[i] : std::string(); };
    int ops[3];
    // The words are compared with their case: "Cw" gives 2, "Ccw" gives 3 and anything else,
    // "None" included, gives 1.
    if (keyword == "CullMode") r.SetCullMode(rest == "Cw" ? 2 : rest == "Ccw" ? 3 : 1);
    else if (keyword == "LightingEnable") r.SetLighting(Flag(rest));
    else if (keyword == "Lighting") r.EnableLight(LeadingInt(word(0)), Flag(word(1)));
    else if (keyword == "SpecularEnable") r.SetSpecular(Flag(rest));
    else if (keyword == "GlobalAmbient") {
        float c[4] = {0, 0, 0, 0};
        ParseFloats(rest, c, 4);
        r.SetAmbient(Color{c[0], c[1], c[2], c[3]});
    } else if (keyword == "DepthWriteEnable") r.SetDepthWrite(Flag(rest));
    else if (keyword == "DepthCheckEnable") r.SetDepthTest(Flag(rest));
    else if (keyword == "DepthCheckFunc") r.SetDepthFunc(CompareCode(rest));
    else if (keyword == "BlendEnable") r.SetBlending(Flag(rest));
    else if (keyword == "BlendState") r.SetBlendFactors(BlendFactorCode(word(0)), BlendFactorCode(word(1)));
    else if (keyword == "StencilEnable") r.SetStencilTest(Flag(rest));
    else if (keyword == "StencilFunc") r.SetStencilFunc(CompareCode(rest));
    else if (keyword == "StencilOp") StencilOps(rest, ops), r.SetStencilOps(ops[0], ops[1], ops[2]);
    else if (keyword == "StencilFrontFaceOp") StencilOps(rest, ops), r.SetStencilFrontOps(ops[0], ops[1], ops[2]);
    else if (keyword == "StencilBackFaceOp") StencilOps(rest, ops), r.SetStencilBackOps(ops[0], ops[1], ops[2]);
    else if (keyword == "TwoSidedStencilEnable") r.SetTwoSidedStencil(Flag(rest));
    else if (keyword == "TextureState") {
        // The stage is checked before the nested block is read, so no renderer call is made with a
        // stage outside 0 to 7.
        const int stage = LeadingInt(rest);
        if (stage < 0 || stage > 7) return lines.Fail("a texture stage is 0 to 7");
        // This counts blocks, not distinct stages: two TextureState blocks for stage 0 add 2. The
        // counter belongs to the caller and is not reset here.
        ++textureStates;
        return ReadTextureState(lines, stage);
    }
    // A keyword that matches nothing above is skipped without an error.
    return true;
}

// A vertex shader block up to its "end".
bool ReadVertexShader(TextLines& lines, VertexShaderBinding& binding) {
    std::string line, keyword, rest;
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        if (keyword == "filename") {
            // A second filename line replaces the first, so the handle held so far is given back
            // before it is overwritten.
            if (binding.shader) g_renderer->ReleaseVertexShader(binding.shader);
            binding.shader = g_renderer->CreateVertexShader(rest.c_str());
            if (!binding.shader) return lines.Fail("vertex shader " + rest + " cannot be made");
        } else if (keyword == "param") {
            // The register comes first and the rest of the line is the name: "param 4
            // WorldViewProj" stores 4 in binding.worldViewProj.
            const size_t blank = rest.find(' ');
            if (blank == std::string::npos) return lines.Fail("a param line is \"param register name\"");
            const int reg = LeadingInt(rest.substr(0, blank));
            // A value of -1 must stay legal, because ApplyEffectPass and SetEffectTransform take
            // it as the sign to skip that constant.
            if (reg < -1 || reg >= kMaxVertexRegister) return lines.Fail("a vertex shader register is -1 (unused) or 0 to 255");
            const std::string name = rest.substr(blank + 1);
            // Picks the field that the name stands for. An unknown name gives null and its line
            // has no effect; a repeated name overwrites the earlier register.
            int32_t* slot = name == "World"           ? &binding.world
                            : name == "InvWorld"      ? &binding.invWorld
                            : name == "WorldViewProj" ? &binding.worldViewProj
                            : name == "ViewProj"      ? &binding.viewProj
                            : name == "Proj"          ? &binding.proj
                            : name == "ViewPos"       ? &binding.viewPos
                            : name == "Position"      ? &binding.position
                                                      : nullptr;
            if (slot) *slot = reg;
        }
    }
    return lines.Fail("the file ends inside a vs block");
}

// Works like ReadVertexShader, with the smaller register range of pixel shaders and a single known
// parameter, Color, which receives the light's colour.
bool ReadPixelShader(TextLines& lines, PixelShaderBinding& binding) {
    std::string line, keyword, rest;
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        if (keyword == "filename") {
            if (binding.shader) g_renderer->ReleasePixelShader(binding.shader);
            binding.shader = g_renderer->CreatePixelShader(rest.c_str());
            if (!binding.shader) return lines.Fail("pixel shader " + rest + " cannot be made");
        } else if (keyword == "param") {
            const size_t blank = rest.find(' ');
            if (blank == std::string::npos) return lines.Fail("a param line is \"param register name\"");
            const int reg = LeadingInt(rest.substr(0, blank));
            if (reg < -1 || reg >= kMaxPixelRegister) return lines.Fail("a pixel shader register is -1 (unused) or 0 to 31");
            if (rest.substr(blank + 1) == "Color") binding.color = reg;
        }
    }
    return lines.Fail("the file ends inside a ps block");
}

// Skips to the line "technique <tier>"; false at the end of the file.
bool FindTechnique(TextLines& lines, const std::string& tier) {
    std::string line;
    const std::string wanted = "technique " + tier;
    // The whole line must match, so a tier that merely begins with the wanted name is not taken.
    // On success the reader stands just behind the heading, where ReadTechnique expects the
    // declaration line.
    while (lines.Next(line))
        if (line == wanted) return true;
    return false;
}

} // namespace

// An unknown name becomes 1, the code of Zero.
int BlendFactorCode(const std::string& n) {
    static const NameCode t[] = {{"Zero", 1},      {"One", 2},          {"SrcColor", 3},  {"InvSrcColor", 4},
                                 {"SrcAlpha", 5},  {"InvSrcAlpha", 6},  {"DestAlpha", 7}, {"InvDestAlpha", 8},
                                 {"DestColor", 9}, {"InvDestColor", 10}};
    return Lookup(t, n, 1);
}
// An unknown name becomes 1, the code of Never, so a misspelt comparison lets nothing pass.
int CompareCode(const std::string& n) {
    static const NameCode t[] = {{"Never", 1},   {"Less", 2},     {"Equal", 3},        {"LessEqual", 4},
                                 {"Greater", 5}, {"NotEqual", 6}, {"GreaterEqual", 7}, {"Always", 8}};
    return Lookup(t, n, 1);
}
// An unknown or missing name becomes 1, the code of Keep, which leaves the stencil value alone.
int StencilOpCode(const std::string& n) {
    static const NameCode t[] = {{"Keep", 1},    {"Zero", 2},   {"Replace", 3}, {"IncrSat", 4},
                                 {"DecrSat", 5}, {"Invert", 6}, {"Incr", 7},    {"Decr", 8}};
    return Lookup(t, n, 1);
}
// An unknown or missing name becomes 0, the code of None, so a Filter line with two words sets the
// third filter to None.
int FilterCode(const std::string& n) {
    static const NameCode t[] = {{"None", 0}, {"Point", 1}, {"Linear", 2}};
    return Lookup(t, n, 0);
}
// An unknown name becomes 1, the code of Wrap.
int AddressCode(const std::string& n) {
    static const NameCode t[] = {{"Wrap", 1}, {"Mirror", 2}, {"Clamp", 3}, {"Border", 4}, {"MirrorOnce", 5}};
    return Lookup(t, n, 1);
}
// An unknown name becomes 1, the code of Disable. The codes have gaps, such as 9 and 15, and rows
// are found by name, so a row's position in the table means nothing.
int StageOpCode(const std::string& n) {
    static const NameCode t[] = {{"Src1", 2},
                                 {"Src2", 3},
                                 {"Modulate", 4},
                                 {"Modulate2x", 5},
                                 {"Modulate4x", 6},
                                 {"Add", 7},
                                 {"AddSigned", 8},
                                 {"Subtract", 10},
                                 {"AddSmooth", 11},
                                 {"BlendDiffuseAlpha", 12},
                                 {"BlendTextureAlpha", 13},
                                 {"BlendFactorAlpha", 14},
                                 {"BlendCurrentAlpha", 16},
                                 {"ModulateAlpha_AddColor", 18},
                                 {"DotProduct", 24},
                                 {"Disable", 1}};
    return Lookup(t, n, 1);
}
// The fallback is -1 because 0 is already a real argument, Diffuse.
int StageArgCode(const std::string& n) {
    static const NameCode t[] = {{"Diffuse", 0}, {"Current", 1}, {"Texture", 2}, {"Factor", 3}, {"Specular", 4}};
    return Lookup(t, n, -1);
}

bool RecordStateBlock(TextLines& lines, StateBlockHandle& block, int32_t& textureStateCount) {
    // From here to EndStateBlock the renderer calls made by StateLine are recorded, so nothing
    // unrelated to the block may call the renderer in between.
    g_renderer->BeginStateBlock();
    std::string line, keyword, rest;
    bool ended = false, ok = true;
    while (ok && lines.Next(line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        SplitKeyword(line, keyword, rest);
        ok = StateLine(lines, keyword, rest, textureStateCount);
    }
    // Recording is ended on failure too; otherwise later renderer calls would still go into this
    // block. The unwanted block is released just below.
    block = g_renderer->EndStateBlock();
    // Testing ok first keeps a line that already failed from being reported a second time as a
    // missing "end".
    if (ok && !ended) ok = lines.Fail("the file ends inside a state block");
    if (!ok) {
        g_renderer->ReleaseStateBlock(block);
        // The handle is cleared after its release so that ReleasePass does not give the same block
        // back again.
        block = nullptr;
    }
    return ok;
}

Effect::~Effect() {
    // The loop covers the whole array, including slots that were never filled; ReleasePass accepts
    // those null entries.
    for (EffectPass*& pass : passes) {
        ReleasePass(pass);
        pass = nullptr;
    }
    // The manager may already be gone when an effect is destroyed late in shutdown, hence the test
    // before the shared declaration is handed back.
    if (g_resourceManager) g_resourceManager->ReleaseResource(declaration);
}

void Effect::ReleasePass(EffectPass* pass) {
    // A null pass may take this path as well, since deleting null does nothing.
    if (!pass || !g_renderer) {
        delete pass;
        return;
    }
    g_renderer->ReleaseStateBlock(pass->stateBlock);
    // The shader handles live inside the bindings, so they must be released before the bindings
    // are deleted.
    if (pass->vertexShader) g_renderer->ReleaseVertexShader(pass->vertexShader->shader);
    if (pass->pixelShader) g_renderer->ReleasePixelShader(pass->pixelShader->shader);
    delete pass->vertexShader;
    delete pass->pixelShader;
    delete pass;
}

bool Effect::ReadPass(TextLines& lines, EffectPass& pass) {
    std::string line, keyword, rest;
    if (!lines.Expect(line, "the pass kind")) return false;
    // Any word other than the four tested here makes the pass an ambient one, without an error.
    pass.kind = line == "Shadow"        ? PassShadow
                : line == "Light"       ? PassLight
                : line == "Blend"       ? PassBlend
                : line == "PostProcess" ? PassPostProcess
                                        : PassAmbient;
    if (!lines.Expect(line, "the pass priority")) return false;
    pass.priority = LeadingInt(line);
    if (pass.priority < 0 || pass.priority > 255) return lines.Fail("a priority is 0 to 255");
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        if (keyword == "vs") {
            // A second vs block continues the same binding: registers set earlier remain unless
            // named again, while a new filename replaces the shader.
            if (!pass.vertexShader) pass.vertexShader = new VertexShaderBinding;
            if (!ReadVertexShader(lines, *pass.vertexShader)) return false;
        } else if (keyword == "ps") {
            if (!pass.pixelShader) pass.pixelShader = new PixelShaderBinding;
            if (!ReadPixelShader(lines, *pass.pixelShader)) return false;
        } else if (keyword == "samples") {
            pass.samples = LeadingInt(rest);
        } else if (keyword == "state") {
            // RecordStateBlock overwrites the handle, so the block of an earlier state section has
            // to be released first.
            g_renderer->ReleaseStateBlock(pass.stateBlock);
            pass.stateBlock = nullptr;
            if (!RecordStateBlock(lines, pass.stateBlock, pass.textureStateCount)) return false;
        }
    }
    return lines.Fail("the file ends inside a pass");
}

bool Effect::ReadTechnique(TextLines& lines) {
    std::string line, keyword, rest;
    if (!lines.Expect(line, "the technique's declaration")) return false;
    SplitKeyword(line, keyword, rest);
    if (rest.empty()) return lines.Fail("the technique's first line is \"decl <file>\"");
    // The declaration is requested as a shared resource, so effects naming the same file can use
    // one object. The effect's destructor hands it back.
    declaration = static_cast<VertexDecl*>(g_resourceManager->CreateResource(rest.c_str(), ResVertexDecl, true));
    if (!declaration) return lines.Fail("vertex declaration " + rest + " cannot be loaded");
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        // Lines between the passes that do not begin with "pass" are skipped.
        if (keyword != "pass") continue;
        // The limit is tested before the pass is allocated, so a fifth pass neither leaks nor
        // writes past the array.
        if (passCount == kMaxPasses) return lines.Fail("a technique has at most four passes");
        auto* pass = new EffectPass;
        if (!ReadPass(lines, *pass)) {
            // The pass is not in the array yet, so the destructor would not find it; whatever it
            // had already loaded must be released here.
            ReleasePass(pass);
            return false;
        }
        // Slots are filled from 0 without gaps and only with complete passes. OnDeviceLost and
        // OnDeviceRestore rely on this when they use each entry below passCount unchecked.
        passes[passCount++] = pass;
    }
    return lines.Fail("the file ends inside the technique");
}

bool Effect::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name;
    const RendererCaps* caps = g_renderer->GetCaps();
    const std::string tier = caps ? caps->technique : "";
    bool ok = lines.Expect(name, "the effect's name");
    // A file without a technique for this tier is not an error: the effect loads with no passes
    // and no declaration. Drawing code therefore has to go by passCount.
    if (ok && FindTechnique(lines, tier)) ok = ReadTechnique(lines);
    g_fileSystem->Close(file);
    if (!ok) return false; // the destructor releases what was made
    // The tier is remembered because OnDeviceRestore must find the same technique again.
    techniqueName = tier;
    Loaded(name, fileName, cached);
    return true;
}

void Effect::OnDeviceLost() {
    // Just the state blocks are given up here; shaders, declaration and register numbers stay, and
    // OnDeviceRestore relies on them still being there.
    for (int i = 0; i < passCount; ++i) {
        g_renderer->ReleaseStateBlock(passes[i]->stateBlock);
        // With the handle cleared, destroying the effect before a restore does not release the old
        // block twice.
        passes[i]->stateBlock = nullptr;
    }
}

void Effect::OnDeviceRestore() {
    // The contents of the state blocks are not kept in memory, so the file is read again and its
    // state sections are recorded anew.
    IFile* file = g_fileSystem->Open(m_fileName.c_str(), FileRead);
    if (!file) return;
    TextLines lines(*file, m_fileName.c_str());
    std::string line;
    // The first Next steps over the effect's name, as Load does, before the search for the
    // technique begins.
    if (lines.Next(line) && FindTechnique(lines, techniqueName)) {
        int next = 0;
        // Blocks are matched to passes by order alone: the first "state" line goes to pass 0, the
        // next to pass 1. This needs exactly one state section per pass in the file.
        while (next < passCount && lines.Next(line))
            if (line == "state") {
                // The pass already counted its texture states when it was loaded. Passing its own
                // counter again would double it, for example from 2 to 4.
                int32_t ignored = 0;
                g_renderer->ReleaseStateBlock(passes[next]->stateBlock);
                RecordStateBlock(lines, passes[next]->stateBlock, ignored);
                ++next;
            }
    }
    g_fileSystem->Close(file);
}

void ApplyEffectPass(const Effect& effect, const EffectPass& pass, const ViewRecord* camera, const SceneLight* light) {
    Renderer& r = *g_renderer;
    // The state block goes first and the declaration and shaders are set after it, so those
    // explicit settings are the ones that hold for the draw.
    r.ApplyStateBlock(pass.stateBlock);
    r.SetVertexDeclaration(effect.declaration ? effect.declaration->handle : nullptr);
    if (const VertexShaderBinding* vs = pass.vertexShader) {
        r.SetVertexShader(vs->shader);
        if (camera) {
            // Row vectors pass through the view first and the projection second, so the factors
            // stand in that order. World matrices are not handled here; SetEffectTransform
            // supplies them per object.
            if (vs->viewProj != -1) r.SetVertexConstantMatrix(vs->viewProj, Matrix4Multiply(camera->view, camera->projection));
            if (vs->proj != -1) r.SetVertexConstantMatrix(vs->proj, camera->projection);
            if (vs->viewPos != -1) {
                const float eye[4] = {camera->eye.x, camera->eye.y, camera->eye.z, 1};
                r.SetVertexConstant(vs->viewPos, eye);
            }
        }
        if (light && vs->position != -1) {
            // The direction is negated so that the shader gets a vector pointing towards the
            // light: light falling along (0, -1, 0) is sent as (0, 1, 0).
            const float position[4] = {-light->direction.x, -light->direction.y, -light->direction.z, -light->direction.w};
            r.SetVertexConstant(vs->position, position);
        }
    } else {
        // Without this the shader of the pass drawn before would stay active. Null selects the
        // fixed-function pipeline, for which SetEffectTransform sets the world matrix.
        r.SetVertexShader(nullptr);
    }
    if (const PixelShaderBinding* ps = pass.pixelShader) {
        r.SetPixelShader(ps->shader);
        if (light && ps->color != -1) {
            const float colour[4] = {light->color.r, light->color.g, light->color.b, light->color.a};
            r.SetPixelConstant(ps->color, colour);
        }
    } else {
        // As with the vertex shader, a pass without a pixel shader must clear the one left by the
        // pass before.
        r.SetPixelShader(nullptr);
    }
}

void SetEffectTransform(const EffectPass& pass, const Matrix4& world, const ViewRecord* camera) {
    Renderer& r = *g_renderer;
    const VertexShaderBinding* vs = pass.vertexShader;
    // A pass without a vertex shader has no registers to fill, so the world matrix goes to the
    // renderer's own transform instead.
    if (!vs) {
        r.SetWorldMatrix(world);
        return;
    }
    if (vs->world != -1) r.SetVertexConstantMatrix(vs->world, world);
    // The inverse is computed just for shaders that ask for it, since this work is repeated with
    // each call.
    if (vs->invWorld != -1) {
        const Matrix4 inverse = Matrix4Inverse(world);
        // Takes the upper left 3x3 part row by row and drops the translation, which directions do
        // not need. A uniform scale of 2 in the world matrix gives 0.5 on the diagonal.
        const float m[9] = {inverse.At(0, 0), inverse.At(0, 1), inverse.At(0, 2), inverse.At(1, 0), inverse.At(1, 1),
                            inverse.At(1, 2), inverse.At(2, 0), inverse.At(2, 1), inverse.At(2, 2)};
        r.SetVertexConstant3x3(vs->invWorld, m);
    }
    // The combined matrix needs the camera. Without one the register is left untouched, so it
    // still holds whatever was set before.
    if (vs->worldViewProj != -1 && camera)
        r.SetVertexConstantMatrix(vs->worldViewProj, Matrix4Multiply(Matrix4Multiply(world, camera->view), camera->projection));
}

} // namespace th
