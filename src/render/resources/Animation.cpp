// Skeletons, skins, key frames and pose evaluation (see Animation.h).
#include "render/resources/Animation.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"

namespace th {

namespace {

// The product of two matrices in the row-vector convention (A first, then B).
Matrix4 Mul(const Matrix4& a, const Matrix4& b) { return Matrix4Multiply(a, b); }

// Four lines "x y z": the rows of a matrix whose fourth column is (0, 0, 0, 1).
bool ReadMatrixRows(TextLines& lines, Matrix4& m) {
    std::string line;
    for (int row = 0; row < 4; ++row) {
        float v[3];
        if (!lines.Expect(line, "a matrix row") || !ParseFloats(line, v, 3))
            return lines.Fail("a matrix row is three finite numbers");
        m.At(row, 0) = v[0], m.At(row, 1) = v[1], m.At(row, 2) = v[2];
        // Rows 0 to 2 end in 0 and the translation row in 1, so products of these matrices keep
        // that fourth column and stay affine.
        m.At(row, 3) = row == 3 ? 1.0f : 0.0f;
    }
    return true;
}

// Largest counts the formats accept: 16-bit vertex numbers, and keys far beyond any clip of the game.
constexpr int kMaxVertices = 65535, kMaxKeys = 100000;

} // namespace

// --- Skeleton -----------------------------------------------------------------------------------------------

bool Skeleton::Load(const char* fileName, bool cached) {
    // A null name skips the open and fails in the same way as a file that cannot be opened.
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    // The name is copied into a string here because Loaded needs it after the file has been
    // closed.
    const std::string reported = file->GetFileName() ? file->GetFileName() : "";
    int count = 0;
    bool ok = lines.ReadCount(count, 0, kMaxBones, "the bone count");
    std::string line;
    for (int b = 0; ok && b < count; ++b) {
        Bone bone;
        ok = lines.Expect(bone.name, "a bone name") && lines.Expect(line, "a parent index");
        if (ok && !ParseInts(line, &bone.parent, 1)) ok = lines.Fail("a parent index is a number");
        // The pose walks the bones in order, so each parent must already be known (the root's is unused).
        if (ok && b > 0 && (bone.parent < 0 || bone.parent >= b)) ok = lines.Fail("a bone's parent must come before it");
        // The bind transform comes first in the file, then the offset. ResetPose copies bindLocal
        // into the pose, while Compose multiplies the offset in at the very end, so swapping the
        // two reads would load without an error but deform the model.
        ok = ok && ReadMatrixRows(lines, bone.bindLocal) && ReadMatrixRows(lines, bone.offset);
        if (ok) bones.push_back(std::move(bone));
    }
    // The close stands before the check of ok, so a malformed file is closed as well.
    g_fileSystem->Close(file);
    if (!ok) return false;
    Loaded(reported, fileName, cached);
    return true;
}

int Skeleton::FindBone(const std::string& name) const {
    // This is a linear search by string. KeyFrame::Load runs it once per track and stores the
    // number, so playback never compares names.
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

// --- Skin -----------------------------------------------------------------------------------------------------

bool Skin::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name, line;
    int count = 0;
    // Unlike a skeleton or clip, a skin is registered under the name on its own first line, not
    // under the name the file object reports.
    bool ok = lines.Expect(name, "the skin's name") && lines.ReadCount(count, 0, kMaxVertices, "the vertex count");
    for (int v = 0; ok && v < count; ++v) {
        Vector3 p, n, t;
        float uv[2];
        Influence influence;
        ok = lines.ReadVector(p, "a position") && lines.ReadVector(n, "a normal") && lines.Expect(line, "a texture coordinate");
        if (ok && !ParseFloats(line, uv, 2)) ok = lines.Fail("a texture coordinate is two finite numbers");
        // The limit of 4 matches the arrays in Influence; the loop below writes influence.bones[k]
        // and weights[k] without another bounds check.
        ok = ok && lines.ReadVector(t, "a tangent") && lines.ReadCount(influence.count, 0, 4, "the influence count");
        for (int k = 0; ok && k < influence.count; ++k) {
            if (!lines.Expect(line, "an influence")) {
                ok = false;
                break;
            }
            const std::vector<std::string> w = Words(line);
            // The skin does not know its skeleton, so a bone number is checked against the general
            // limit of 256 here. SkinPoint compares it with the bones really present.
            if (w.size() < 2 || !ParseInts(w[0], &influence.bones[k], 1) || !ParseFloats(w[1], &influence.weights[k], 1) ||
                influence.bones[k] < 0 || influence.bones[k] >= Skeleton::kMaxBones)
                ok = lines.Fail("an influence is \"bone weight\" with a bone of 0 to 255");
        }
        // Leaving before the pushes keeps the five arrays equally long. SkinPoint relies on this:
        // it checks the vertex number against positions and then indexes influences with it.
        if (!ok) break;
        positions.push_back(p);
        normals.push_back(n);
        texCoords.push_back({uv[0], uv[1]}); // as written: skins keep v, meshes flip it
        tangents.push_back(t);
        influences.push_back(influence);
    }
    g_fileSystem->Close(file);
    if (!ok) return false;
    Loaded(name, fileName, cached);
    return true;
}

// --- KeyFrame -------------------------------------------------------------------------------------------------

bool KeyFrame::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    const std::string reported = file->GetFileName() ? file->GetFileName() : "";
    std::string key, line;
    bool ok = lines.Expect(key, "the skeleton's key");
    if (ok) {
        // The lookup is limited to the skeleton type, which is what makes the cast valid. The
        // skeleton must be loaded before its clips, and StartClip later compares this very pointer
        // with the pose's skeleton.
        skeleton = static_cast<const Skeleton*>(g_resourceManager->FindResource(key.c_str(), ResSkeleton));
        if (!skeleton) ok = lines.Fail("skeleton " + key + " is not loaded");
    }
    ok = ok && lines.ReadCount(frameCount, 0, kMaxKeys, "the frame count");
    // StartClip computes the length from frameCount - 1, so zero frames would give a negative
    // length.
    if (ok && frameCount < 1) ok = lines.Fail("a clip has at least one frame");
    // The number of tracks is not stored: each non-blank line reached here names the bone of a new
    // track, and the end of the file ends the clip.
    while (ok && lines.Next(line)) {
        if (line.empty()) continue;
        Track track;
        track.bone = skeleton->FindBone(line);
        if (track.bone < 0) {
            ok = lines.Fail("bone " + line + " is not in the skeleton");
            break;
        }
        int count = 0;
        // The key counts are independent of frameCount and of each other. AdvanceAnimation copes
        // with short tracks by holding their last key.
        ok = lines.ReadCount(count, 0, kMaxKeys, "the position key count");
        for (int i = 0; ok && i < count; ++i) {
            Vector3 p;
            ok = lines.ReadVector(p, "a position key");
            track.positions.push_back(p);
        }
        ok = ok && lines.ReadCount(count, 0, kMaxKeys, "the rotation key count");
        for (int i = 0; ok && i < count; ++i) {
            float q[4];
            if (!lines.Expect(line, "a rotation key") || !ParseFloats(line, q, 4)) {
                ok = lines.Fail("a rotation key is four finite numbers, w x y z");
                break;
            }
            track.rotations.push_back(Quaternion{q[0], q[1], q[2], q[3]});
        }
        // A track cut short by an error may hold a half-read key, so it is added only after both
        // key lists were read in full.
        if (ok) tracks.push_back(std::move(track));
    }
    g_fileSystem->Close(file);
    if (!ok) return false;
    Loaded(reported, fileName, cached);
    return true;
}

// --- Pose -------------------------------------------------------------------------------------------------------

void Pose::SetSkeleton(const Skeleton* skeleton) {
    m_skeleton = skeleton;
    // The old clip's tracks hold bone numbers of the old skeleton, so it cannot go on playing on
    // the new one.
    m_clip = nullptr;
    const size_t n = skeleton ? skeleton->bones.size() : 0;
    m_local.assign(n, Matrix4{});
    m_final.assign(n, Matrix4{});
    ResetPose();
}

// Turns the local matrices into skinning matrices in two passes: first each bone is placed
// relative to the model through its parent, then its offset is put in front.
void Pose::Compose() {
    const size_t n = m_local.size();
    if (n == 0) return;
    m_final[0] = m_local[0];
    // Going upwards works because a parent's number is smaller than its child's, so the parent is
    // already finished. With the chain 0, 1, 2 bone 2 becomes local2 * local1 * local0.
    for (size_t b = 1; b < n; ++b) {
        const int parent = m_skeleton->bones[b].parent; // checked at load: 0 <= parent < b
        m_final[b] = Mul(m_local[b], m_final[static_cast<size_t>(parent)]);
    }
    // The offsets need a loop of their own: applied in the loop above, a parent's offset would be
    // passed on to its children. Being the first factor, the offset acts on the rest vertex before
    // the bone's transform.
    for (size_t b = 0; b < n; ++b)
        m_final[b] = Mul(m_skeleton->bones[b].offset, m_final[b]);
}

void Pose::ResetPose() {
    // The clip is dropped before the skeleton check, so a pose without a skeleton also stops
    // playing.
    m_clip = nullptr;
    if (!m_skeleton) return;
    for (size_t b = 0; b < m_local.size(); ++b)
        m_local[b] = m_skeleton->bones[b].bindLocal;
    Compose();
}

void Pose::StartClip(const KeyFrame* clip, bool loop, float now) {
    // A clip made for another skeleton would index bones this pose does not have.
    if (!clip || !m_skeleton || clip->skeleton != m_skeleton) {
        // A refused clip also stops the one that was playing; the matrices stay as they are.
        m_clip = nullptr;
        return;
    }
    m_clip = clip;
    m_loop = loop;
    // Time runs over the gaps between frames: 31 frames have 30 gaps, about 1000 ms. A single
    // frame gives length 0, and the first AdvanceAnimation ends such a clip.
    m_length = static_cast<float>(clip->frameCount - 1) * kAnimationFrameMs;
    m_elapsed = 0;
    // The first advance then adds just the time since the start. No bone is evaluated here, so the
    // former pose shows until that call.
    m_previous = now;
}

void Pose::AdvanceAnimation(float now) {
    if (!m_clip) return;
    m_elapsed += now - m_previous;
    m_previous = now;
    if (!(m_elapsed >= 0)) m_elapsed = 0; // a clock that went back (or NaN) restarts the clip
    if (m_elapsed >= m_length) {
        // The length test also covers looping clips, because fmod by zero gives NaN, which must
        // not reach the conversion to int below.
        if (!m_loop || m_length <= 0) {
            m_clip = nullptr; // the last evaluated pose stays
            return;
        }
        // The remainder carries the overshoot into the next round: at 1050 ms in a clip of 1000 ms
        // playback goes on at 50 ms.
        m_elapsed = std::fmod(m_elapsed, m_length);
    }
    // Splits the time into a frame and the fraction towards the next one. At 50 ms f is 1, start
    // is 33.3 and s is 0.5, halfway between keys 1 and 2.
    const int f = static_cast<int>(m_elapsed / kAnimationFrameMs);
    const float start = static_cast<float>(f) * kAnimationFrameMs;
    const float s = (m_elapsed - start) / kAnimationFrameMs;
    for (const Track& track : m_clip->tracks) {
        if (track.bone < 0 || static_cast<size_t>(track.bone) >= m_local.size()) continue;
        // A track with fewer keys than the frame holds its last key.
        auto at = [f](size_t size) { return static_cast<size_t>(f) < size ? static_cast<size_t>(f) : size - 1; };
        Quaternion q;
        if (track.rotations.size() == 1) q = track.rotations[0];
        else if (!track.rotations.empty()) {
            // At least two keys exist here, so size - 1 in the helper cannot wrap round. With 10
            // keys and frame 15 both indices become 9, which holds the last key.
            const size_t i = at(track.rotations.size());
            q = QuaternionSlerp(track.rotations[i], track.rotations[std::min(i + 1, track.rotations.size() - 1)], s);
        }
        Vector3 t;
        if (track.positions.size() >= 2) {
            const size_t i = at(track.positions.size());
            t = Vector3Lerp(track.positions[i], track.positions[std::min(i + 1, track.positions.size() - 1)], s);
        } else if (!track.positions.empty()) {
            t = track.positions[0];
        }
        Matrix4 local;
        if (!track.rotations.empty()) {
            const Matrix3 r = QuaternionToMatrix3(q);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    local.At(row, col) = r.m[row * 3 + col];
        }
        // In the row-vector convention the translation sits in row 3.
        local.At(3, 0) = t.x, local.At(3, 1) = t.y, local.At(3, 2) = t.z;
        // A track replaces the bone's whole local matrix, bind transform included. Bones without a
        // track keep what they had, from the bind pose or from an earlier clip.
        m_local[static_cast<size_t>(track.bone)] = local;
    }
    // Composing waits until all tracks are in, since a bone's result depends on its ancestors,
    // whose tracks may come later in the file.
    Compose();
}

Vector3 SkinPoint(const Skin& skin, size_t vertex, const std::vector<Matrix4>& bones) {
    Vector3 out;
    if (vertex >= skin.positions.size()) return out;
    const Vector3& p = skin.positions[vertex];
    const Influence& in = skin.influences[vertex];
    for (int k = 0; k < in.count; ++k) {
        // One bone the pose lacks discards the sum gathered so far, rather than returning a partly
        // weighted point.
        if (static_cast<size_t>(in.bones[k]) >= bones.size()) return Vector3{};
        const Matrix4& m = bones[static_cast<size_t>(in.bones[k])];
        const float w = in.weights[k];
        // Adding row 3 treats p as a point with w = 1. Weights are used as stored, without
        // normalising: x = 1 under an unmoved bone and one shifted by 2, each weighted 0.5, gives
        // 0.5 * 1 + 0.5 * 3 = 2.
        out.x += w * (p.x * m.At(0, 0) + p.y * m.At(1, 0) + p.z * m.At(2, 0) + m.At(3, 0));
        out.y += w * (p.x * m.At(0, 1) + p.y * m.At(1, 1) + p.z * m.At(2, 1) + m.At(3, 1));
        out.z += w * (p.x * m.At(0, 2) + p.y * m.At(1, 2) + p.z * m.At(2, 2) + m.At(3, 2));
    }
    return out;
}

} // namespace th
