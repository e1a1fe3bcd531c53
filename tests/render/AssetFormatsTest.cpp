// The text asset formats on the recording renderer over a real program folder: effects (tiers, state
// keywords, shader bindings, restore), materials (variants, texture names), declarations and meshes,
// shadow volumes, skeletons, skins, clips and the pose, and malformed files.
#include <cmath>
#include <cstring>

#include "RenderFixture.h"
#include "SceneCard.h"
#include "render/ViewRecord.h"
#include "render/resources/Animation.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/Texture.h"
#include "scene/SceneTypes.h"

namespace th {
namespace {

constexpr const char* kDecl = "posnormuv\n32\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n";
constexpr const char* kShadowDecl = "shadow\n12\n0 FLOAT3 POSITION 0\n";
constexpr const char* kShadowDecl4 = "shadow4\n16\n0 FLOAT4 POSITION 0\n";
// Two techniques; each tier reads its own.
constexpr const char* kEffect =
    "Lit\n"
    "technique tech20\n"
    "decl .\\Effect\\posnormuv.decl\n"
    "pass\nLight\n7\nvs\nfilename .\\Effect\\lit.vsh\nparam 0 WorldViewProj\nend\nend\n"
    "end\n"
    "technique fixed\n"
    "decl .\\Effect\\posnormuv.decl\n"
    "pass\nAmbient\n3\n"
    "state\n"
    "CullMode None\nBlendState SrcAlpha InvSrcAlpha\nDepthCheckFunc LessEqual\nMystery 1\n"
    "TextureState 0\nAddress Clamp Clamp\nBlend\nColorOp Modulate\nColorSrc Texture Nonsense\nAlphaOp Src1\nAlphaSrc Diffuse Current\nend\nend\n"
    "end\n"
    "end\n"
    "pass\nShadow\n9\nstate\nCullMode cw\nStencilEnable 1\nStencilOp Keep Incr Keep\nend\nend\n"
    "end\n";
constexpr const char* kShadowEffect = "Shadow\ntechnique fixed\ndecl .\\Effect\\shadow.decl\npass\nShadow\n1\nend\nend\n"
                                      "technique tech20\ndecl .\\Effect\\shadow4.decl\npass\nShadow\n1\nend\nend\n";
constexpr const char* kMaterial =
    "Crate\n"
    "noshadow\nlow\n.\\Effect\\wrong.fx\n"
    "shadow\n"
    "low\n.\\Effect\\wrong.fx\n"
    "mid\n.\\Effect\\lit.fx\n"
    "technique fixed\npass\nvalue 4 1 2 3 4\ntexture .\\Entity\\crate.tga\nstexture .\\Entity\\crate.tga\nend\npass\nend\nend\n";

class AssetFormatsTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir.Write("Effect/posnormuv.decl", kDecl);
        dir.Write("Effect/shadow.decl", kShadowDecl);
        dir.Write("Effect/shadow4.decl", kShadowDecl4);
        dir.Write("Effect/lit.fx", kEffect);
        dir.Write("Effect/shadow.fx", kShadowEffect);
        dir.Write("Effect/lit.vsh", "void main() {}");
        dir.Write("Effect/lit.mtrl", kMaterial);
        dir.Write("Entity/crate_h.tga", Tga(1, 1, 24, "abc"));
        dir.Write("Entity/crate.tga", Tga(1, 1, 24, "abc"));
        quality.shadow = 1;
        quality.material = 1;
        quality.textureResolution = 2;
    }

    template <class T>
    T* Create(const char* file, int type, bool cached = true) {
        return static_cast<T*>(resources.CreateResource(file, type, cached));
    }
    // The recorded calls between two markers of the call list.
    std::vector<std::string> CallsFrom(size_t first) const {
        return {renderer.Calls().begin() + static_cast<std::ptrdiff_t>(first), renderer.Calls().end()};
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(AssetFormatsTest, EffectReadsItsTiersTechniqueAndRecordsTheStates) {
    Start();
    const size_t mark = renderer.Calls().size();
    auto* effect = Create<Effect>(".\\Effect\\lit.fx", ResEffect);
    ASSERT_NE(effect, nullptr) << (warnings.empty() ? "" : warnings[0]);
    EXPECT_EQ(effect->GetName(), "Lit");
    EXPECT_EQ(effect->techniqueName, "fixed");
    ASSERT_EQ(effect->passCount, 2);
    EXPECT_EQ(effect->passes[0]->kind, PassAmbient);
    EXPECT_EQ(effect->passes[0]->priority, 3);
    EXPECT_EQ(effect->passes[0]->textureStateCount, 1);
    EXPECT_EQ(effect->passes[1]->kind, PassShadow);
    EXPECT_EQ(effect->declaration->stride, 32);
    const std::vector<std::string> calls = CallsFrom(mark);
    for (const char* expected : {"SetCullMode 1", "SetBlendFactors 5 6", "SetDepthFunc 4", "SetTextureAddress 0 3 3 1",
                                 "SetTextureStage 0 4 2 -1 2 0 1 0", "SetStencilOps 1 7 1", "SetStencilTest 1"})
        EXPECT_TRUE(Has(calls, expected)) << expected;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetCullMode 1"), 2); // "None" and a lower-case "cw"
    EXPECT_EQ(renderer.CountCalls("CreateVertexShader"), 0);               // the tech20 technique is never parsed

    // Device loss releases the state blocks; the restore records them again from the file.
    renderer.ClearCalls();
    effect->OnDeviceLost();
    EXPECT_EQ(renderer.CountCalls("ReleaseStateBlock"), 2);
    effect->OnDeviceRestore();
    EXPECT_EQ(renderer.CountCalls("BeginStateBlock"), 2);
    EXPECT_NE(effect->passes[1]->stateBlock, nullptr);
    resources.ReleaseResource(effect);
}

TEST_F(AssetFormatsTest, TheShaderTierReadsItsOwnTechniqueAndBindsEngineValues) {
    Start();
    renderer.SetTechnique("tech20");
    auto* effect = Create<Effect>(".\\Effect\\lit.fx", ResEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->techniqueName, "tech20");
    ASSERT_EQ(effect->passCount, 1);
    const EffectPass& pass = *effect->passes[0];
    ASSERT_NE(pass.vertexShader, nullptr);
    EXPECT_EQ(pass.vertexShader->worldViewProj, 0);
    EXPECT_EQ(pass.vertexShader->world, -1);
    // Per pass nothing is uploaded for a binding of WorldViewProj alone; per object registers 0 to 3.
    ViewRecord camera;
    SceneLight light;
    renderer.ClearCalls();
    ApplyEffectPass(*effect, pass, &camera, &light);
    EXPECT_EQ(renderer.CountCalls("SetVertexConstantMatrix"), 0);
    renderer.ClearCalls();
    SetEffectTransform(pass, Matrix4{}, &camera);
    EXPECT_EQ(renderer.Calls(), std::vector<std::string>{"SetVertexConstantMatrix 0"});
    resources.ReleaseResource(effect);
}

TEST_F(AssetFormatsTest, EffectsWithoutATechniqueLoadEmptyAndBrokenOnesFail) {
    dir.Write("Effect/none.fx", "None\ntechnique tech30\ndecl .\\Effect\\posnormuv.decl\nend\n");
    dir.Write("Effect/param.fx",
              "P\ntechnique fixed\ndecl .\\Effect\\posnormuv.decl\npass\nLight\n1\nvs\nparam 0\nend\nend\nend\n");
    dir.Write("Effect/cut.fx", "C\ntechnique fixed\ndecl .\\Effect\\posnormuv.decl\npass\nLight\n1\nstate\nCullMode Cw\n");
    dir.Write("Effect/nodecl.fx", "D\ntechnique fixed\ndecl .\\Effect\\missing.decl\nend\n");
    Start();
    auto* none = Create<Effect>(".\\Effect\\none.fx", ResEffect);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->passCount, 0);
    resources.ReleaseResource(none);
    const struct {
        const char* file;
        const char* reason;
    } broken[] = {{".\\Effect\\param.fx", "param.fx:8: a param line"},
                  {".\\Effect\\cut.fx", "cut.fx:8: the file ends inside a state block"},
                  {".\\Effect\\nodecl.fx", "nodecl.fx:3: vertex declaration"}};
    for (const auto& b : broken) {
        warnings.clear();
        EXPECT_EQ(Create<Effect>(b.file, ResEffect), nullptr) << b.file;
        ASSERT_FALSE(warnings.empty()) << b.file;
        EXPECT_NE(warnings.back().find(b.reason), std::string::npos) << warnings.back();
        EXPECT_EQ(errors.back(), std::string("Failed to create effect: ") + b.file + "\n");
    }
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

TEST_F(AssetFormatsTest, NumbersOutsideTheirRangeAreRefusedWithTheirLine) {
    const std::string head = "N\ntechnique fixed\ndecl .\\Effect\\posnormuv.decl\npass\nLight\n1\n";
    dir.Write("Effect/far.decl", "far\n32\n2147483647 FLOAT3 POSITION 0\n");
    dir.Write("Effect/factor.fx", head + "state\nTextureState 0\nBlend\nFactor 1e30\nend\nend\nend\nend\nend\n");
    dir.Write("Effect/negative.fx", head + "state\nTextureState 0\nBlend\nFactor -1\nend\nend\nend\nend\nend\n");
    dir.Write("Effect/high.fx", head + "vs\nfilename .\\Effect\\lit.vsh\nparam 2147483647 World\nend\nend\nend\n");
    dir.Write("Effect/low.fx", head + "vs\nfilename .\\Effect\\lit.vsh\nparam -2 InvWorld\nend\nend\nend\n");
    dir.Write("Effect/pixel.fx", head + "ps\nfilename .\\Effect\\lit.vsh\nparam 32 Color\nend\nend\nend\n");
    dir.Write("Effect/value.mtrl", "V\nshadow\nmid\n.\\Effect\\lit.fx\ntechnique fixed\npass\nvalue -3 1 2 3 4\nend\nend\n");
    Start();
    const struct {
        const char* file;
        int type;
        const char* reason;
    } cases[] = {{".\\Effect\\far.decl", ResVertexDecl, "far.decl:3: the element does not fit the stride"},
                 {".\\Effect\\factor.fx", ResEffect, "factor.fx:10: a Factor is an ARGB word"},
                 {".\\Effect\\negative.fx", ResEffect, "negative.fx:10: a Factor is an ARGB word"},
                 {".\\Effect\\high.fx", ResEffect, "high.fx:9: a vertex shader register is -1 (unused) or 0 to 255"},
                 {".\\Effect\\low.fx", ResEffect, "low.fx:9: a vertex shader register"},
                 {".\\Effect\\pixel.fx", ResEffect, "pixel.fx:9: a pixel shader register is -1 (unused) or 0 to 31"},
                 {".\\Effect\\value.mtrl", ResMaterial, "value.mtrl:7: a value's register is 0 to 255"}};
    for (const auto& c : cases) {
        warnings.clear();
        EXPECT_EQ(resources.CreateResource(c.file, c.type, true), nullptr) << c.file;
        ASSERT_FALSE(warnings.empty()) << c.file;
        EXPECT_NE(warnings.back().find(c.reason), std::string::npos) << warnings.back();
    }
}

TEST_F(AssetFormatsTest, MaterialPicksItsVariantAndTextureResolution) {
    Start();
    auto* material = Create<Material>(".\\Effect\\lit.mtrl", ResMaterial);
    ASSERT_NE(material, nullptr) << (warnings.empty() ? "" : warnings[0]);
    ASSERT_NE(material->effect, nullptr);
    EXPECT_EQ(material->effect->GetFileName(), ".\\Effect\\lit.fx"); // "shadow", then "mid", not the first variant
    ASSERT_EQ(material->passCount, 2);
    const MaterialPass& pass = *material->passes[0];
    EXPECT_EQ(pass.valueCount, 1);
    EXPECT_EQ(pass.registers[0], 4);
    EXPECT_EQ(pass.values[0].w, 4);
    ASSERT_EQ(pass.textureCount, 2);
    EXPECT_EQ(pass.textures[0]->GetFileName(), ".\\Entity\\crate_h.tga");
    EXPECT_EQ(pass.textures[1]->GetFileName(), ".\\Entity\\crate.tga");
    EXPECT_EQ(material->passes[1]->id, pass.id + 1);
    // A second cached load shares the object and its pass ids.
    EXPECT_EQ(Create<Material>(".\\Effect\\lit.mtrl", ResMaterial), material);
    resources.ReleaseResource(material);
    resources.ReleaseResource(material);
    EXPECT_EQ(renderer.LiveTextures(), 0);
    EXPECT_EQ(TextureVariantName(".\\UI\\a.b.tga", 0), ".\\UI\\a_l.b.tga");
}

TEST_F(AssetFormatsTest, DeclarationsKeepEightElementsAndMeshesFlipV) {
    std::string nine = "nine\n64\n";
    for (int i = 0; i < 9; ++i)
        nine += std::to_string(i * 4) + " FLOAT1 TEXCOORD " + std::to_string(i % 8) + "\n";
    dir.Write("Effect/nine.decl", nine);
    dir.Write("Entity/quad.mesh", "quad\n.\\Effect\\lit.mtrl\nnone\n-1 0 -1\n1 0 1\n3\n1\n"
                                  "0 0 0\n0 1 0\n0.25 0.25\n1 0 0\n"
                                  "1 0 0\n0 1 0\n1 0\n1 0 0\n"
                                  "0 0 1\n0 1 0\n0 1\n1 0 0\n"
                                  "0 2 1\n");
    Start();
    auto* decl = Create<VertexDecl>(".\\Effect\\nine.decl", ResVertexDecl);
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->elementCount, 8);
    resources.ReleaseResource(decl);

    auto* mesh = Create<Mesh>(".\\Entity\\quad.mesh", ResMesh);
    ASSERT_NE(mesh, nullptr) << (warnings.empty() ? "" : warnings[0]);
    EXPECT_EQ(mesh->boneIndex, -1);
    EXPECT_EQ(mesh->GetTriangleCount(), 1);
    EXPECT_EQ(mesh->boundsMax.x, 1);
    const std::vector<uint8_t>* bytes = renderer.BufferBytes(mesh->vertexBuffer->handle);
    ASSERT_NE(bytes, nullptr);
    float uv[2];
    std::memcpy(uv, bytes->data() + 24, 8); // vertex 0's texture coordinate
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.75f);
    EXPECT_TRUE(mesh->vertexBuffer->positions.empty()); // the CPU copy is freed after the upload
    resources.ReleaseResource(mesh);
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

TEST_F(AssetFormatsTest, MeshesRefuseIndicesPastTheirVertices) {
    dir.Write("Entity/bad.mesh", "bad\n.\\Effect\\lit.mtrl\nnone\n0 0 0\n1 1 1\n1\n1\n0 0 0\n0 1 0\n0 0\n1 0 0\n0 0 7\n");
    Start();
    EXPECT_EQ(Create<Mesh>(".\\Entity\\bad.mesh", ResMesh), nullptr);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("bad.mesh:12: a triangle names a vertex past the vertex count"), std::string::npos)
        << warnings.back();
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

TEST_F(AssetFormatsTest, ShadowVolumesOfACubeOnBothPaths) {
    dir.Write("Entity/cube.shadow", CubeHullText(".\\Effect\\shadow.fx", -1));
    Start();
    const Vector4 down{0, -1, 0, 0};
    const struct {
        const char* tier;
        int triangles;
    } paths[] = {{"fixed", 8}, {"tech20", 4}};
    for (const auto& p : paths) {
        renderer.SetTechnique(p.tier);
        auto* shadow = static_cast<ShadowMesh*>(resources.CreateResource(".\\Entity\\cube.shadow", ResShadowMesh, false));
        ASSERT_NE(shadow, nullptr) << p.tier << (warnings.empty() ? "" : warnings[0]);
        EXPECT_EQ(shadow->cpuExtrusion, std::string(p.tier) == "fixed");
        shadow->BuildShadowVolume(down, Matrix4{});
        EXPECT_EQ(shadow->GetTriangleCount(), p.triangles) << p.tier;
        renderer.ClearCalls();
        shadow->BuildShadowVolume(down, Matrix4{});                 // the same light: nothing is rebuilt
        shadow->BuildShadowVolume(Vector4{0, -1, 0, 1}, Matrix4{}); // a point light casts nothing
        EXPECT_EQ(renderer.CountCalls("LockIndexBuffer"), 0) << p.tier;
        shadow->OnDeviceLost();
        shadow->OnDeviceRestore();
        renderer.ClearCalls();
        shadow->BuildShadowVolume(down, Matrix4{}); // after a restore the first build always runs
        EXPECT_EQ(renderer.CountCalls("LockIndexBuffer"), 1) << p.tier;
        EXPECT_EQ(shadow->GetTriangleCount(), p.triangles);
        if (std::string(p.tier) == "fixed") {
            // The extruded copy of a top corner (on the silhouette) goes along the light to just below the
            // ground, not the whole fixed distance.
            const std::vector<uint8_t>* bytes = renderer.BufferBytes(shadow->vertexBuffer->handle);
            float q[3];
            std::memcpy(q, bytes->data() + 12 * (8 + 3), 12);
            EXPECT_FLOAT_EQ(q[1], -ShadowMesh::kGroundMargin);
        }
        resources.ReleaseResource(shadow);
    }
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

// On the CPU path each silhouette vertex is extruded along the light until it is a margin below the ground:
// a caster raised or lowered is built again (its volume still ends there), one moved sideways is not, and a
// light that grazes the ground takes the fixed distance. A software rasteriser takes this path with the
// shader technique's four-float positions (w = 1) instead of the apex at infinity.
TEST_F(AssetFormatsTest, CpuVolumesEndJustBelowTheGround) {
    dir.Write("Entity/cube.shadow", CubeHullText(".\\Effect\\shadow.fx", -1));
    Start();
    const struct {
        const char* tier;
        bool software;
        int floats;
    } paths[] = {{"fixed", false, 3}, {"tech20", true, 4}};
    for (const auto& p : paths) {
        renderer.SetTechnique(p.tier);
        renderer.SetSoftwareRasterizerCap(p.software);
        auto* shadow = static_cast<ShadowMesh*>(resources.CreateResource(".\\Entity\\cube.shadow", ResShadowMesh, false));
        ASSERT_NE(shadow, nullptr) << p.tier << (warnings.empty() ? "" : warnings[0]);
        EXPECT_TRUE(shadow->cpuExtrusion) << p.tier;
        const size_t stride = 4 * static_cast<size_t>(p.floats);
        // The extruded copy of vertex 3 (a top corner at y = 1), in world space for a caster raised by `lift`.
        auto extrudedY = [&](float lift) {
            float q[4] = {0, 0, 0, 0};
            std::memcpy(q, renderer.BufferBytes(shadow->vertexBuffer->handle)->data() + stride * (8 + 3), stride);
            if (p.floats == 4) {
                EXPECT_EQ(q[3], 1.0f) << p.tier;
            }
            return q[1] + lift;
        };
        Matrix4 raised;
        raised.At(3, 1) = 10;
        shadow->BuildShadowVolume(Vector4{0, -1, 0, 0}, raised);
        EXPECT_FLOAT_EQ(extrudedY(10), -ShadowMesh::kGroundMargin) << p.tier;
        Matrix4 moved = raised;
        moved.At(3, 0) = 50;
        renderer.ClearCalls();
        shadow->BuildShadowVolume(Vector4{0, -1, 0, 0}, moved);
        EXPECT_EQ(renderer.CountCalls("LockIndexBuffer"), 0) << p.tier;
        shadow->BuildShadowVolume(Vector4{0, -1, 0, 0}, Matrix4{});
        EXPECT_EQ(renderer.CountCalls("LockIndexBuffer"), 1) << p.tier;
        EXPECT_FLOAT_EQ(extrudedY(0), -ShadowMesh::kGroundMargin) << p.tier;
        // A slanted light: the point lands below the ground at the same depth, further along x.
        shadow->BuildShadowVolume(Vector4{0.6f, -0.8f, 0, 0}, Matrix4{});
        EXPECT_NEAR(extrudedY(0), -ShadowMesh::kGroundMargin, 1e-5) << p.tier;
        // A grazing or rising light still closes the volume below the ground, however tall the caster (a
        // volume ending in mid-air streaks): it is taken as falling at the least slope.
        for (const float y : {-0.01f, 0.0f, 0.3f}) {
            shadow->BuildShadowVolume(Vector4{1, y, 0, 0}, raised);
            EXPECT_NEAR(extrudedY(10), -ShadowMesh::kGroundMargin, 1e-3) << p.tier << " light y " << y;
        }
        resources.ReleaseResource(shadow);
    }
    renderer.SetSoftwareRasterizerCap(false);
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

TEST_F(AssetFormatsTest, ShadowMeshesRefuseDeclarationsTheyCannotWriteInto) {
    // The volume writes whole positions at offset 0 of each vertex: a narrower or other first element would
    // be written past the buffer.
    const struct {
        const char* tier;
        const char* decl;
        bool loads;
    } cases[] = {{"fixed", "narrow\n4\n0 FLOAT1 POSITION 0\n", false},
                 {"fixed", "normal\n12\n0 FLOAT3 NORMAL 0\n", false},
                 {"fixed", "late\n24\n12 FLOAT3 POSITION 0\n", false},
                 {"fixed", "wide\n16\n0 FLOAT3 POSITION 0\n12 COLOR COLOR 0\n", true},
                 {"tech20", "three\n12\n0 FLOAT3 POSITION 0\n", false},
                 {"tech20", "four\n16\n0 FLOAT4 POSITION 0\n", true}};
    Start();
    for (const auto& c : cases) {
        dir.Write("Effect/odd.decl", c.decl);
        dir.Write("Effect/odd.fx",
                  std::string("Odd\ntechnique ") + c.tier + "\ndecl .\\Effect\\odd.decl\npass\nShadow\n1\nend\nend\n");
        dir.Write("Entity/odd.shadow", CubeHullText(".\\Effect\\odd.fx", -1));
        ASSERT_TRUE(fs.Rescan());
        renderer.SetTechnique(c.tier);
        // A manager of its own per case: declarations and effects are shared by name.
        CResourceManager own;
        ScopedGlobal<ResourceManager> slot{g_resourceManager, &own};
        ResourceManager* fresh = &own;
        warnings.clear();
        auto* shadow = static_cast<ShadowMesh*>(fresh->CreateResource(".\\Entity\\odd.shadow", ResShadowMesh, false));
        EXPECT_EQ(shadow != nullptr, c.loads) << c.decl;
        if (shadow) {
            shadow->BuildShadowVolume(Vector4{0.3f, -1, 0.2f, 0}, Matrix4{});
            fresh->ReleaseResource(shadow);
        } else {
            ASSERT_FALSE(warnings.empty());
            EXPECT_NE(warnings.front().find("must start with a position of"), std::string::npos) << warnings.front();
        }
    }
}

TEST_F(AssetFormatsTest, EveryCopyOfAShaderPathHullKeepsItsOwnApex) {
    dir.Write("Entity/cube.shadow", CubeHullText(".\\Effect\\shadow.fx", -1));
    Start();
    renderer.SetTechnique("tech20");
    auto* a = static_cast<ShadowMesh*>(resources.CreateResource(".\\Entity\\cube.shadow", ResShadowMesh, false));
    auto* b = static_cast<ShadowMesh*>(resources.CreateResource(".\\Entity\\cube.shadow", ResShadowMesh, false));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The same light, two copies turned differently: each apex holds its own object-space light.
    Matrix4 turned;
    turned.At(0, 0) = 0, turned.At(0, 2) = -1, turned.At(2, 0) = 1, turned.At(2, 2) = 0; // a quarter turn about y
    const Vector4 light{1, -1, 0, 0};
    a->BuildShadowVolume(light, Matrix4{});
    b->BuildShadowVolume(light, turned);
    float apexA[4], apexB[4];
    std::memcpy(apexA, renderer.BufferBytes(a->vertexBuffer->handle)->data() + 16 * a->apexIndex, 16);
    std::memcpy(apexB, renderer.BufferBytes(b->vertexBuffer->handle)->data() + 16 * b->apexIndex, 16);
    EXPECT_FLOAT_EQ(apexA[0], 1);
    EXPECT_FLOAT_EQ(apexA[2], 0);
    EXPECT_FLOAT_EQ(apexB[0], 0);
    EXPECT_FLOAT_EQ(std::fabs(apexB[2]), 1);
    resources.ReleaseResource(a);
    resources.ReleaseResource(b);
    EXPECT_EQ(renderer.LiveBuffers(), 0);
}

// --- Animation --------------------------------------------------------------------------------------------

// Two bones along x: the root at the origin, the second one unit out; both bind poses are identity
// rotations, so the offsets are the inverse bind translations.
constexpr const char* kSkeleton = "2\n"
                                  "root\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                  "tip\n0\n1 0 0\n0 1 0\n0 0 1\n1 0 0\n1 0 0\n0 1 0\n0 0 1\n-1 0 0\n";

// A strip of three vertices along x: one on the root only, one shared half and half, one on the tip.
constexpr const char* kSkin = "strip\n3\n"
                              "0 0 0\n0 1 0\n0.25 0.25\n1 0 0\n1\n0 1\n"
                              "1 0 0\n0 1 0\n0.5 0.25\n1 0 0\n2\n0 0.5\n1 0.5\n"
                              "2 0 0\n0 1 0\n1 0.25\n1 0 0\n1\n1 1\n";

class AnimationTest : public AssetFormatsTest {
protected:
    void SetUp() override {
        AssetFormatsTest::SetUp();
        dir.Write("Entity/strip.skel", kSkeleton);
        dir.Write("Entity/strip.skin", kSkin);
        // The tip bends 90 degrees about z over one second (31 frames): keys at 0 and at the end.
        std::string clip = ".\\Entity\\strip.skel\n31\ntip\n1\n1 0 0\n31\n";
        for (int f = 0; f <= 30; ++f) {
            const float a = 3.14159265f / 2 * static_cast<float>(f) / 30 / 2; // half angle
            clip += std::to_string(std::cos(a)) + " 0 0 " + std::to_string(std::sin(a)) + "\n";
        }
        dir.Write("Entity/bend.anim", clip);
        Start();
        skeleton = Create<Skeleton>(".\\Entity\\strip.skel", ResSkeleton);
        ASSERT_NE(skeleton, nullptr) << (warnings.empty() ? "" : warnings[0]);
    }
    void TearDown() override { resources.ReleaseResource(skeleton); }
    Skeleton* skeleton = nullptr;
};

TEST_F(AnimationTest, AClipBendsTheStripAsComputedByHand) {
    auto* skin = Create<Skin>(".\\Entity\\strip.skin", ResSkin);
    auto* clip = Create<KeyFrame>(".\\Entity\\bend.anim", ResKeyFrame);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(clip, nullptr) << (warnings.empty() ? "" : warnings[0]);
    EXPECT_EQ(skeleton->FindBone("tip"), 1);
    EXPECT_EQ(skin->texCoords[0].y, 0.25f); // skins keep v as written
    Pose pose(skeleton);
    // The bind pose leaves the rest positions where they are.
    EXPECT_NEAR(SkinPoint(*skin, 2, pose.Final()).x, 2, 1e-5);
    pose.StartClip(clip, false, 0);
    // The end: the tip turned a quarter about z at its joint at x = 1 (with row vectors a positive angle
    // turns +x towards -y).
    pose.AdvanceAnimation(1000 - 0.001f);
    const Vector3 tip = SkinPoint(*skin, 2, pose.Final());
    EXPECT_NEAR(tip.x, 1, 1e-3);
    EXPECT_NEAR(tip.y, -1, 1e-3);
    // The shared vertex sits on the joint: both bones keep it at (1, 0, 0).
    const Vector3 joint = SkinPoint(*skin, 1, pose.Final());
    EXPECT_NEAR(joint.x, 1, 1e-4);
    EXPECT_NEAR(joint.y, 0, 1e-4);
    // Halfway: 45 degrees.
    pose.StartClip(clip, false, 0);
    pose.AdvanceAnimation(500);
    const Vector3 half = SkinPoint(*skin, 2, pose.Final());
    EXPECT_NEAR(half.x, 1 + std::cos(3.14159265f / 4), 1e-3);
    EXPECT_NEAR(half.y, -std::sin(3.14159265f / 4), 1e-3);
    resources.ReleaseResource(clip);
    resources.ReleaseResource(skin);
}

TEST_F(AnimationTest, SkinningIntoAVertexBufferMatchesTheSumOfBones) {
    auto* skin = Create<Skin>(".\\Entity\\strip.skin", ResSkin);
    auto* clip = Create<KeyFrame>(".\\Entity\\bend.anim", ResKeyFrame);
    auto* decl = Create<VertexDecl>(".\\Effect\\posnormuv.decl", ResVertexDecl);
    ASSERT_TRUE(skin && clip && decl);
    Pose pose(skeleton);
    pose.StartClip(clip, false, 0);
    pose.AdvanceAnimation(400);
    std::vector<uint8_t> bytes(32 * 3, 0xEE);
    SkinVertices(*skin, pose.Final(), *decl, bytes.data(), 3);
    for (size_t v = 0; v < 3; ++v) {
        const Vector3 expected = SkinPoint(*skin, v, pose.Final());
        float p[3], uv[2];
        std::memcpy(p, bytes.data() + 32 * v, 12);
        std::memcpy(uv, bytes.data() + 32 * v + 24, 8);
        EXPECT_NEAR(p[0], expected.x, 1e-5) << v;
        EXPECT_NEAR(p[1], expected.y, 1e-5) << v;
        EXPECT_EQ(uv[1], 0.25f);
    }
    // Without bones the rest pose is written.
    SkinVertices(*skin, {}, *decl, bytes.data(), 3);
    float p[3];
    std::memcpy(p, bytes.data() + 64, 12);
    EXPECT_EQ(p[0], 2);
    for (Resource* r : std::initializer_list<Resource*>{skin, clip, decl})
        resources.ReleaseResource(r);
}

TEST_F(AnimationTest, ASkinnedMeshKeepsItsPoseThroughADeviceRestore) {
    dir.Write("Entity/strip.smesh", "strip\n.\\Effect\\lit.mtrl\n.\\Entity\\strip.skin\n0 0 0\n2 1 0\n3\n1\n0 1 2\nnone\n");
    ASSERT_TRUE(fs.Rescan());
    auto* mesh = Create<SkinMesh>(".\\Entity\\strip.smesh", ResSkinMesh, false);
    auto* clip = Create<KeyFrame>(".\\Entity\\bend.anim", ResKeyFrame);
    ASSERT_TRUE(mesh && clip) << (warnings.empty() ? "" : warnings.back());
    Pose pose(skeleton);
    pose.StartClip(clip, false, 0);
    pose.AdvanceAnimation(400);
    mesh->UpdateSkin(pose.Final());
    const std::vector<uint8_t> posed = *renderer.BufferBytes(mesh->vertexBuffer->handle);
    mesh->OnDeviceLost();
    mesh->OnDeviceRestore();
    ASSERT_NE(renderer.BufferBytes(mesh->vertexBuffer->handle), nullptr);
    EXPECT_EQ(*renderer.BufferBytes(mesh->vertexBuffer->handle), posed);
    resources.ReleaseResource(mesh);
    resources.ReleaseResource(clip);
}

TEST_F(AnimationTest, ClipsEndOrLoopAtTheirLength) {
    auto* clip = Create<KeyFrame>(".\\Entity\\bend.anim", ResKeyFrame);
    ASSERT_NE(clip, nullptr);
    Pose pose(skeleton);
    pose.StartClip(clip, false, 100);
    pose.AdvanceAnimation(100 + 999);
    const Matrix4 last = pose.Local()[1];
    pose.AdvanceAnimation(100 + 1001); // past the length: the clip ends and the pose stays
    EXPECT_FALSE(pose.IsPlaying());
    EXPECT_EQ(std::memcmp(pose.Local()[1].m, last.m, sizeof last.m), 0);
    pose.StartClip(clip, true, 0);
    pose.AdvanceAnimation(1000 + 10); // loops: samples at 10 ms
    Pose reference(skeleton);
    reference.StartClip(clip, true, 0);
    reference.AdvanceAnimation(10);
    EXPECT_TRUE(pose.IsPlaying());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pose.Local()[1].m[i], reference.Local()[1].m[i], 1e-4);
    resources.ReleaseResource(clip);
}

TEST_F(AnimationTest, BrokenFilesFailWithTheirLine) {
    dir.Write("Entity/orphan.skel", "2\nroot\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                    "late\n5\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n");
    dir.Write("Entity/nan.skel", "1\nroot\n0\n1 0 0\nnan 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n");
    dir.Write("Entity/far.skin", "far\n1\n0 0 0\n0 1 0\n0 0\n1 0 0\n1\n999 1\n");
    dir.Write("Entity/nobone.anim", ".\\Entity\\strip.skel\n2\nelbow\n0\n0\n");
    ASSERT_TRUE(fs.Rescan());
    const struct {
        const char* file;
        int type;
        const char* reason;
    } cases[] = {{".\\Entity\\orphan.skel", ResSkeleton, "orphan.skel:13: a bone's parent must come before it"},
                 {".\\Entity\\nan.skel", ResSkeleton, "nan.skel:5: a matrix row is three finite numbers"},
                 {".\\Entity\\far.skin", ResSkin, "far.skin:8: an influence"},
                 {".\\Entity\\nobone.anim", ResKeyFrame, "nobone.anim:3: bone elbow is not in the skeleton"}};
    for (const auto& c : cases) {
        warnings.clear();
        EXPECT_EQ(resources.CreateResource(c.file, c.type, true), nullptr) << c.file;
        ASSERT_FALSE(warnings.empty()) << c.file;
        EXPECT_NE(warnings.back().find(c.reason), std::string::npos) << warnings.back();
    }
    // A skin whose bones the pose does not have skins to the origin instead of reading past the matrices.
    auto* skin = Create<Skin>(".\\Entity\\strip.skin", ResSkin);
    const std::vector<Matrix4> oneBone(1);
    EXPECT_EQ(SkinPoint(*skin, 2, oneBone).x, 0);
    resources.ReleaseResource(skin);
}

} // namespace
} // namespace th
