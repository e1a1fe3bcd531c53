// The model definition reader and the Model operations (see ModelDef.h).
#include "scene/ModelDef.h"

#include <cstring>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "render/resources/Geometry.h"
#include "render/resources/Mesh.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"
#include "render/resources/Texture.h"
#include "scene/ParticleSystem.h"

namespace th {

namespace {

// Builds a model from a text definition and then drives it: LoadModel turns keyword lines into
// resources held by raw pointers, and the destructor hands them back to the resource manager. The
// pose is the state the parts share: AdvanceAnimation moves it and then re-skins the meshes, while
// PlayEmitter reads its bone matrices to place an emitter. The icon is optional; until CreateIcon
// succeeds, the other icon methods do nothing. Device loss and restore are passed down to the
// parts that hold device buffers.
constexpr const char* kIconDecl = ".\\Effect\\Icon.decl";
constexpr int kIconVertexBytes = 20;

// Accepts null, so callers can pass pointers that were never filled, and does nothing once the
// resource manager is gone.
void Release(Resource* resource) {
    if (resource && g_resourceManager) g_resourceManager->ReleaseResource(resource);
}

} // namespace

// Defaulted here and not in the header, where ParticleSystem is only forward-declared: destroying
// the emitters' unique_ptrs needs the complete type.
ModelDef::ModelDef() = default;

ModelDef::~ModelDef() {
    if (icon) {
        Release(icon->vertexBuffer);
        Release(icon->indexBuffer);
        Release(icon->declaration);
        for (Texture* t : icon->textures)
            Release(t);
    }
    // The emitters are owned by unique_ptr, so clearing the map destroys them, and their
    // destructors release their own meshes.
    emitters.clear();
    for (BaseMesh* m : meshes)
        Release(m);
    for (ShadowMesh* m : shadowMeshes)
        Release(m);
    for (auto& [clipName, clip] : clips)
        Release(clip);
    Release(skeleton);
}

// Stops at the first failing entry but still closes the file. What was loaded up to then stays in
// the members, and the destructor releases it, so a half-loaded model can simply be deleted.
bool ModelDef::LoadModel(const char* fileName) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    RenderSettings quality;
    if (g_renderConfig) quality = g_renderConfig->GetSettings();
    TextLines lines(*file, fileName);
    std::string line, keyword, rest;
    bool ok = lines.Expect(name, "the model name") && lines.ReadVector(bounds[0], "the lower bound") &&
              lines.ReadVector(bounds[1], "the upper bound");
    // Each failure logs the resource's message, then the model's.
    auto fail = [&](const char* format, const std::string& file) {
        if (g_engine) g_engine->Error(format, file.c_str());
        return false;
    };
    // Line order matters for bones: a particle file looks up its skeleton among those already
    // loaded, so the skeleton line has to come before the particle lines that use it. A line with
    // an unknown keyword is passed over without a message.
    while (ok && lines.Next(line)) {
        SplitKeyword(line, keyword, rest);
        if (keyword == "skeleton") {
            // A second skeleton line replaces the first, whose reference is given back here.
            Release(skeleton);
            skeleton = static_cast<Skeleton*>(g_resourceManager->CreateResource(rest.c_str(), ResSkeleton, true));
            if (!skeleton) ok = fail("Failed to create skeleton: %s\n", rest);
            else pose.SetSkeleton(skeleton);
        } else if (keyword == "mesh" || keyword == "skinmesh") {
            const bool skinned = keyword == "skinmesh";
            auto* mesh = static_cast<BaseMesh*>(
                g_resourceManager->CreateResource(rest.c_str(), skinned ? ResSkinMesh : ResMesh, !skinned));
            if (!mesh) ok = fail(skinned ? "Failed to create skin mesh: %s\n" : "Failed to create mesh: %s\n", rest);
            else meshes.push_back(mesh);
        } else if (keyword == "shadowmesh") {
            // With shadows switched off the line is skipped before its file is touched, so a
            // missing shadow mesh does not fail the load.
            if (!quality.shadow) continue;
            auto* shadow = static_cast<ShadowMesh*>(g_resourceManager->CreateResource(rest.c_str(), ResShadowMesh, false));
            if (!shadow) ok = fail("Failed to create shadow mesh: %s\n", rest);
            else shadowMeshes.push_back(shadow);
        } else if (keyword == "keyframe" || keyword == "particle") {
            if (keyword == "particle" && quality.effect <= 0) continue; // not read at all without effects
            std::string entry, file;
            SplitKeyword(rest, entry, file);
            if (file.empty()) {
                ok = lines.Fail("a " + keyword + " line is \"" + keyword + " <name> <file>\"");
                break;
            }
            if (keyword == "keyframe") {
                auto* clip = static_cast<KeyFrame*>(g_resourceManager->CreateResource(file.c_str(), ResKeyFrame, true));
                if (!clip) {
                    ok = fail("Failed to create key frame: %s\n", file);
                    break;
                }
                auto [it, added] = clips.emplace(entry, clip);
                if (!added) { // the later entry of a name wins
                    Release(it->second);
                    it->second = clip;
                }
            } else {
                auto system = std::make_unique<ParticleSystem>();
                if (!system->LoadParticles(file.c_str())) {
                    ok = fail("Failed to create particle: %s\n", file);
                    break;
                }
                // A repeated name replaces the earlier emitter; the assignment destroys the old
                // system, which releases its meshes.
                emitters[entry] = std::move(system);
            }
        }
    }
    g_fileSystem->Close(file);
    return ok;
}

void ModelDef::UpdateSkins() {
    for (BaseMesh* m : meshes)
        if (m->GetType() == ResSkinMesh) static_cast<SkinMesh*>(m)->UpdateSkin(pose.Final());
}

// The pose has to move first, because UpdateSkins deforms the vertices with the matrices that
// pose.Final() holds at that moment.
void ModelDef::AdvanceAnimation(float clock) {
    if (!pose.IsPlaying()) return;
    pose.AdvanceAnimation(clock);
    UpdateSkins();
}

// "Stop" is a reserved word tested before the lookup, so a clip defined under that name can't be
// started. A started clip is stamped with the engine's time, so the clock later given to
// AdvanceAnimation has to run on the same time.
void ModelDef::PlayAnimation(const char* clipName, bool loop) {
    if (!skeleton || !clipName) return;
    if (std::strcmp(clipName, "Stop") == 0) {
        pose.ResetPose(); // the skinned vertices follow with the next update
        return;
    }
    auto it = clips.find(clipName);
    if (it == clips.end()) {
        pose.StartClip(nullptr, false, 0); // the clip stops, the pose stays
        return;
    }
    pose.StartClip(it->second, loop, g_engine ? g_engine->GetTime() : 0);
}

// "Stop" switches off all running emitters; any other name addresses one, and an unknown name is
// ignored.
void ModelDef::PlayEmitter(const char* emitterName, bool on, const Matrix4& world) {
    if (!emitterName) return;
    if (std::strcmp(emitterName, "Stop") == 0) {
        for (auto& [n, e] : emitters)
            if (e->IsOn()) e->StartEmitter(false, world);
        return;
    }
    auto it = emitters.find(emitterName);
    if (it == emitters.end()) return;
    ParticleSystem& e = *it->second;
    const int bone = e.bone;
    // The bone index was resolved against a skeleton found by file name, which nothing here ties
    // to this model's own, so it is checked against the pose. Without a usable bone the emitter
    // starts at the model's world matrix.
    const bool onBone = bone >= 0 && static_cast<size_t>(bone) < pose.Final().size();
    // Bone first, then world: vectors are rows here, so the left matrix is applied first and
    // carries the point from bone to model space.
    e.StartEmitter(on, onBone ? Matrix4Multiply(pose.Final()[static_cast<size_t>(bone)], world) : world);
}

void ModelDef::OnDeviceLost() {
    for (BaseMesh* m : meshes)
        m->OnDeviceLost();
    for (ShadowMesh* m : shadowMeshes)
        m->OnDeviceLost();
    for (auto& [n, e] : emitters)
        e->OnDeviceLost();
    // Only the vertex buffer, which UpdateIcon keeps rewriting, is passed on; the index buffer is
    // filled once and built with the opposite flag.
    if (icon && icon->vertexBuffer) icon->vertexBuffer->OnDeviceLost();
}

void ModelDef::OnDeviceRestore() {
    for (BaseMesh* m : meshes)
        m->OnDeviceRestore();
    for (ShadowMesh* m : shadowMeshes)
        m->OnDeviceRestore();
    for (auto& [n, e] : emitters)
        e->OnDeviceRestore();
    if (icon && icon->vertexBuffer) icon->vertexBuffer->OnDeviceRestore();
}

// Calling it again keeps the first icon and ignores the new sizes. The parts are gathered in a
// local Icon that becomes the member only at the end, so HasIcon never reports a half-built one.
bool ModelDef::CreateIcon(float halfWidth, float halfHeight, float heightOffset) {
    if (icon) return true;
    auto made = std::make_unique<Icon>();
    made->halfWidth = halfWidth, made->halfHeight = halfHeight, made->heightOffset = heightOffset;
    made->vertexBuffer = static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource("IconVB", ResVertexBuffer, false));
    made->indexBuffer = static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource("IconIB", ResIndexBuffer, false));
    made->declaration = static_cast<VertexDecl*>(g_resourceManager->CreateResource(kIconDecl, ResVertexDecl, true));
    // Any of the three pointers may still be null here, which Release accepts. They must be
    // released by hand, since Icon holds plain pointers and its destruction frees none of them.
    auto cleanUp = [&made] {
        Release(made->vertexBuffer);
        Release(made->indexBuffer);
        Release(made->declaration);
        return false;
    };
    if (!made->vertexBuffer || !made->indexBuffer || !made->declaration) return cleanUp();
    VertexBuffer& vb = *made->vertexBuffer;
    vb.Resize(4);
    vb.fillFromCopy = true;
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        vb.texCoords[static_cast<size_t>(i)] = uv[i];
    IndexBuffer& ib = *made->indexBuffer;
    ib.count = 6;
    // Corners run top left, top right, bottom right, bottom left, so the two triangles are 0-3-1
    // and 1-3-2, sharing the diagonal from bottom left to top right.
    ib.indices = {0, 3, 1, 1, 3, 2};
    ib.fillFromCopy = true;
    if (!BuildVertexBuffer(vb, *made->declaration, true) || !BuildIndexBuffer(ib, false)) return cleanUp();
    icon = std::move(made);
    return true;
}

// Textures are kept in the order they are added, and the model releases them in its destructor.
bool ModelDef::AddIconTexture(const char* textureFile) {
    if (!icon || !textureFile) return false;
    auto* texture = static_cast<Texture*>(g_resourceManager->CreateResource(textureFile, ResTexture, true));
    if (!texture) return false;
    icon->textures.push_back(texture);
    return true;
}

void ModelDef::SetIconTexture(int index) {
    if (icon) icon->textureIndex = index;
}

void ModelDef::SetIconVisible(bool visible) {
    if (icon) icon->visible = visible;
}

void ModelDef::UpdateIcon(const Matrix4& world, const Matrix4& view) {
    if (!icon || !icon->vertexBuffer || !icon->vertexBuffer->handle || !icon->declaration) return;
    // The anchor is the middle of the bounds, raised in model space. With y bounds 0 and 4 and an
    // offset of 1 it lies at 2 + 1 = 3.
    const Vector3 centre{(bounds[0].x + bounds[1].x) / 2, (bounds[0].y + bounds[1].y) / 2 + icon->heightOffset,
                         (bounds[0].z + bounds[1].z) / 2};
    const Matrix4 m = Matrix4Multiply(world, view);
    const float x = centre.x * m.At(0, 0) + centre.y * m.At(1, 0) + centre.z * m.At(2, 0) + m.At(3, 0);
    const float y = centre.x * m.At(0, 1) + centre.y * m.At(1, 1) + centre.z * m.At(2, 1) + m.At(3, 1);
    const float z = centre.x * m.At(0, 2) + centre.y * m.At(1, 2) + centre.z * m.At(2, 2) + m.At(3, 2);
    const float w = icon->halfWidth, h = icon->halfHeight;
    // The half sizes are added after the move to view space, so the icon faces the camera, and a
    // scale in the world matrix moves its centre but not its size.
    const float corners[4][5] = {
        {x - w, y + h, z, 0, 0}, {x + w, y + h, z, 1, 0}, {x + w, y - h, z, 1, 1}, {x - w, y - h, z, 0, 1}};
    const int stride = icon->declaration->stride;
    if (stride < kIconVertexBytes) return; // the declaration must hold position and texture coordinate
    // A discarding lock gives up the old contents, so the texture coordinates are written again
    // along with the positions.
    auto* bytes = static_cast<uint8_t*>(g_renderer->LockVertexBuffer(icon->vertexBuffer->handle, 0, 4 * stride, kLockDiscard));
    if (!bytes) return;
    for (int i = 0; i < 4; ++i)
        std::memcpy(bytes + i * stride, corners[i], kIconVertexBytes);
    g_renderer->UnlockVertexBuffer(icon->vertexBuffer->handle);
}

} // namespace th
