// Skeletal animation: skeletons (bones with parents, bind transforms and offsets), skins (rest-pose
// vertices with up to four bone influences) and key-frame clips sampled at 30 frames a second, and the
// pose a model keeps: the bind pose, a playing clip, and its evaluation into skinning matrices.
#pragma once

#include <string>
#include <vector>

#include "core/math/MathTypes.h"
#include "render/resources/Resource.h"

namespace th {

inline constexpr float kAnimationFrameMs = 33.333332f;

struct Bone {
    std::string name;
    int32_t parent = -1;
    Matrix4 bindLocal;
    Matrix4 offset;
};

class Skeleton final : public Resource {
public:
    static constexpr int kMaxBones = 256;
    Skeleton() : Resource(ResSkeleton) {}
    // The bone count, then ten lines a bone; every parent must come before its bone.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    int GetRefCount() override { return m_refCount; }
    // The first bone of that name, or -1.
    int FindBone(const std::string& name) const;

    std::vector<Bone> bones;
};

struct Influence {
    int32_t count = 0;
    int32_t bones[4] = {};
    float weights[4] = {};
};

class Skin final : public Resource {
public:
    Skin() : Resource(ResSkin) {}
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    int GetRefCount() override { return m_refCount; }

    std::vector<Vector3> positions, normals, tangents;
    std::vector<Vector2> texCoords;
    std::vector<Influence> influences;
};

struct Track {
    int32_t bone = -1;
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
};

class KeyFrame final : public Resource {
public:
    KeyFrame() : Resource(ResKeyFrame) {}
    // The skeleton's key (already loaded), the frame count, then the tracks until the file ends.
    bool Load(const char* fileName, bool cached) override;
    bool Create(const char*, bool) override { return false; }
    void OnDeviceLost() override {}
    void OnDeviceRestore() override {}
    int GetRefCount() override { return m_refCount; }

    int32_t frameCount = 0;
    std::vector<Track> tracks;
    const Skeleton* skeleton = nullptr; // borrowed: the one the tracks' bones belong to
};

// The pose of one model: the playing clip and the matrices of every bone.
class Pose {
public:
    explicit Pose(const Skeleton* skeleton = nullptr) { SetSkeleton(skeleton); }
    void SetSkeleton(const Skeleton* skeleton);
    // The bind pose; stops any clip.
    void ResetPose();
    // Starts a clip from the beginning at engine time `now`.
    void StartClip(const KeyFrame* clip, bool loop, float now);
    // Moves the clip on to clock `now` (milliseconds) and evaluates the bones; nothing without a clip.
    void AdvanceAnimation(float now);
    bool IsPlaying() const { return m_clip != nullptr; }

    const std::vector<Matrix4>& Final() const { return m_final; }
    const std::vector<Matrix4>& Local() const { return m_local; }

private:
    void Compose();

    const Skeleton* m_skeleton = nullptr;
    const KeyFrame* m_clip = nullptr;
    bool m_loop = false;
    float m_elapsed = 0, m_previous = 0, m_length = 0;
    std::vector<Matrix4> m_local, m_final;
};

// Skins a rest position of a skin with the bone matrices.
// A vertex without influences, or whose bones the pose lacks, becomes (0, 0, 0).
Vector3 SkinPoint(const Skin& skin, size_t vertex, const std::vector<Matrix4>& bones);

} // namespace th
