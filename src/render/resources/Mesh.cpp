// Mesh, skin mesh and shadow mesh files, skinning, and shadow volumes (see Mesh.h).
#include "render/resources/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/math/MathLib.h"
#include "fs/IFileSystem.h"
#include "render/Renderer.h"
#include "render/resources/Animation.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/TextLines.h"

namespace th {

namespace {

int32_t g_nextMeshId = 0;
constexpr int kMaxVertices = 65535;

// T lines of three vertex numbers, each below the vertex count.
bool ReadTriangles(TextLines& lines, int triangles, int vertices, std::vector<uint16_t>& indices) {
    std::string line;
    indices.reserve(static_cast<size_t>(triangles) * 3);
    for (int t = 0; t < triangles; ++t) {
        int v[3];
        if (!lines.Expect(line, "a triangle") || !ParseInts(line, v, 3)) return lines.Fail("a triangle is three vertex numbers");
        for (int k : v) {
            if (k < 0 || k >= vertices) return lines.Fail("a triangle names a vertex past the vertex count");
            indices.push_back(static_cast<uint16_t>(k));
        }
    }
    return true;
}

// Whether the declaration's first element is a position of `type` at offset 0.
bool HasLeadingPosition(const VertexDecl& decl, int32_t type) {
    for (int e = 0; e < decl.elementCount; ++e)
        if (decl.elements[e].offset == 0) return decl.elements[e].usage == UsagePosition && decl.elements[e].type == type;
    return false;
}

const VertexDecl* DeclarationOf(const Material* material) {
    return material && material->effect ? material->effect->declaration : nullptr;
}

// The material line of a mesh: the material must load and have an effect (and so a declaration) for the
// current quality settings.
bool ReadMaterial(TextLines& lines, Material*& material) {
    std::string line;
    if (!lines.Expect(line, "the material file")) return false;
    material = static_cast<Material*>(g_resourceManager->CreateResource(line.c_str(), ResMaterial, true));
    if (!material) return lines.Fail("material " + line + " cannot be loaded");
    if (!DeclarationOf(material)) return lines.Fail("material " + line + " has no effect for these settings");
    return true;
}

void ReleaseAll(std::initializer_list<Resource*> resources) {
    if (!g_resourceManager) return;
    for (Resource* r : resources)
        g_resourceManager->ReleaseResource(r);
}

} // namespace

int32_t NextMeshId() { return g_nextMeshId++; }

// --- Mesh ---------------------------------------------------------------------------------------------------

Mesh::~Mesh() { ReleaseAll({material, vertexBuffer, indexBuffer}); }

bool Mesh::Create(const char* name, bool cached) {
    meshId = NextMeshId();
    Loaded(name ? name : "", "local", cached);
    return true;
}

int Mesh::GetTriangleCount() { return indexBuffer ? indexBuffer->count / 3 : 0; }
int Mesh::GetVertexCount() const { return vertexBuffer ? vertexBuffer->count : 0; }

void Mesh::OnDeviceLost() {
    if (m_cached) return; // cached meshes use cached buffers, which the resource manager notifies
    if (vertexBuffer) vertexBuffer->OnDeviceLost();
    if (indexBuffer) indexBuffer->OnDeviceLost();
}

void Mesh::OnDeviceRestore() {
    if (m_cached) return;
    if (vertexBuffer) vertexBuffer->OnDeviceRestore();
    if (indexBuffer) indexBuffer->OnDeviceRestore();
}

bool Mesh::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name, line;
    bool ok = lines.Expect(name, "the mesh name") && ReadMaterial(lines, material);
    ok = ok && lines.Expect(line, "the bone name");
    if (ok && line != "none") {
        const std::string bone = line;
        ok = lines.Expect(line, "the skeleton");
        const auto* skeleton =
            ok ? static_cast<const Skeleton*>(g_resourceManager->FindResource(line.c_str(), ResSkeleton)) : nullptr;
        if (ok && !skeleton) ok = lines.Fail("skeleton " + line + " is not loaded");
        if (ok) boneIndex = skeleton->FindBone(bone);
    }
    int vertices = 0, triangles = 0;
    ok = ok && lines.ReadVector(boundsMin, "the lower bound") && lines.ReadVector(boundsMax, "the upper bound") &&
         lines.ReadCount(vertices, 1, kMaxVertices, "the vertex count") &&
         lines.ReadCount(triangles, 1, kMaxVertices / 3, "the triangle count");
    VertexBuffer staged;
    if (ok) staged.Resize(vertices);
    for (int v = 0; ok && v < vertices; ++v) {
        float uv[2];
        ok = lines.ReadVector(staged.positions[static_cast<size_t>(v)], "a position") &&
             lines.ReadVector(staged.normals[static_cast<size_t>(v)], "a normal") && lines.Expect(line, "a texture coordinate");
        if (ok && !ParseFloats(line, uv, 2)) ok = lines.Fail("a texture coordinate is two finite numbers");
        if (ok) staged.texCoords[static_cast<size_t>(v)] = {uv[0], 1 - uv[1]};
        ok = ok && lines.ReadVector(staged.tangents[static_cast<size_t>(v)], "a tangent");
    }
    std::vector<uint16_t> indices;
    ok = ok && ReadTriangles(lines, triangles, vertices, indices);
    g_fileSystem->Close(file);
    if (!ok) return false;

    // The buffers are shared by name: a second mesh of the same name reuses what the first uploaded.
    vertexBuffer =
        static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource((name + "VB").c_str(), ResVertexBuffer, true));
    indexBuffer = static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource((name + "IB").c_str(), ResIndexBuffer, true));
    if (!vertexBuffer || !indexBuffer) return false;
    if (!vertexBuffer->handle) {
        staged.count = vertices;
        vertexBuffer->Resize(vertices);
        vertexBuffer->positions = std::move(staged.positions);
        vertexBuffer->normals = std::move(staged.normals);
        vertexBuffer->texCoords = std::move(staged.texCoords);
        vertexBuffer->tangents = std::move(staged.tangents);
        vertexBuffer->fillFromCopy = true;
        if (!BuildVertexBuffer(*vertexBuffer, *DeclarationOf(material), false)) return false;
    }
    if (!indexBuffer->handle) {
        indexBuffer->count = triangles * 3;
        indexBuffer->indices = std::move(indices);
        indexBuffer->fillFromCopy = true;
        if (!BuildIndexBuffer(*indexBuffer, false)) return false;
    }
    meshId = NextMeshId();
    Loaded(name, fileName, cached);
    return true;
}

// --- SkinMesh -------------------------------------------------------------------------------------------------

SkinMesh::~SkinMesh() { ReleaseAll({material, vertexBuffer, indexBuffer, skin}); }

int SkinMesh::GetTriangleCount() { return indexBuffer ? indexBuffer->count / 3 : 0; }
int SkinMesh::GetVertexCount() const { return vertexBuffer ? vertexBuffer->count : 0; }

void SkinMesh::OnDeviceLost() {
    if (vertexBuffer) vertexBuffer->OnDeviceLost();
}

void SkinMesh::OnDeviceRestore() {
    if (!vertexBuffer) return;
    vertexBuffer->OnDeviceRestore();
    // The new buffer is empty: the last pose goes back in at once, not with the next clip.
    UpdateSkin(m_lastBones);
}

bool SkinMesh::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name, line;
    bool ok = lines.Expect(name, "the mesh name") && ReadMaterial(lines, material);
    ok = ok && lines.Expect(line, "the skin file");
    if (ok) {
        skin = static_cast<Skin*>(g_resourceManager->CreateResource(line.c_str(), ResSkin, true));
        if (!skin) ok = lines.Fail("skin " + line + " cannot be loaded");
    }
    int vertices = 0, triangles = 0;
    ok = ok && lines.ReadVector(boundsMin, "the lower bound") && lines.ReadVector(boundsMax, "the upper bound") &&
         lines.ReadCount(vertices, 1, kMaxVertices, "the vertex count") &&
         lines.ReadCount(triangles, 1, kMaxVertices / 3, "the triangle count");
    if (ok && static_cast<size_t>(vertices) > skin->positions.size())
        ok = lines.Fail("the skin has fewer vertices than the mesh");
    std::vector<uint16_t> indices;
    ok = ok && ReadTriangles(lines, triangles, vertices, indices) && lines.Expect(line, "the shadow mesh name");
    // Shadow meshes are registered nowhere, so a named one can never be found: only "none" loads.
    if (ok && line != "none") ok = lines.Fail("skinned shadows are not supported: the shadow mesh line must be none");
    g_fileSystem->Close(file);
    if (!ok) return false;

    vertexBuffer =
        static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource((name + "VB").c_str(), ResVertexBuffer, false));
    indexBuffer = static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource((name + "IB").c_str(), ResIndexBuffer, true));
    if (!vertexBuffer || !indexBuffer) return false;
    vertexBuffer->count = vertices;
    if (!BuildVertexBuffer(*vertexBuffer, *DeclarationOf(material), true)) return false;
    if (!indexBuffer->handle) {
        indexBuffer->count = triangles * 3;
        indexBuffer->indices = std::move(indices);
        indexBuffer->fillFromCopy = true;
        if (!BuildIndexBuffer(*indexBuffer, false)) return false;
    }
    meshId = NextMeshId();
    Loaded(name, fileName, cached);
    // The rest pose until the first update.
    UpdateSkin({});
    return true;
}

void SkinMesh::UpdateSkin(const std::vector<Matrix4>& bones) {
    if (&bones != &m_lastBones) m_lastBones.assign(bones.begin(), bones.end()); // no allocation once grown
    const VertexDecl* decl = DeclarationOf(material);
    if (!decl || !vertexBuffer || !vertexBuffer->handle || !skin) return;
    auto* bytes = static_cast<uint8_t*>(
        g_renderer->LockVertexBuffer(vertexBuffer->handle, 0, decl->stride * vertexBuffer->count, kLockDiscard));
    if (!bytes) return;
    SkinVertices(*skin, bones, *decl, bytes, static_cast<size_t>(vertexBuffer->count));
    g_renderer->UnlockVertexBuffer(vertexBuffer->handle);
}

void SkinVertices(const Skin& skin, const std::vector<Matrix4>& bones, const VertexDecl& decl, uint8_t* bytes, size_t count) {
    count = std::min(count, skin.positions.size());
    // Where each vertex gets what (a discarding lock loses everything, so texture coordinates are written
    // again too), each write bounded by its element's size.
    struct Slot {
        size_t offset, room;
        int usage;
    };
    Slot slots[VertexDecl::kMaxElements];
    int slotCount = 0;
    for (int e = 0; e < decl.elementCount; ++e) {
        const VertexElement& el = decl.elements[e];
        if (el.usage == UsagePosition || el.usage == UsageNormal || el.usage == UsageTangent || el.usage == UsageTexCoord)
            slots[slotCount++] = {static_cast<size_t>(el.offset), static_cast<size_t>(DeclTypeSize(el.type)), el.usage};
    }
    const size_t stride = static_cast<size_t>(decl.stride);
    for (size_t j = 0; j < count; ++j) {
        // One blended matrix per vertex (the weighted sum of its bones), shared by position, normal and
        // tangent; a vertex without influences, or with a bone the pose lacks, collapses to the origin.
        float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        if (!bones.empty()) {
            std::fill(m, m + 12, 0.0f);
            const Influence& in = skin.influences[j];
            for (int k = 0; k < in.count; ++k) {
                if (static_cast<size_t>(in.bones[k]) >= bones.size()) {
                    std::fill(m, m + 12, 0.0f);
                    break;
                }
                const float* b = bones[static_cast<size_t>(in.bones[k])].m;
                const float w = in.weights[k];
                for (int row = 0; row < 4; ++row)
                    for (int col = 0; col < 3; ++col)
                        m[row * 3 + col] += w * b[row * 4 + col];
            }
        }
        auto transform = [&m](const Vector3& v, float w) {
            return Vector3{v.x * m[0] + v.y * m[3] + v.z * m[6] + w * m[9], v.x * m[1] + v.y * m[4] + v.z * m[7] + w * m[10],
                           v.x * m[2] + v.y * m[5] + v.z * m[8] + w * m[11]};
        };
        uint8_t* vertex = bytes + j * stride;
        for (int s = 0; s < slotCount; ++s) {
            const Slot& slot = slots[s];
            if (slot.usage == UsageTexCoord) {
                std::memcpy(vertex + slot.offset, &skin.texCoords[j], std::min<size_t>(8, slot.room));
                continue;
            }
            const Vector3 v = slot.usage == UsagePosition ? transform(skin.positions[j], 1)
                              : slot.usage == UsageNormal ? transform(skin.normals[j], 0)
                                                          : transform(skin.tangents[j], 0);
            std::memcpy(vertex + slot.offset, &v, std::min<size_t>(12, slot.room));
        }
    }
}

// --- ShadowMesh ---------------------------------------------------------------------------------------------

ShadowMesh::~ShadowMesh() { ReleaseAll({vertexBuffer, indexBuffer, effect}); }

bool ShadowMesh::Load(const char* fileName, bool cached) {
    IFile* file = fileName ? g_fileSystem->Open(fileName, FileRead) : nullptr;
    if (!file) return false;
    TextLines lines(*file, fileName);
    std::string name, twoSided, oneSided, owner, line;
    bool ok = lines.Expect(name, "the mesh name") && lines.Expect(twoSided, "the two-sided effect") &&
              lines.Expect(oneSided, "the one-sided effect") && lines.Expect(owner, "the owner mesh");
    const RendererCaps* caps = g_renderer->GetCaps();
    if (ok) {
        const std::string& chosen = caps && caps->twoSidedStencil ? twoSided : oneSided;
        effect = static_cast<Effect*>(g_resourceManager->CreateResource(chosen.c_str(), ResEffect, true));
        if (!effect || !effect->declaration) ok = lines.Fail("effect " + chosen + " cannot be loaded");
        else {
            positionFloats = effect->techniqueName == "fixed" ? 3 : 4;
            // A software rasteriser pays on the CPU for every fragment of a volume that runs to infinity, so
            // it extrudes on the CPU as well, only as far as the ground (four-float positions with w = 1).
            cpuExtrusion = positionFloats == 3 || (caps && caps->softwareRasterizer);
        }
    }
    // The volume writes positions straight into the vertices: three floats at offset 0 for the fixed
    // technique, four for the shader one (the apex has w = 0).
    if (ok && !HasLeadingPosition(*effect->declaration, positionFloats == 3 ? DeclFloat3 : DeclFloat4))
        ok = lines.Fail(std::string("the shadow effect's declaration must start with a position of ") +
                        (positionFloats == 3 ? "three" : "four") + " floats at offset 0");
    if (ok && owner != "none") {
        ownerMesh = static_cast<Mesh*>(g_resourceManager->FindResource(owner.c_str(), ResMesh));
        if (!ownerMesh) ok = lines.Fail("owner mesh " + owner + " is not loaded");
    }
    // The CPU path doubles the vertices, the shader path adds an apex: both must stay 16-bit.
    ok = ok && lines.ReadCount(vertexCount, 1, kMaxVertices / 2 - 1, "the vertex count");
    for (int v = 0; ok && v < vertexCount; ++v) {
        Vector3 p;
        ok = lines.ReadVector(p, "a position");
        positions.push_back(p);
    }
    int faceCount = 0, edgeCount = 0;
    ok = ok && lines.ReadCount(faceCount, 0, kMaxVertices, "the face count");
    for (int f = 0; ok && f < faceCount; ++f) {
        Face face;
        int v[3];
        ok = lines.ReadVector(face.normal, "a face normal") && lines.Expect(line, "a face");
        if (ok && !ParseInts(line, v, 3)) ok = lines.Fail("a face is three vertex numbers");
        for (int k = 0; ok && k < 3; ++k) {
            if (v[k] < 0 || v[k] >= vertexCount) ok = lines.Fail("a face names a vertex past the vertex count");
            else face.v[k] = static_cast<uint16_t>(v[k]);
        }
        faces.push_back(face);
    }
    ok = ok && lines.ReadCount(edgeCount, 0, kMaxVertices / 6, "the edge count");
    for (int e = 0; ok && e < edgeCount; ++e) {
        int v[4];
        if (!lines.Expect(line, "an edge") || !ParseInts(line, v, 4)) {
            ok = lines.Fail("an edge is \"faceA faceB vertex0 vertex1\"");
            break;
        }
        if (v[0] < 0 || v[0] >= faceCount || v[1] < 0 || v[1] >= faceCount || v[2] < 0 || v[2] >= vertexCount || v[3] < 0 ||
            v[3] >= vertexCount) {
            ok = lines.Fail("an edge names a face or vertex that does not exist");
            break;
        }
        edges.push_back(Edge{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2]),
                             static_cast<uint16_t>(v[3])});
    }
    g_fileSystem->Close(file);
    if (!ok) return false;
    extruded.assign(static_cast<size_t>(vertexCount), 0);
    apexIndex = vertexCount;
    if (!MakeBuffers(name)) return false;
    meshId = NextMeshId();
    Loaded(name, fileName, cached);
    return true;
}

bool ShadowMesh::MakeBuffers(const std::string& base) {
    const VertexDecl& decl = *effect->declaration;
    if (cpuExtrusion) {
        vertexBuffer =
            static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource((base + "VB").c_str(), ResVertexBuffer, false));
        if (!vertexBuffer) return false;
        vertexBuffer->count = 2 * vertexCount;
        if (!BuildVertexBuffer(*vertexBuffer, decl, true)) return false;
    } else {
        // Each instance owns its buffer: the apex holds this instance's object-space light, and volumes are
        // built while the scene is walked but drawn after it, so a shared apex would give every copy the
        // light of the last one.
        vertexBuffer =
            static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource((base + "VB").c_str(), ResVertexBuffer, false));
        if (!vertexBuffer) return false;
        vertexBuffer->Resize(vertexCount + 1);
        for (int v = 0; v < vertexCount; ++v) {
            const Vector3& p = positions[static_cast<size_t>(v)];
            vertexBuffer->positions4[static_cast<size_t>(v)] = {p.x, p.y, p.z, 1};
        }
        vertexBuffer->fillFromCopy = true;
        if (!BuildVertexBuffer(*vertexBuffer, decl, false)) return false;
    }
    indexBuffer = static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource((base + "IB").c_str(), ResIndexBuffer, false));
    if (!indexBuffer) return false;
    indexBuffer->count = 6 * static_cast<int32_t>(edges.size());
    if (indexBuffer->count == 0) indexBuffer->count = 6; // a hull without edges casts nothing but keeps a buffer
    if (!BuildIndexBuffer(*indexBuffer, true)) return false;
    lastLight = Vector3{};
    if (cpuExtrusion) OnDeviceRestore(); // writes the positions of the first half
    return true;
}

void ShadowMesh::OnDeviceLost() {
    if (cpuExtrusion && vertexBuffer) vertexBuffer->OnDeviceLost();
    if (indexBuffer) indexBuffer->OnDeviceLost();
}

void ShadowMesh::OnDeviceRestore() {
    if (cpuExtrusion && vertexBuffer) {
        vertexBuffer->OnDeviceRestore();
        const int stride = effect && effect->declaration ? effect->declaration->stride : 12;
        if (vertexBuffer->handle && stride >= 4 * positionFloats) {
            auto* bytes =
                static_cast<uint8_t*>(g_renderer->LockVertexBuffer(vertexBuffer->handle, 0, stride * 2 * vertexCount, 0));
            if (bytes) {
                for (int v = 0; v < vertexCount; ++v) {
                    const Vector3& p = positions[static_cast<size_t>(v)];
                    const float q[4] = {p.x, p.y, p.z, 1};
                    std::memcpy(bytes + static_cast<size_t>(v) * static_cast<size_t>(stride), q,
                                4 * static_cast<size_t>(positionFloats));
                }
                g_renderer->UnlockVertexBuffer(vertexBuffer->handle);
            }
        }
        std::fill(extruded.begin(), extruded.end(), 0);
    }
    if (indexBuffer) indexBuffer->OnDeviceRestore();
    lastLight = Vector3{}; // the next build always runs
    lastHeight = Vector4{};
    builtTriangles = 0;
}

void ShadowMesh::BuildShadowVolume(const Vector4& light, const Matrix4& world, float groundHeight) {
    if (light.w != 0 || !vertexBuffer || !indexBuffer || !vertexBuffer->handle || !indexBuffer->handle) return;
    const Matrix4 inverse = Matrix4Inverse(world);
    const Vector3 l{light.x * inverse.At(0, 0) + light.y * inverse.At(1, 0) + light.z * inverse.At(2, 0),
                    light.x * inverse.At(0, 1) + light.y * inverse.At(1, 1) + light.z * inverse.At(2, 1),
                    light.x * inverse.At(0, 2) + light.y * inverse.At(1, 2) + light.z * inverse.At(2, 2)};
    if (!std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.z)) return; // a world matrix without inverse
    // A volume that ends at the ground changes with the caster's height as well as with the light: the
    // world matrix's column that gives world y, with the ground height, is kept beside the light.
    const Vector4 height =
        cpuExtrusion ? Vector4{world.At(0, 1), world.At(1, 1), world.At(2, 1), world.At(3, 1) - groundHeight} : Vector4{};
    if (l.x == lastLight.x && l.y == lastLight.y && l.z == lastLight.z && height.x == lastHeight.x && height.y == lastHeight.y &&
        height.z == lastHeight.z && height.w == lastHeight.w)
        return;
    lastLight = l;
    lastHeight = height;
    for (Face& f : faces)
        f.lit = l.x * f.normal.x + l.y * f.normal.y + l.z * f.normal.z < 0;

    auto* index =
        static_cast<uint16_t*>(g_renderer->LockIndexBuffer(indexBuffer->handle, 0, 2 * indexBuffer->count, kLockDiscard));
    if (!index) return;
    builtTriangles = 0;
    const size_t indexRoom = static_cast<size_t>(indexBuffer->count);
    size_t written = 0;
    auto triangle = [&](int a, int b, int c) {
        if (written + 3 > indexRoom) return;
        index[written++] = static_cast<uint16_t>(a);
        index[written++] = static_cast<uint16_t>(b);
        index[written++] = static_cast<uint16_t>(c);
        ++builtTriangles;
    };
    if (cpuExtrusion) {
        const int stride = effect->declaration->stride;
        auto* bytes = static_cast<uint8_t*>(g_renderer->LockVertexBuffer(vertexBuffer->handle, 0, stride * 2 * vertexCount, 0));
        if (!bytes) {
            g_renderer->UnlockIndexBuffer(indexBuffer->handle);
            return;
        }
        std::fill(extruded.begin(), extruded.end(), 0);
        // Each vertex goes along the light until it is a little below the ground: the volume ends just past
        // every surface it can darken (the ground and what stands on it), so little of it is rasterised, and
        // the ground closes it. A light that grazes the ground (or rises) is taken as falling at
        // kMinGroundLight, so that a tall caster's volume still reaches below the ground rather than stopping
        // in mid-air, where the volume's open end would leave streaks of shadow.
        const float fall = std::min(light.y, -kMinGroundLight);
        const size_t positionBytes = 4 * static_cast<size_t>(positionFloats);
        auto extrude = [&](int v) {
            if (extruded[static_cast<size_t>(v)]) return;
            extruded[static_cast<size_t>(v)] = 1;
            const Vector3 p = TransformPoint(positions[static_cast<size_t>(v)], world);
            const float distance = std::max(0.0f, (p.y - groundHeight + kGroundMargin) / -fall);
            const Vector3 q =
                TransformPoint({p.x + distance * light.x, p.y + distance * fall, p.z + distance * light.z}, inverse);
            const float out[4] = {q.x, q.y, q.z, 1};
            std::memcpy(bytes + static_cast<size_t>(v + vertexCount) * static_cast<size_t>(stride), out, positionBytes);
        };
        for (const Edge& e : edges) {
            if (faces[e.faceA].lit == faces[e.faceB].lit) continue;
            const int c = faces[e.faceA].lit ? e.v0 : e.v1;
            const int d = faces[e.faceA].lit ? e.v1 : e.v0;
            extrude(c);
            extrude(d);
            triangle(c, c + vertexCount, d);
            triangle(d, c + vertexCount, d + vertexCount);
        }
        g_renderer->UnlockVertexBuffer(vertexBuffer->handle);
        g_renderer->UnlockIndexBuffer(indexBuffer->handle);
        return;
    }
    for (const Edge& e : edges) {
        if (faces[e.faceA].lit == faces[e.faceB].lit) continue;
        const int b = faces[e.faceA].lit ? e.v0 : e.v1;
        const int a = faces[e.faceA].lit ? e.v1 : e.v0;
        triangle(b, apexIndex, a);
    }
    g_renderer->UnlockIndexBuffer(indexBuffer->handle);
    // The apex: a point at infinity along the light, kept on screen by the infinite projection.
    const int stride = effect->declaration->stride;
    if (stride >= 16) {
        auto* apex =
            static_cast<uint8_t*>(g_renderer->LockVertexBuffer(vertexBuffer->handle, apexIndex * stride, 16, kLockDiscard));
        if (apex) {
            const float q[4] = {l.x, l.y, l.z, 0};
            std::memcpy(apex, q, 16);
            g_renderer->UnlockVertexBuffer(vertexBuffer->handle);
        }
    }
}

} // namespace th
