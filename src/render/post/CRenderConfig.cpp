// The render configuration (see CRenderConfig.h).
#include "render/post/CRenderConfig.h"

#include <chrono>
#include <string>

#include "core/FramePacing.h"
#include "core/IEngine.h"
#include "core/ISystem.h"
#include "fs/IFileSystem.h"
#include "game/session/IGame.h"
#include "render/Renderer.h"
#include "render/ViewRecord.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/ResourceManager.h"
#include "render/resources/Texture.h"
#include "scene/BaseSceneManager.h"
#include "scene/ModelDef.h"

namespace th {

namespace {

using Clock = std::chrono::steady_clock;

// The floor's grey (#3A3F47) as it reads far from the camera under the session's light.
constexpr Color kFarFloor{0.15f, 0.17f, 0.2f, 1};

// The vertex and index buffers of any kind of mesh, and its vertex count.
void BuffersOf(const BaseMesh* mesh, VertexBuffer*& vb, IndexBuffer*& ib) {
    vb = nullptr;
    ib = nullptr;
    if (!mesh) return;
    switch (mesh->GetType()) {
    case ResMesh:
        vb = static_cast<const Mesh*>(mesh)->vertexBuffer, ib = static_cast<const Mesh*>(mesh)->indexBuffer;
        break;
    case ResSkinMesh:
        vb = static_cast<const SkinMesh*>(mesh)->vertexBuffer, ib = static_cast<const SkinMesh*>(mesh)->indexBuffer;
        break;
    case ResShadowMesh:
        vb = static_cast<const ShadowMesh*>(mesh)->vertexBuffer, ib = static_cast<const ShadowMesh*>(mesh)->indexBuffer;
        break;
    default:
        break;
    }
}

} // namespace

void CRenderConfig::ApplySoftwareDefaults() {
    // Until the player saves settings of their own, a CPU rasteriser starts without shadows (their materials
    // light in one pass instead of two) and without the glow chain (full-screen blends), which is what holds
    // the frame rate there (see ChooseAnisotropy for the filter). A player's choice in Options is kept: the
    // engine's answer is looked up each time, and the live settings are what Options chose, so settings saved
    // since start survive the next display reset.
    const RendererCaps* caps = g_renderer ? g_renderer->GetCaps() : nullptr;
    if (!caps || !caps->softwareRasterizer || !g_engine || g_engine->HasPlayerSettings()) return;
    if (m_settings.effect == 0 && m_settings.shadow == 0) return;
    m_settings.effect = 0;
    m_settings.shadow = 0;
    if (m_softwareNoticeShown) return;
    m_softwareNoticeShown = true;
    g_engine->Print("A software rasteriser draws this game: shadows and glow are off until Options says otherwise\n");
}

bool CRenderConfig::Init() {
    if (g_engine) g_engine->Print("Initializing Render System...\n");
    ApplySoftwareDefaults();
    g_renderer->SetClearColor(0, 0, 0, 1);
    g_renderer->SetClearDepth(1.0f);
    g_renderer->SetClearStencil(0);
    ChooseAnisotropy();
    return m_chain.Build(m_settings.effect);
}

void CRenderConfig::ChooseAnisotropy() {
    const RendererCaps* caps = g_renderer ? g_renderer->GetCaps() : nullptr;
    m_maxAnisotropy = caps ? std::min(caps->maxAnisotropy, 8) : 1;
    if (m_maxAnisotropy < 1) m_maxAnisotropy = 1;
    // A software rasteriser filters trilinearly at the highest setting, whatever the settings file says:
    // its anisotropic path costs as much at 2x as at 8x, and a view that looks along the floor (mission 3's)
    // drops to a few frames a second with it. Options does not offer it there.
    if (caps && caps->softwareRasterizer) m_maxAnisotropy = std::min(m_maxAnisotropy, kSoftwareMaxAnisotropy);
}

void CRenderConfig::OnDeviceLost() {
    m_chain.Release();
    m_stillValid = false; // the copy's texture is made again empty
}

void CRenderConfig::OnDeviceRestore() {
    ApplySoftwareDefaults();
    ChooseAnisotropy();
    m_chain.Build(m_settings.effect);
}

void CRenderConfig::Release() {
    m_chain.Release();
    ReleaseStill();
}

bool CRenderConfig::SameStill(const StillKey& a, const StillKey& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.view.At(i, j) != b.view.At(i, j) || a.projection.At(i, j) != b.projection.At(i, j)) return false;
    const RenderSettings &s = a.settings, &t = b.settings;
    return a.time == b.time && a.light.x == b.light.x && a.light.y == b.light.y && a.light.z == b.light.z && a.width == b.width &&
           a.height == b.height && a.generation == b.generation && s.shadow == t.shadow &&
           s.textureResolution == t.textureResolution && s.textureFilter == t.textureFilter && s.material == t.material &&
           s.effect == t.effect;
}

// The copy of a still picture drawn over the whole screen, when it shows what this frame would draw.
bool CRenderConfig::DrawStill(const StillKey& key) {
    if (!m_stillValid || !m_still || !m_still->deviceTexture || !SameStill(key, m_stillKey)) return false;
    Renderer& r = *g_renderer;
    float width = 0, height = 0;
    r.GetVirtualSize(width, height);
    r.Begin2D();
    r.DrawTexturedRect(ScreenRect{0, 0, width, height}, m_still->deviceTexture, Color{1, 1, 1, 1});
    r.End2D();
    return true;
}

void CRenderConfig::KeepStill(const StillKey& key) {
    if (!m_still || m_still->width != key.width || m_still->height != key.height) {
        ReleaseStill();
        m_still = static_cast<RenderTexture*>(g_resourceManager->CreateNamedResource("StillFrame", ResRenderTexture, false));
        if (!m_still) return;
        m_still->width = key.width;
        m_still->height = key.height;
        m_still->formatKind = 3;
        if (!m_still->CreateRenderTarget()) {
            ReleaseStill();
            return;
        }
    }
    g_renderer->CopyRenderTarget(m_still->deviceTexture, nullptr, nullptr);
    m_stillKey = key;
    m_stillValid = true;
}

void CRenderConfig::ReleaseStill() {
    if (m_still && g_resourceManager) g_resourceManager->ReleaseResource(m_still);
    m_still = nullptr;
    m_stillValid = false;
}

void CRenderConfig::GetCounters(int& drawCalls, int& triangles, int& shadowFaces) {
    drawCalls = m_drawCalls;
    triangles = m_triangles;
    shadowFaces = m_shadowFaces;
}

void CRenderConfig::ApplyTextureFilter(int stage) {
    switch (m_filter) {
    case 0:
        g_renderer->SetTextureFilter(stage, 2, 2, 0);
        break;
    case 1:
        g_renderer->SetTextureFilter(stage, 2, 2, 2);
        break;
    default:
        g_renderer->SetTextureFilter(stage, 3, 3, 3);
        g_renderer->SetMaxAnisotropy(stage, m_maxAnisotropy);
        break;
    }
}

void CRenderConfig::ResetCaches() {
    m_mesh = nullptr;
    m_pass = nullptr;
    m_materialPass = nullptr;
}

void CRenderConfig::DrawItem(const RenderItem& item, const ViewRecord* camera, const SceneLight* light) {
    Renderer& r = *g_renderer;
    if (item.pass != m_pass && item.effect) {
        m_pass = item.pass;
        ApplyEffectPass(*item.effect, *item.pass, camera, light);
    }
    if (item.materialPass && item.materialPass != m_materialPass) {
        m_materialPass = item.materialPass;
        const MaterialPass& mp = *item.materialPass;
        for (int k = 0; k < mp.valueCount; ++k) {
            const float v[4] = {mp.values[k].x, mp.values[k].y, mp.values[k].z, mp.values[k].w};
            r.SetVertexConstant(mp.registers[k], v);
        }
        for (int j = 0; j < mp.textureCount; ++j) {
            r.SetTexture(j, mp.textures[j]->deviceTexture);
            ApplyTextureFilter(j);
        }
    }
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    BuffersOf(item.mesh, vb, ib);
    BaseMesh* mesh = item.mesh;
    const int triangles = mesh ? mesh->GetTriangleCount() : 0;
    if (mesh != m_mesh) {
        m_mesh = mesh;
        m_triangles += triangles;
        if (item.mesh->GetType() == ResShadowMesh) m_shadowFaces += triangles;
        const int stride = item.effect && item.effect->declaration ? item.effect->declaration->stride : 0;
        r.SetVertexBuffer(vb ? vb->handle : nullptr, stride);
        r.SetIndexBuffer(ib ? ib->handle : nullptr);
    }
    // Blended passes (particles) are in view space already: identity world, and the caller's identity view.
    // A shader pass still needs its transform constants, or it would draw with the last mesh's.
    const bool viewSpace = item.pass->kind == PassBlend || !item.entry;
    SetEffectTransform(*item.pass, viewSpace ? Matrix4{} : BaseSceneManager::ItemWorld(item), camera);
    if (triangles <= 0 || !vb) return;
    const int vertices =
        item.mesh->GetType() == ResShadowMesh ? static_cast<ShadowMesh*>(item.mesh)->GetVertexCount() : vb->count;
    r.DrawIndexedTriangles(0, vertices, triangles);
    ++m_drawCalls;
}

void CRenderConfig::DrawShadowItem(const RenderItem& item, const ViewRecord* camera, const SceneLight* light) {
    DrawItem(item, camera, light); // the shadow mesh's own effect pass; its faces count as shadow faces too
}

void CRenderConfig::DrawQueue(RenderQueue& queue, int first, int end, const ViewRecord* camera, const SceneLight* light,
                              bool shadow) {
    for (int i = first; i < end; ++i) {
        RenderItem& item = queue.items[static_cast<size_t>(i)];
        if (!item.pass) continue;
        // The queued flags stay set until the scene's EndFrame: the shadow casters are collected after
        // the ambient items are drawn, and a caster in view must not be queued (and drawn) a second time.
        shadow ? DrawShadowItem(item, camera, light) : DrawItem(item, camera, light);
    }
}

void CRenderConfig::DrawScene(float time, const ViewRecord* camera) {
    auto* scene = dynamic_cast<BaseSceneManager*>(g_sceneManager);
    if (!camera || !scene) return;
    const auto start = Clock::now();
    Renderer& r = *g_renderer;
    // Paused (the menus too) with nothing moving, the picture is the last one until the time, the camera, the
    // settings, the screen or the scene change: shown from its copy, it costs one textured rectangle. The
    // editor left alone for a second is still too: nothing runs there but its clock, so the time is not
    // part of its picture (its grid and the part in hand are drawn over the copy).
    const int state = g_game ? g_game->GetState() : GameOther;
    const bool editorIdle = state == GameEditing && g_activeSystem && g_activeSystem->GetIdleMilliseconds() >= kIdleAfterMs;
    const bool still = (state == GamePaused && !g_game->IsBackdropLive()) || editorIdle;
    StillKey key;
    if (still) {
        int lights = 0;
        const SceneLight* light = scene->GetLights(lights);
        key = StillKey{
            editorIdle ? 0.0f : time, camera->view, camera->projection, light ? light->direction : Vector4{}, m_settings, 0, 0,
            scene->Generation()};
        r.GetResolution(key.width, key.height);
        if (DrawStill(key)) {
            m_drawCalls = m_triangles = m_shadowFaces = 0;
            m_backEndMs = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
            return;
        }
    } else {
        m_stillValid = false;
    }
    m_filter = m_settings.textureFilter < 0 ? 0 : m_settings.textureFilter > 2 ? 2 : m_settings.textureFilter;
    r.SetViewMatrix(camera->view);
    r.SetProjectionMatrix(camera->projection);
    scene->BeginFrame(camera->eye, camera->view, camera->projection);
    ResetCaches();
    m_drawCalls = m_triangles = m_shadowFaces = 0;
    // Past the floor's edge the view shows the far floor's dark slate, not a black void (the menus' orbiting
    // backdrop and a wide map's opening view look beyond the floor). Set every frame: the minimap clears its
    // own picture with another colour.
    r.SetClearColor(kFarFloor.r, kFarFloor.g, kFarFloor.b, 1);
    r.Clear(ClearColor | ClearDepth);

    RenderQueue& opaque = scene->CollectVisible(time);
    SortRenderQueue(opaque);
    r.SetAmbient(Color{0, 0, 0, 0});
    int rest = 0;
    while (rest < opaque.count && opaque.items[static_cast<size_t>(rest)].pass->kind == PassAmbient)
        ++rest;
    // The scene light is known to the ambient passes too: a material without shadows lights in its one
    // ambient pass (the two-pass ones leave the light out of it).
    int lightCount = 0;
    SceneLight* light = scene->GetLights(lightCount);
    if (light) r.SetLight(0, light->direction, light->color, 0);
    DrawQueue(opaque, 0, rest, camera, light, false);

    if (light) {
        if (m_settings.shadow) {
            r.Clear(ClearStencil);
            RenderQueue& shadows = scene->CollectShadowCasters(time);
            SortRenderQueue(shadows);
            DrawQueue(shadows, 0, shadows.count, camera, light, true);
        }
        RenderQueue& lit = scene->GetLightQueue();
        SortRenderQueue(lit);
        m_mesh = nullptr;
        DrawQueue(lit, 0, lit.count, camera, light, false);
    }
    // Particles and other view-space geometry: identity view for the fixed pipeline and for shaders alike.
    ViewRecord viewSpace = *camera;
    viewSpace.view = Matrix4{};
    r.SetViewMatrix(Matrix4{});
    DrawQueue(opaque, rest, opaque.count, &viewSpace, nullptr, false);
    r.SetViewMatrix(camera->view);

    const bool editing = g_game && g_game->GetState() == GameEditing;
    if (!editing && !scene->GetEffectList().empty()) {
        r.ApplyStateBlock(nullptr);
        r.SetWorldMatrix(Matrix4{});
        r.SetViewMatrix(Matrix4{});
        r.SetCullMode(2);
        r.SetLighting(false);
        r.SetBlending(false);
        r.SetStencilTest(false);
        r.SetTwoSidedStencil(false);
        r.SetDepthTest(true);
        r.SetDepthWrite(true);
        TextureStageBlend select;
        select.colorOp = select.alphaOp = select.colorArg1 = select.alphaArg1 = 2;
        select.colorArg2 = select.alphaArg2 = 2;
        r.SetTextureStage(0, select);
        r.SetVertexShader(nullptr);
        r.SetPixelShader(nullptr);
        for (ModelDef* model : scene->GetEffectList()) {
            ModelDef::Icon& icon = *model->icon;
            if (!icon.declaration || !icon.vertexBuffer || !icon.indexBuffer) continue;
            r.SetVertexDeclaration(icon.declaration->handle);
            r.SetVertexBuffer(icon.vertexBuffer->handle, icon.declaration->stride);
            r.SetIndexBuffer(icon.indexBuffer->handle);
            const bool hasTexture = icon.textureIndex >= 0 && static_cast<size_t>(icon.textureIndex) < icon.textures.size();
            r.SetTexture(0, hasTexture ? icon.textures[static_cast<size_t>(icon.textureIndex)]->deviceTexture : nullptr);
            r.DrawIndexedTriangles(0, 4, 2);
            ++m_drawCalls;
        }
        r.SetViewMatrix(camera->view);
    }
    m_chain.Run();
    scene->EndFrame();
    if (still) KeepStill(key);
    m_backEndMs = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
}

} // namespace th
