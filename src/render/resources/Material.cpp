// The material file reader (see Material.h).
#include "render/resources/Material.h"

#include "fs/IFileSystem.h"
#include "render/post/RenderConfig.h"
#include "render/resources/Effect.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"
#include "render/resources/Texture.h"

namespace th {

namespace {

// Reads a material by narrowing down a text file in one forward pass: first the shadow variant,
// then the quality level, then the effect it names, then the block for the technique that effect
// picked, and finally its passes. The effect has to be loaded before the passes are looked for,
// because its technique name selects them. Resources come from the resource manager and are handed
// back by the destructor, which also cleans up after a load that failed halfway. This counter
// numbers passes across all materials.
int g_nextMaterialPassId = 0;

bool ReadPass(TextLines& lines, MaterialPass& pass, int resolution) {
    std::string line, keyword, rest;
    while (lines.Next(line)) {
        if (line == "end") return true;
        SplitKeyword(line, keyword, rest);
        if (keyword == "value") {
            float v[4];
            int reg = 0;
            // The first blank splits the register from the four floats: "10 1 0 0 0.5" gives
            // register 10 and the vector (1, 0, 0, 0.5).
            const size_t blank = rest.find(' ');
            if (blank == std::string::npos || !ParseInts(rest.substr(0, blank), &reg, 1) ||
                !ParseFloats(rest.substr(blank + 1), v, 4))
                return lines.Fail("a value line is \"value register x y z w\"");
            if (reg < 0 || reg >= kMaxVertexRegister) return lines.Fail("a value's register is 0 to 255");
            if (pass.valueCount == MaterialPass::kMaxValues) return lines.Fail("a pass has at most four values");
            pass.registers[pass.valueCount] = reg;
            pass.values[pass.valueCount++] = Vector4{v[0], v[1], v[2], v[3]};
        } else if (keyword == "texture" || keyword == "stexture" || keyword == "videotexture") {
            // The limit is tested before the resource is requested, and the count grows only after
            // a successful one, so textureCount covers exactly the entries the destructor must
            // release.
            if (pass.textureCount == MaterialPass::kMaxTextures) return lines.Fail("a pass has at most four textures");
            Resource* texture = nullptr;
            // Only "texture" names go through the resolution suffix; the other two keywords use
            // the name as written, and a video texture is requested uncached. Lines with any other
            // keyword are skipped.
            if (keyword == "texture")
                texture = g_resourceManager->CreateResource(TextureVariantName(rest, resolution).c_str(), ResTexture, true);
            else if (keyword == "stexture") texture = g_resourceManager->CreateResource(rest.c_str(), ResTexture, true);
            else texture = g_resourceManager->CreateResource(rest.c_str(), ResVideoTexture, false);
            if (!texture) return lines.Fail("texture " + rest + " cannot be loaded");
            pass.textures[pass.textureCount++] = static_cast<BaseTexture*>(texture);
        }
    }
    return lines.Fail("the file ends inside a pass");
}

} // namespace

std::string TextureVariantName(const std::string& name, int resolution) {
    static const char* const kSuffix[] = {"_l.", "_m.", "_h."};
    // The search starts at index 1, so a leading dot does not count, and the first dot found is
    // the one used: "wall.dds" at resolution 1 becomes "wall_m.dds". A name without such a dot is
    // returned unchanged, and a resolution outside 0 to 2 is clamped.
    const size_t dot = name.size() > 1 ? name.find('.', 1) : std::string::npos;
    if (dot == std::string::npos) return name;
    const int level = resolution < 0 ? 0 : resolution > 2 ? 2 : resolution;
    return name.substr(0, dot) + kSuffix[level] + name.substr(dot + 1);
}

Material::~Material() {
    if (!g_resourceManager) return;
    g_resourceManager->ReleaseResource(effect);
    for (MaterialPass*& pass : passes) {
        if (!pass) continue;
        for (int j = 0; j < pass->textureCount; ++j)
            g_resourceManager->ReleaseResource(pass->textures[j]);
        delete pass;
        pass = nullptr;
    }
}

bool Material::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    RenderSettings settings;
    if (g_renderConfig) settings = g_renderConfig->GetSettings();
    TextLines lines(*file, fileName, 256);
    std::string name, line, keyword, rest;
    bool ok = lines.Expect(name, "the material's name");
    // The variant: "shadow" or "noshadow" as the settings say, then the quality keyword.
    const char* variant = settings.shadow ? "shadow" : "noshadow";
    static const char* const kQuality[] = {"low", "mid", "high"};
    // Clamped so that an out-of-range setting still indexes the table: -1 reads "low" and 7 reads
    // "high".
    const char* quality = kQuality[settings.material < 0 ? 0 : settings.material > 2 ? 2 : settings.material];
    bool found = false;
    // The searches only move forward, each starting where the last one stopped. Running out of
    // lines is not an error: without a matching variant or quality the load succeeds with no
    // effect and no passes.
    while (ok && !found && lines.Next(line)) {
        SplitKeyword(line, keyword, rest);
        found = keyword == variant;
    }
    bool qualityFound = false;
    while (ok && found && !qualityFound && lines.Next(line))
        qualityFound = line == quality;
    if (ok && qualityFound) {
        ok = lines.Expect(line, "the effect file");
        if (ok) {
            effect = static_cast<Effect*>(g_resourceManager->CreateResource(line.c_str(), ResEffect, true));
            if (!effect) ok = lines.Fail("effect " + line + " cannot be loaded");
        }
        // The effect chose its technique for the renderer's tier, so the material's block must
        // carry the same name, compared as a whole line. If none matches, the effect stays loaded
        // and passCount stays 0.
        const std::string technique = effect ? "technique " + effect->techniqueName : "";
        bool inTechnique = false;
        while (ok && !inTechnique && lines.Next(line))
            inTechnique = line == technique;
        while (ok && inTechnique && lines.Next(line)) {
            // ReadPass consumes the "end" of each pass, so an "end" seen here closes the
            // technique.
            if (line == "end") break;
            if (line != "pass") continue;
            if (passCount == kMaxPasses) {
                ok = lines.Fail("a technique has at most four passes");
                break;
            }
            auto* pass = new MaterialPass;
            pass->id = g_nextMaterialPassId++;
            // The pass is stored before it is read, so that when ReadPass fails the destructor
            // still finds it and the textures it had already taken.
            passes[passCount++] = pass;
            ok = ReadPass(lines, *pass, settings.textureResolution);
        }
    }
    g_fileSystem->Close(file);
    if (!ok) return false; // the destructor releases what was made
    Loaded(name, fileName, cached);
    return true;
}

} // namespace th
