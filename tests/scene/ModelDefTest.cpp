// Model definitions and particle systems on the recording renderer over a real program folder: entries and
// quality switches, clips and emitters, icons, and the particle rules (cycles, fades, spread, bones).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "../render/RenderFixture.h"
#include "TestModel.h"
#include "render/resources/Animation.h"
#include "render/resources/Geometry.h"
#include "scene/ModelDef.h"
#include "scene/ParticleSystem.h"

namespace th {
namespace {

using testing::Return;

constexpr const char* kSkeleton4 = "4\n"
                                   "root\n0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                   "a\n0\n1 0 0\n0 1 0\n0 0 1\n0 1 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                   "b\n1\n1 0 0\n0 1 0\n0 0 1\n0 1 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n"
                                   "c\n2\n1 0 0\n0 1 0\n0 0 1\n0 1 0\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n";

// A particle file: lifetime 2 s, spread as given, fade-in 0.25, on a bone or not, optional trails.
std::string Particles(const char* spread, const char* cycles, const char* bone, const char* angle = "0",
                      const char* trails = "0") {
    std::string s = std::string("smoke\n0 0 0\n0 1 0\n") + bone + "16\n.\\Fx\\p.mtrl\n2\n" + spread + "\n" + cycles +
                    "\n1 0.5 0.25 1\n0 0 0 0\n0.25\n0.25\n1\n0\n" + angle + "\n1\n1\n2\n2\n2\n2\n" + trails + "\n";
    if (std::string(trails) == "1") s += ".\\Fx\\p.mtrl\n1\n0.1\n";
    return s;
}

class ModelDefTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir.Write("Fx/p.decl", "p\n24\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n20 COLOR COLOR 0\n");
        dir.Write("Fx/p.fx", "P\ntechnique fixed\ndecl .\\Fx\\p.decl\npass\nBlend\n50\nend\nend\n");
        dir.Write("Fx/p.mtrl", "P\nshadow\nlow\n.\\Fx\\p.fx\nnoshadow\nlow\n.\\Fx\\p.fx\n");
        dir.Write("Fx/smoke.prt", Particles("0", "1", "none\n"));
        dir.Write("Fx/spread.prt", Particles("1", "100", "none\n", "45"));
        dir.Write("Fx/bone.prt", Particles("0", "100", ".\\M\\four.skel\nc\n"));
        dir.Write("Fx/trail.prt", Particles("0", "100", "none\n", "0", "1"));
        dir.Write("M/four.skel", kSkeleton4);
        dir.Write("M/still.anim", ".\\M\\four.skel\n2\nc\n1\n5 0 0\n1\n1 0 0 0\n");
        dir.Write("M/empty.mdl", "Empty\n-1 0 -1\n1 1 1\n");
        dir.Write("M/machine.mdl", "Machine\n-1 0 -1\n1 2 1\nskeleton .\\M\\four.skel\nkeyframe start .\\M\\still.anim\n"
                                   "shadowmesh .\\M\\missing.shadow\nparticle smoke1 .\\Fx\\smoke.prt\n"
                                   "particle top .\\Fx\\bone.prt\nwhatever ignored\n");
        dir.Write("M/broken.mdl", "Broken\n0 0 0\n1 1 1\nmesh .\\M\\none.mesh\n");
        quality.effect = 1;
        Start();
    }

    std::unique_ptr<ModelDef> Load(const char* file) {
        auto model = std::make_unique<ModelDef>();
        if (!model->LoadModel(file)) return nullptr;
        return model;
    }
};

TEST_F(ModelDefTest, EntriesFollowTheQualitySettings) {
    auto empty = Load(".\\M\\empty.mdl");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetMeshCount(), 0);
    EXPECT_STREQ(empty->GetName(), "Empty");
    EXPECT_EQ(empty->GetBounds()[1].y, 1);
    // Shadows off: the shadow line (naming a missing file) is skipped; effect quality 1: particles load.
    quality.shadow = 0;
    auto machine = Load(".\\M\\machine.mdl");
    ASSERT_NE(machine, nullptr) << (warnings.empty() ? "" : warnings.back());
    EXPECT_EQ(machine->GetShadowMeshCount(), 0);
    EXPECT_EQ(machine->GetEmitterCount(), 2);
    EXPECT_TRUE(machine->HasSkeleton());
    quality.effect = 0;
    EXPECT_EQ(Load(".\\M\\machine.mdl")->GetEmitterCount(), 0);
    // Without effects particle lines are not read at all, so a malformed one cannot fail the model.
    dir.Write("M/oddparticle.mdl", "Odd\n-1 0 -1\n1 1 1\nparticle\nparticle nameonly\n");
    ASSERT_TRUE(fs.Rescan());
    EXPECT_NE(Load(".\\M\\oddparticle.mdl"), nullptr);
    quality.effect = 1;
    EXPECT_EQ(Load(".\\M\\oddparticle.mdl"), nullptr);
    quality.effect = 0;
    // Shadows on: the missing shadow mesh fails the model with both messages.
    quality.shadow = 1;
    errors.clear();
    EXPECT_EQ(Load(".\\M\\machine.mdl"), nullptr);
    EXPECT_EQ(errors.back(), "Failed to create shadow mesh: .\\M\\missing.shadow\n");
    errors.clear();
    EXPECT_EQ(Load(".\\M\\broken.mdl"), nullptr);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"Failed to create mesh: .\\M\\none.mesh\n", "Failed to create mesh: .\\M\\none.mesh\n"}));
}

TEST_F(ModelDefTest, ClipsAndEmittersPlayByName) {
    quality.shadow = 0;
    auto model = Load(".\\M\\machine.mdl");
    ASSERT_NE(model, nullptr);
    model->PlayAnimation("start", true);
    EXPECT_TRUE(model->pose.IsPlaying());
    model->AdvanceAnimation(10);
    const float moved = model->pose.Final()[3].At(3, 0);
    EXPECT_FLOAT_EQ(moved, 5);              // bone c's track puts it at x = 5
    model->PlayAnimation("unknown", false); // stops the clip, keeps the pose
    EXPECT_FALSE(model->pose.IsPlaying());
    EXPECT_FLOAT_EQ(model->pose.Final()[3].At(3, 0), moved);
    model->PlayAnimation("Stop", false); // the bind pose
    EXPECT_FLOAT_EQ(model->pose.Final()[3].At(3, 1), 3);

    // An emitter on bone c starts at final[c] x W.
    Matrix4 world;
    world.At(3, 2) = 10;
    model->PlayEmitter("top", true, world);
    ParticleSystem& top = *model->emitters.at("top");
    EXPECT_TRUE(top.IsOn());
    EXPECT_FLOAT_EQ(top.particles[0].spawnPosition.y, 3);
    EXPECT_FLOAT_EQ(top.particles[0].spawnPosition.z, 10);
    model->PlayEmitter("smoke1", true, world);
    model->PlayEmitter("Stop", true, world); // every emitter off, none started
    EXPECT_FALSE(top.IsOn());
    EXPECT_FALSE(model->emitters.at("smoke1")->IsOn());
}

TEST_F(ModelDefTest, IconsNeedCreatingFirst) {
    auto model = Load(".\\M\\empty.mdl");
    model->SetIconTexture(2);
    model->SetIconVisible(true);
    EXPECT_FALSE(model->IsIconVisible());
    EXPECT_FALSE(model->AddIconTexture(".\\x.tga"));
    EXPECT_FALSE(model->CreateIcon(1, 1, 0)); // no ".\Effect\Icon.decl" in this folder
    dir.Write("Effect/Icon.decl", "icon\n20\n0 FLOAT3 POSITION 0\n12 FLOAT2 TEXCOORD 0\n");
    dir.Write("UI/i.tga", Tga(1, 1, 24, "abc"));
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(model->CreateIcon(1, 0.5f, 2));
    EXPECT_TRUE(model->AddIconTexture(".\\UI\\i.tga"));
    model->SetIconVisible(true);
    EXPECT_TRUE(model->IsIconVisible());
    model->UpdateIcon(Matrix4{}, Matrix4{});
    const std::vector<uint8_t>* bytes = renderer.BufferBytes(model->icon->vertexBuffer->handle);
    float first[5];
    std::memcpy(first, bytes->data(), 20);
    EXPECT_FLOAT_EQ(first[0], -1); // centre x 0 - half width
    EXPECT_FLOAT_EQ(first[1], 3);  // centre y 0.5 + offset 2 + half height 0.5
    EXPECT_FLOAT_EQ(first[4], 0);
}

TEST_F(ModelDefTest, ParticlesFadeInAndTheEmitterSwitchesOffAfterItsCycles) {
    ParticleSystem smoke;
    ASSERT_TRUE(smoke.LoadParticles(".\\Fx\\smoke.prt")) << (warnings.empty() ? "" : warnings.back());
    // Fade-in 0.25 of 2 s: half the start colour at 250 ms, all of it at 500 ms.
    EXPECT_EQ(smoke.ColourAt(250), PackColor(Color{0.5f, 0.25f, 0.125f, 0.5f}));
    EXPECT_EQ(smoke.ColourAt(500), PackColor(Color{1, 0.5f, 0.25f, 1}));
    smoke.StartEmitter(true, Matrix4{});
    Matrix4 view;
    EXPECT_TRUE(smoke.UpdateEmitter(16, Matrix4{}, view));
    EXPECT_EQ(smoke.ParticleQuads(), 16); // spread 0: all born at once
    EXPECT_TRUE(smoke.UpdateEmitter(1999, Matrix4{}, view));
    EXPECT_FALSE(smoke.UpdateEmitter(2000, Matrix4{}, view)); // one cycle of 2 s
    EXPECT_FALSE(smoke.IsOn());
}

TEST_F(ModelDefTest, SpreadConesAndTrails) {
    ParticleSystem spread, trail;
    ASSERT_TRUE(spread.LoadParticles(".\\Fx\\spread.prt"));
    ASSERT_TRUE(trail.LoadParticles(".\\Fx\\trail.prt"));
    spread.StartEmitter(true, Matrix4{});
    for (const auto& p : spread.particles)
        EXPECT_GE(p.direction.y, std::cos(45 * 3.14159265f / 180) - 1e-4f); // within 45 degrees of +y
    // Spread 1 s: some particles wait to be born, and only the born ones' quads are locked and uploaded.
    renderer.ClearCalls();
    spread.UpdateEmitter(500, Matrix4{}, Matrix4{});
    EXPECT_GT(spread.ParticleQuads(), 0);
    EXPECT_LT(spread.ParticleQuads(), 16);
    const std::string lock = "LockVertexBuffer 0 " + std::to_string(4 * spread.ParticleQuads() * ParticleSystem::kVertexBytes);
    EXPECT_EQ(std::count_if(renderer.Calls().begin(), renderer.Calls().end(),
                            [&](const std::string& call) { return call.starts_with(lock + " "); }),
              1);
    trail.StartEmitter(true, Matrix4{});
    trail.UpdateEmitter(300, Matrix4{}, Matrix4{});
    EXPECT_EQ(trail.TrailQuads(), 0); // one point a trail makes no segment
}

TEST_F(ModelDefTest, TrailPointsStartAtTheirParticlesBirth) {
    // Trail interval 0.1 s: 50 ms after the particle's birth, point 0 (age -50 ms) is within one interval
    // of its own birth, so it counts as born at age 0 and the first segment shows at once.
    std::string text = Particles("0", "100", "none\n", "0", "1");
    text.replace(text.rfind(".\\Fx\\p.mtrl\n1\n0.1\n"), std::string(".\\Fx\\p.mtrl\n1\n0.1\n").size(), ".\\Fx\\p.mtrl\n3\n0.1\n");
    dir.Write("Fx/trail3.prt", text);
    ASSERT_TRUE(fs.Rescan());
    ParticleSystem trail;
    ASSERT_TRUE(trail.LoadParticles(".\\Fx\\trail3.prt")) << (warnings.empty() ? "" : warnings.back());
    trail.StartEmitter(true, Matrix4{});
    const float start = trail.previousClock;
    trail.UpdateEmitter(start + 150, Matrix4{}, Matrix4{});
    // Ages 150 ms: points at 50, 0 (clamped from -50) and -150 (unborn).
    const auto& p = trail.particles[0];
    EXPECT_FLOAT_EQ(trail.trailArray[static_cast<size_t>(p.firstTrail)].age, 50);
    EXPECT_FLOAT_EQ(trail.trailArray[static_cast<size_t>(p.firstTrail + 1)].age, 0);
    EXPECT_LT(trail.trailArray[static_cast<size_t>(p.firstTrail + 2)].age, -100);
    EXPECT_EQ(trail.TrailQuads(), 16); // one segment a particle, from its first update on
}

TEST_F(ModelDefTest, LifetimesUnderAMillisecondAreRefusedAndLongPausesCostNothing) {
    std::string tiny = Particles("0", "1000000000", "none\n");
    tiny.replace(tiny.find("\n2\n0\n"), 5, "\n1e-30\n0\n");
    dir.Write("Fx/tiny.prt", tiny);
    ASSERT_TRUE(fs.Rescan());
    ParticleSystem particles;
    EXPECT_FALSE(particles.LoadParticles(".\\Fx\\tiny.prt"));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("the lifetime must be at least a millisecond"), std::string::npos) << warnings.back();
    // A billion cycles of 2 s, then a pause of many cycles: counted at once, and the emitter goes on.
    std::string many = Particles("0", "1000000000", "none\n");
    dir.Write("Fx/many.prt", many);
    ASSERT_TRUE(fs.Rescan());
    ASSERT_TRUE(particles.LoadParticles(".\\Fx\\many.prt"));
    particles.StartEmitter(true, Matrix4{});
    EXPECT_TRUE(particles.UpdateEmitter(particles.previousClock + 2.0e6f + 500, Matrix4{}, Matrix4{}));
    EXPECT_EQ(particles.cyclesDone, 1000);
    EXPECT_NEAR(particles.emitterTime, 500, 1);
}

TEST_F(ModelDefTest, TheTestModelIsBuiltAtTheSizeAskedWithBoundsThatHoldIt) {
    // The scene benchmark draws this machine at five times its size: its bounds, which culling uses, must
    // grow with it.
    std::string error;
    ASSERT_TRUE(WriteTestModel(dir.Path(), error, 5)) << error;
    ASSERT_TRUE(fs.Rescan());
    quality.shadow = 1;
    auto model = Load(kTestModelPath);
    ASSERT_NE(model, nullptr) << (warnings.empty() ? "" : warnings.back());
    const Vector3* bounds = model->GetBounds();
    EXPECT_FLOAT_EQ(bounds[1].x, 7.5f);
    EXPECT_FLOAT_EQ(bounds[1].y, 17);
    for (const BaseMesh* mesh : model->meshes) {
        EXPECT_GE(mesh->boundsMin.x, bounds[0].x);
        EXPECT_LE(mesh->boundsMax.y, bounds[1].y);
        EXPECT_LE(mesh->boundsMax.z, bounds[1].z);
    }
}

} // namespace
} // namespace th
