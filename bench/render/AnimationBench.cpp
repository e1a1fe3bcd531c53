// Pose evaluation and CPU skinning for a model of 30 bones and 5,000 vertices with four influences each,
// against a naive reference measured side by side in one run: the matrix palette applied vertex by vertex
// and element by element (position, normal and tangent each summed over the four bone matrices, nothing
// reused). Prints bones and vertices per millisecond and the ratio to the reference.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fs/FileSystem.h"
#include "render/null/RendererNull.h"
#include "render/resources/Animation.h"
#include "render/resources/CResourceManager.h"
#include "render/resources/Geometry.h"
#include "render/resources/Mesh.h"

namespace {

using Clock = std::chrono::steady_clock;
// kFrames is the number of keys written for each bone, for positions and for rotations alike.
// kVertices goes into the skin file, sizes both output buffers and is passed to SkinVertices, so
// these must agree on it.
constexpr int kBones = 30, kVertices = 5000, kFrames = 31;

// A chain of bones along x with a clip that waves every joint; a skin whose vertices hang on four
// neighbouring bones each.
void WriteModel(const std::string& folder) {
    std::ostringstream skel, skin, clip;
    skel << kBones << '\n';
    // Bone b hangs one unit along x from bone b - 1, and the root names itself as parent. The
    // second matrix undoes the rest position: bone 5 stands at x = 5, so its offset is -5, which
    // brings a vertex into that bone's own space.
    for (int b = 0; b < kBones; ++b) {
        skel << "bone" << b << '\n' << (b == 0 ? 0 : b - 1) << '\n';
        skel << "1 0 0\n0 1 0\n0 0 1\n" << (b == 0 ? 0 : 1) << " 0 0\n";
        skel << "1 0 0\n0 1 0\n0 0 1\n" << -b << " 0 0\n";
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0, 1);
    skin << "model\n" << kVertices << '\n';
    for (int v = 0; v < kVertices; ++v) {
        const float x = unit(random) * (kBones - 1);
        skin << x << ' ' << unit(random) << ' ' << unit(random) << "\n0 1 0\n0.5 0.5\n1 0 0\n4\n";
        // The clamp keeps all four bones inside the chain: x = 28.3 would start at bone 28 and run
        // to 31, so it starts at 26 and ends at 29. The weights 0.4 + 3 x 0.2 add up to 1.
        const int first = std::min(static_cast<int>(x), kBones - 4);
        for (int k = 0; k < 4; ++k)
            skin << first + k << ' ' << (k == 0 ? 0.4 : 0.2) << '\n';
    }
    clip << ".\\model.skel\n" << kFrames << '\n';
    for (int b = 0; b < kBones; ++b) {
        clip << "bone" << b << '\n' << kFrames << '\n';
        for (int f = 0; f < kFrames; ++f)
            clip << (b == 0 ? 0 : 1) << " 0 " << 0.01 * f << '\n';
        clip << kFrames << '\n';
        for (int f = 0; f < kFrames; ++f) {
            // The quaternion takes the cosine and sine of half the angle, which keeps it at unit
            // length. The angle swings within 0.3 radians, and adding b shifts the phase, so that
            // neighbouring joints do not move in step.
            const double half = 0.3 * std::sin(f * 0.2 + b) / 2;
            clip << std::cos(half) << " 0 0 " << std::sin(half) << '\n';
        }
    }
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // main loads them.
    std::ofstream(folder + "/model.skel") << skel.str();
    std::ofstream(folder + "/model.skin") << skin.str();
    std::ofstream(folder + "/model.anim") << clip.str();
    // The stride of 44 is 12 + 12 + 8 + 12 bytes, and the offsets are the running sums of those
    // sizes.
    std::ofstream(folder + "/model.decl") << "model\n44\n0 FLOAT3 POSITION 0\n12 FLOAT3 NORMAL 0\n24 FLOAT2 TEXCOORD 0\n"
                                             "32 FLOAT3 TANGENT 0\n";
}

// The reference: every element of every vertex summed over its bones' full 4 x 4 matrices.
void NaiveSkin(const th::Skin& skin, const std::vector<th::Matrix4>& bones, const th::VertexDecl& decl, uint8_t* out) {
    for (size_t j = 0; j < skin.positions.size(); ++j)
        for (int e = 0; e < decl.elementCount; ++e) {
            const th::VertexElement& el = decl.elements[e];
            const th::Influence& in = skin.influences[j];
            const th::Vector3* source = el.usage == th::UsagePosition  ? &skin.positions[j]
                                        : el.usage == th::UsageNormal  ? &skin.normals[j]
                                        : el.usage == th::UsageTangent ? &skin.tangents[j]
                                                                       : nullptr;
            uint8_t* at = out + j * static_cast<size_t>(decl.stride) + static_cast<size_t>(el.offset);
            // Elements without a source vector are not blended: texture coordinates are copied as
            // their two floats, and other usages leave the output bytes untouched.
            if (!source) {
                if (el.usage == th::UsageTexCoord) std::memcpy(at, &skin.texCoords[j], 8);
                continue;
            }
            // A position takes the matrices' translation row with factor 1; normals and tangents
            // are directions, so 0 leaves it out. The sums are not normalised afterwards.
            const float w4 = el.usage == th::UsagePosition ? 1.0f : 0.0f;
            float sum[3] = {0, 0, 0};
            for (int k = 0; k < in.count; ++k) {
                const th::Matrix4& m = bones[static_cast<size_t>(in.bones[k])];
                for (int c = 0; c < 3; ++c)
                    sum[c] += in.weights[k] *
                              (source->x * m.At(0, c) + source->y * m.At(1, c) + source->z * m.At(2, c) + w4 * m.At(3, c));
            }
            std::memcpy(at, sum, 12);
        }
}

template <class F>
double BestMs(int rounds, F&& work) {
    // The minimum over the rounds is kept because interruptions by the system can only lengthen a
    // round. With zero rounds the starting value 1e30 comes back.
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    const std::string folder = std::filesystem::temp_directory_path() / "tarnholt-animation-bench";
    std::filesystem::create_directories(folder);
    WriteModel(folder);
    th::FileSystem fs(folder);
    th::RendererNull renderer;
    th::CResourceManager resources;
    th::g_fileSystem = &fs;
    th::g_renderer = &renderer;
    th::g_resourceManager = &resources;
    fs.Mount();
    renderer.CreateDevice();
    auto* skeleton = static_cast<th::Skeleton*>(resources.CreateResource(".\\model.skel", th::ResSkeleton, true));
    auto* skin = static_cast<th::Skin*>(resources.CreateResource(".\\model.skin", th::ResSkin, true));
    auto* clip = static_cast<th::KeyFrame*>(resources.CreateResource(".\\model.anim", th::ResKeyFrame, true));
    auto* decl = static_cast<th::VertexDecl*>(resources.CreateResource(".\\model.decl", th::ResVertexDecl, true));
    if (!skeleton || !skin || !clip || !decl) {
        std::fprintf(stderr, "animation bench: the model did not load\n");
        return 1;
    }
    th::Pose pose(skeleton);
    pose.StartClip(clip, true, 0);
    constexpr int kPoses = 2000;
    // The clock lives outside the lambda and runs on across the rounds, so no two calls evaluate
    // the same moment: 5 x 2,000 steps of 7.3 each.
    float clock = 0;
    const double poseMs = BestMs(5, [&] {
        for (int i = 0; i < kPoses; ++i)
            pose.AdvanceAnimation(clock += 7.3f);
    });
    std::vector<uint8_t> engine(static_cast<size_t>(decl->stride) * kVertices), naive(engine.size());
    constexpr int kSkins = 40;
    // The pose stays as the last AdvanceAnimation left it, so this loop and the reference skin
    // with the same bone matrices and their outputs can be compared.
    const double skinMs = BestMs(5, [&] {
        for (int i = 0; i < kSkins; ++i)
            th::SkinVertices(*skin, pose.Final(), *decl, engine.data(), kVertices);
    });
    const double naiveMs = BestMs(5, [&] {
        for (int i = 0; i < kSkins; ++i)
            NaiveSkin(*skin, pose.Final(), *decl, naive.data());
    });
    float worst = 0; // the two must agree
    // All the elements are floats, so the interleaved buffers can be compared four bytes at a
    // time, 55,000 values in all; memcpy reads them without breaking the aliasing rules.
    for (size_t i = 0; i + 4 <= engine.size(); i += 4) {
        float a, b;
        std::memcpy(&a, &engine[i], 4);
        std::memcpy(&b, &naive[i], 4);
        worst = std::max(worst, std::fabs(a - b));
    }
    std::printf("animation: %d bones, %d vertices with 4 influences (position, normal, tangent, texture coordinate)\n", kBones,
                kVertices);
    std::printf("  pose     %.0f bones/ms (%.3f ms a pose)\n", kBones * kPoses / poseMs, poseMs / kPoses);
    std::printf("  skinning %.0f vertices/ms (%.3f ms a model)   naive %.0f vertices/ms   ratio %.2f   largest difference %g\n",
                kVertices * kSkins / skinMs, skinMs / kSkins, kVertices * kSkins / naiveMs, naiveMs / skinMs, worst);
    // The skeleton is released last, after the clip whose file names it.
    for (th::Resource* r : std::initializer_list<th::Resource*>{clip, skin, decl, skeleton})
        resources.ReleaseResource(r);
    std::filesystem::remove_all(folder);
    return 0;
}
