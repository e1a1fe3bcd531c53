// The scene manager (see BaseSceneManager.h): terrain, partition and portals, entries, the frame's planes
// and the traversals that fill the render queues.
#include "scene/BaseSceneManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/IEngine.h"
#include "core/math/MathLib.h"
#include "render/Renderer.h"
#include "render/post/RenderConfig.h"
#include "render/resources/Effect.h"
#include "render/resources/Geometry.h"
#include "render/resources/Material.h"
#include "render/resources/Mesh.h"
#include "render/resources/ResourceManager.h"
#include "scene/BasePhysics.h"
#include "scene/ModelDef.h"
#include "scene/ParticleSystem.h"
#include "scene/ScenePartition.h"

namespace th {

// Builds a flat ground of square tiles, gives each tile a cell in a binary split tree, and joins
// neighbouring cells with portals. Objects are registered as entries, each listed in its home cell
// and in up to three neighbours that its box reaches into. Each frame BeginFrame derives the view
// planes and shadow-caster planes, then CollectVisible and CollectShadowCasters walk from the
// camera's cell through the portals and push render items into the opaque, light and shadow
// queues. The queued and visited flags on entries, tiles and portals are shared by both walks, so
// the visible walk has to run first and EndFrame has to clear them before the next frame.
constexpr const char* kTerrainMaterial = ".\\Effect\\Terrain.mtrl";
// Both heights are measured up from y = 0; Visit tests the resulting boxes against the frame's
// planes.
constexpr float kCellHeight = 50.0f, kPortalHeight = 1000.0f;

namespace {

using Clock = std::chrono::steady_clock;

// The sign tells the side of the plane, and the value is a true distance only when the normal has
// length one.
float Side(const Plane& p, const Vector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

// The test is conservative: a box that a plane merely cuts still counts as inside, and so may a
// box near a corner of the volume that no single plane rejects.
bool Inside(const Aabb& box, const Plane* planes, int count) {
    for (int i = 0; i < count; ++i)
        if (BoxPlaneSide(box, planes[i]) == kBoxOutside) return false;
    return true;
}

// d is scaled with the normal so that the plane stays where it is. A zero normal, as from two
// equal ground corners, is returned unchanged instead of being divided by zero.
Plane NormalisedPlane(Plane p) {
    const float l = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (l > 0) p = {p.a / l, p.b / l, p.c / l, p.d / l};
    return p;
}

// Any other mesh type, shadow meshes included, gives null, and QueueMesh then queues nothing for
// it. Shadow meshes carry their effect directly and go through QueueShadow.
Material* MaterialOf(BaseMesh* mesh) {
    if (!mesh) return nullptr;
    if (mesh->GetType() == ResMesh) return static_cast<Mesh*>(mesh)->material;
    if (mesh->GetType() == ResSkinMesh) return static_cast<SkinMesh*>(mesh)->material;
    return nullptr;
}

// The cast gives null both for an object without a model and for a Model that is not a ModelDef;
// callers treat the two alike.
ModelDef* ModelOf(const SceneEntry* entry) {
    return entry && entry->object ? dynamic_cast<ModelDef*>(entry->object->model) : nullptr;
}

Matrix4 EntityWorld(const SceneEntry* entry) {
    return entry && entry->object && entry->object->physics ? entry->object->physics->GetWorldMatrix() : Matrix4{};
}

// A static mesh or shadow hull that hangs on a bone is drawn with the bone's matrix before the entity's.
Matrix4 BoneWorld(const SceneEntry* entry, const Mesh* boneMesh) {
    const Matrix4 world = EntityWorld(entry);
    const ModelDef* model = ModelOf(entry);
    // A mesh without a bone, or with a bone index outside the current pose, falls back to the
    // entity's own matrix, so the index below never leaves the bone array.
    if (!boneMesh || boneMesh->boneIndex < 0 || !model) return world;
    const auto& bones = model->pose.Final();
    if (static_cast<size_t>(boneMesh->boneIndex) >= bones.size()) return world;
    return Matrix4Multiply(bones[static_cast<size_t>(boneMesh->boneIndex)], world);
}

} // namespace

// Only the first count items are sorted, because EndFrame resets the count and leaves old items in
// the array. The secondary value decides only between equal keys, and the order of items equal in
// both is unspecified.
void SortRenderQueue(RenderQueue& queue) {
    std::sort(queue.items.begin(), queue.items.begin() + queue.count, [](const RenderItem& a, const RenderItem& b) {
        return a.key != b.key ? a.key < b.key : a.secondary < b.secondary;
    });
}

BaseSceneManager::BaseSceneManager() = default;

// Entries belong to the manager, but the SceneObjects they point to do not and are left alone.
// Tile meshes are given back by Shutdown, through DestroyTerrain.
BaseSceneManager::~BaseSceneManager() {
    for (SceneEntry* e : m_entries)
        delete e;
}

bool BaseSceneManager::Init() {
    if (g_engine) g_engine->Print("Initializing Scene Manager...\n");
    // BeginFrame passes this value on when it builds the frustum, so the renderer has to exist
    // before Init for it to be anything but 0.
    m_near = g_renderer ? g_renderer->QueryDefaultReal() : 0;
    m_shadowPlanes[4] = Plane{0, 1, 0, 0};
    return true;
}

void BaseSceneManager::Shutdown() { DestroyTerrain(); }

RenderConfig* BaseSceneManager::GetRenderConfig() { return g_renderConfig; }

void BaseSceneManager::GetWorldSize(float& width, float& depth) {
    width = static_cast<float>(m_columns) * m_tileSize;
    depth = static_cast<float>(m_rows) * m_tileSize;
}

void BaseSceneManager::GetFrameTimes(int& frontEndMs, int& backEndMs) {
    // The fraction of a millisecond is cut off. The figure sums both collecting walks since the
    // last BeginFrame.
    frontEndMs = static_cast<int>(m_frontEndMs);
    backEndMs = g_renderConfig ? g_renderConfig->GetBackEndTime() : 0;
}

void BaseSceneManager::GetRenderStats(int& drawCalls, int& triangles, int& shadowFaces) {
    drawCalls = triangles = shadowFaces = 0;
    if (g_renderConfig) g_renderConfig->GetCounters(drawCalls, triangles, shadowFaces);
}

// --- Terrain and partition ----------------------------------------------------------------------------

bool BaseSceneManager::BuildTile(Tile& tile, int row, int column) {
    const float s = m_tileSize;
    // The counts halve as whole numbers: tile edges fall on whole multiples of the tile size from the origin.
    const int halfColumns = m_columns / 2, halfRows = m_rows / 2;
    // With 4 columns of size 10, column 0 starts at x = -20 and column 3 ends at 20. With 5
    // columns the half is still 2, so the ground runs from -20 to 30 and the extra column lies on
    // the positive side.
    const float x0 = s * static_cast<float>(column - halfColumns), z0 = s * static_cast<float>(row - halfRows);
    tile.centre = {x0 + s / 2, 0, z0 + s / 2};
    tile.queued = false;
    // Not cached, so each tile gets a mesh and buffers of its own although the names repeat; the
    // material below is cached and therefore shared by file name.
    auto* mesh = static_cast<Mesh*>(g_resourceManager->CreateNamedResource("terrainMesh", ResMesh, false));
    if (!mesh) return false;
    // Stored before the steps that can still fail, so that DestroyTerrain can release a half-built
    // tile.
    tile.mesh = mesh;
    mesh->material = static_cast<Material*>(g_resourceManager->CreateResource(kTerrainMaterial, ResMaterial, true));
    const VertexDecl* decl = mesh->material && mesh->material->effect ? mesh->material->effect->declaration : nullptr;
    mesh->vertexBuffer =
        static_cast<VertexBuffer*>(g_resourceManager->CreateNamedResource("terrainMeshVB", ResVertexBuffer, false));
    mesh->indexBuffer = static_cast<IndexBuffer*>(g_resourceManager->CreateNamedResource("terrainMeshIB", ResIndexBuffer, false));
    // The declaration comes from the material's effect, so a terrain material that fails to load
    // also fails the tile, and with it CreateTerrain.
    if (!decl || !mesh->vertexBuffer || !mesh->indexBuffer) return false;
    VertexBuffer& vb = *mesh->vertexBuffer;
    vb.Resize(4);
    const Vector3 corners[4] = {{x0, 0, z0}, {x0 + s, 0, z0}, {x0 + s, 0, z0 + s}, {x0, 0, z0 + s}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        vb.positions[i] = corners[i];
        vb.normals[i] = {0, 1, 0};
        vb.texCoords[i] = uv[i];
    }
    vb.fillFromCopy = true;
    IndexBuffer& ib = *mesh->indexBuffer;
    ib.count = 6;
    // Two triangles share the edge from corner 1 to corner 3. The order makes the cross product of
    // (3 - 0) and (1 - 0) point up, in agreement with the vertex normals; reversing it would turn
    // the faces downwards.
    ib.indices = {0, 3, 1, 1, 3, 2};
    ib.fillFromCopy = true;
    mesh->boundsMin = corners[0];
    mesh->boundsMax = corners[2];
    return BuildVertexBuffer(vb, *decl, false) && BuildIndexBuffer(ib, false);
}

bool BaseSceneManager::CreateTerrain(int columns, int rows, float tileSize, float gridUnit) {
    // The old terrain goes first, even when the new arguments are then refused.
    DestroyTerrain();
    // Written as a negated comparison so that a NaN tile size is refused as well.
    if (columns <= 0 || rows <= 0 || !(tileSize > 0)) return false;
    m_columns = columns;
    m_rows = rows;
    m_tileSize = tileSize;
    m_gridUnit = gridUnit;
    // Tiles are stored row by row: with 4 columns, row 2 column 1 is at index 2 * 4 + 1 = 9. Cells
    // keep this index, so the vector must not be reordered while the partition exists.
    m_tiles.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), Tile{});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!BuildTile(m_tiles[static_cast<size_t>(r * columns + c)], r, c)) {
                DestroyTerrain();
                return false;
            }
    BuildPartition();
    return true;
}

void BaseSceneManager::DestroyTerrain() {
    // Cells refer to tiles by index, so the partition goes before the tiles do.
    DestroyPartition();
    for (Tile& t : m_tiles)
        if (t.mesh && g_resourceManager) g_resourceManager->ReleaseResource(t.mesh);
    m_tiles.clear();
}

// Works in three steps that depend on each other: one cell for each tile, then the split tree over
// the cells, then the portals, which find their two cells through the finished tree.
void BaseSceneManager::BuildPartition() {
    const float half = m_tileSize / 2;
    std::vector<SceneCell*> all;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        auto cell = std::make_unique<SceneCell>();
        const Vector3& c = m_tiles[i].centre;
        cell->box = {c.x - half, 0, c.z - half, c.x + half, kCellHeight, c.z + half};
        cell->tile = static_cast<int>(i);
        all.push_back(cell.get());
        // m_cells owns the cells; the tree, the portals and the entries hold plain pointers, which
        // stay valid while the vector grows because each cell is allocated on its own.
        m_cells.push_back(std::move(cell));
    }
    // Split each node on the axis with more distinct centres, at their mean, the front child first.
    auto split = [this](auto&& self, std::vector<SceneCell*> cells) -> std::unique_ptr<PartitionNode> {
        auto node = std::make_unique<PartitionNode>();
        // A single cell ends the recursion and becomes a leaf, recognised later by its non-null
        // cell pointer.
        if (cells.size() == 1) {
            node->cell = cells[0];
            return node;
        }
        std::vector<float> xs, zs;
        float sumX = 0, sumZ = 0;
        for (SceneCell* c : cells) {
            const Vector3& centre = m_tiles[static_cast<size_t>(c->tile)].centre;
            // Exact comparison of floats is enough here, since tiles of one column compute their
            // centre x by the same expression and get the same value; the same holds for z along a
            // row.
            if (std::find(xs.begin(), xs.end(), centre.x) == xs.end()) xs.push_back(centre.x);
            if (std::find(zs.begin(), zs.end(), centre.z) == zs.end()) zs.push_back(centre.z);
            sumX += centre.x;
            sumZ += centre.z;
        }
        const float n = static_cast<float>(cells.size());
        // A tie splits on x. For 4 columns by 2 rows of size 10, x has the centres -15, -5, 5 and
        // 15 against two for z, so the first plane is x = 0 with four cells on each side.
        node->plane = xs.size() < zs.size() ? Plane{0, 0, 1, -sumZ / n} : Plane{1, 0, 0, -sumX / n};
        std::vector<SceneCell*> front, back;
        // A centre exactly on the plane goes to the back. NearestCell uses the same strict
        // comparison, and the two must agree or lookups would end in the wrong leaf.
        for (SceneCell* c : cells)
            (Side(node->plane, m_tiles[static_cast<size_t>(c->tile)].centre) > 0 ? front : back).push_back(c);
        if (!front.empty()) node->front = self(self, front);
        if (!back.empty()) node->back = self(self, back);
        return node;
    };
    if (!all.empty()) m_root = split(split, all);

    // Portals between every pair of neighbouring tiles (also along the last row and column, so that an
    // entry across such a border is held by both cells).
    auto join = [this](const Vector3& a, const Vector3& b, bool alongX) {
        // The portal is a flat upright rectangle on the shared border. For centres at x = 5 and x
        // = 15 with tile size 10 it stands at x = 10 and reaches 5 to either side along z.
        auto portal = std::make_unique<ScenePortal>();
        const Vector3 m{(a.x + b.x) / 2, 0, (a.z + b.z) / 2};
        const float half = m_tileSize / 2;
        if (alongX) {
            portal->plane = {1, 0, 0, -m.x};
            portal->box = {m.x, 0, m.z - half, m.x, kPortalHeight, m.z + half};
        } else {
            portal->plane = {0, 0, 1, -m.z};
            portal->box = {m.x - half, 0, m.z, m.x + half, kPortalHeight, m.z};
        }
        portal->a = LocateCell(a);
        portal->b = LocateCell(b);
        // Returning here frees the portal before any cell has a pointer to it.
        if (!portal->a || !portal->b) return;
        portal->a->portals.push_back(portal.get());
        portal->b->portals.push_back(portal.get());
        m_portals.push_back(std::move(portal));
    };
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            const Vector3& here = m_tiles[static_cast<size_t>(r * m_columns + c)].centre;
            // Each tile joins only its next column and next row, so a pair is never joined twice:
            // 4 columns by 2 rows give 6 portals along x and 4 along z.
            if (c + 1 < m_columns) join(here, m_tiles[static_cast<size_t>(r * m_columns + c + 1)].centre, true);
            if (r + 1 < m_rows) join(here, m_tiles[static_cast<size_t>((r + 1) * m_columns + c)].centre, false);
        }
}

void BaseSceneManager::DestroyPartition() {
    // Entries lose their cells; they stay registered and find cells again when terrain returns.
    for (SceneEntry* e : m_entries) {
        // Without this reset, RemoveObject and ComputeCells would later follow pointers to
        // destroyed cells.
        e->cellCount = 0;
        std::fill(std::begin(e->cells), std::end(e->cells), nullptr);
    }
    m_root.reset();
    m_portals.clear();
    m_cells.clear();
}

// Walks the split planes down to a leaf, so a point far beyond the edge still gets a border cell.
// Null when there is no terrain.
SceneCell* BaseSceneManager::NearestCell(const Vector3& point) const {
    const PartitionNode* node = m_root.get();
    while (node && !node->cell)
        node = Side(node->plane, point) > 0 ? node->front.get() : node->back.get();
    return node ? node->cell : nullptr;
}

SceneCell* BaseSceneManager::LocateCell(const Vector3& point) const {
    // The planes split the whole ground; a point beyond the terrain's edge lies in no cell.
    SceneCell* cell = NearestCell(point);
    // Height is ignored and the edges count as inside. A point on the border between two tiles
    // lands in the one with the lower coordinate, because it fails the strict front test.
    if (cell && (point.x < cell->box.minX || point.x > cell->box.maxX || point.z < cell->box.minZ || point.z > cell->box.maxZ))
        return nullptr;
    return cell;
}

// This is the x part of the first plane's normal, not a position: 1 when the first split is on x,
// 0 when it is on z or there is no terrain.
float BaseSceneManager::FirstSplitX() const { return m_root ? m_root->plane.a : 0; }

// --- Entries -------------------------------------------------------------------------------------------------

namespace {

// The model's bounds are moved by the object's position only. Without bounds the box shrinks to
// that point, and without physics the default position is used.
Aabb EntryBox(const SceneObject& object) {
    const Vector3 p = object.physics ? object.physics->GetPosition() : Vector3{};
    const Vector3* bounds = object.model ? object.model->GetBounds() : nullptr;
    const Vector3 lo = bounds ? bounds[0] : Vector3{}, hi = bounds ? bounds[1] : Vector3{};
    return {p.x + lo.x, p.y + lo.y, p.z + lo.z, p.x + hi.x, p.y + hi.y, p.z + hi.z};
}

bool Holds(const SceneEntry& e, const SceneCell* cell) {
    return std::find(e.cells, e.cells + e.cellCount, cell) != e.cells + e.cellCount;
}

} // namespace

// Gathers the wanted cells first and then changes only the difference. If the entry was in A and B
// and now needs B and C, it is erased from A, appended to C, and keeps its place in B. Slot 0 is
// the home cell, which UpdateObject relies on.
void BaseSceneManager::ComputeCells(SceneEntry& entry, SceneCell* home) {
    SceneCell* wanted[4] = {home, nullptr, nullptr, nullptr};
    int count = 1;
    // The count guard protects the four slots: a box that cuts all four borders of its home tile
    // is held by the home cell and the first three neighbours in portal order.
    for (ScenePortal* portal : home->portals)
        if (count < 4 && BoxPlaneSide(entry.box, portal->plane) == kBoxCut) wanted[count++] = portal->Other(home);
    for (int i = 0; i < entry.cellCount; ++i) { // cells that no longer hold it
        SceneCell* old = entry.cells[i];
        if (std::find(wanted, wanted + count, old) == wanted + count)
            old->entries.erase(std::remove(old->entries.begin(), old->entries.end(), &entry), old->entries.end());
    }
    // Holds reads the entry's old cells, so this loop has to run before the copy below replaces
    // them.
    for (int i = 0; i < count; ++i)
        if (!Holds(entry, wanted[i])) wanted[i]->entries.push_back(&entry);
    std::copy(wanted, wanted + 4, entry.cells);
    entry.cellCount = count;
}

// Returns null when the object stands off the terrain or there is none. The manager owns the
// returned entry until RemoveObject; the object must outlive it.
SceneEntry* BaseSceneManager::AddObject(SceneObject* object) {
    if (!object) return nullptr;
    const Vector3 p = object->physics ? object->physics->GetPosition() : Vector3{};
    SceneCell* home = LocateCell(p);
    if (!home) return nullptr;
    auto* entry = new SceneEntry;
    entry->object = object;
    entry->box = EntryBox(*object);
    ComputeCells(*entry, home);
    m_entries.push_back(entry);
    ++m_generation;
    return entry;
}

int BaseSceneManager::UpdateObject(SceneEntry* entry) {
    if (!entry || !entry->object) return 0;
    ++m_generation;
    const Vector3 p = entry->object->physics ? entry->object->physics->GetPosition() : Vector3{};
    // The old home is kept while the position is inside it, edges included, so an object resting
    // on a border does not switch cells and no tree search is needed.
    SceneCell* home = entry->cellCount > 0 ? entry->cells[0] : nullptr;
    const bool outside = !home || p.x < home->box.minX || p.x > home->box.maxX || p.z < home->box.minZ || p.z > home->box.maxZ;
    if (outside) {
        SceneCell* located = LocateCell(p);
        // Off the terrain the entry keeps its former box and cells, and the 0 tells the caller
        // that nothing was placed.
        if (!located) return 0;
        home = located;
    }
    entry->box = EntryBox(*entry->object);
    ComputeCells(*entry, home);
    return entry->cellCount;
}

// Queued render items point to their entry, so an entry should not be removed between collecting
// and EndFrame.
void BaseSceneManager::RemoveObject(SceneEntry* entry) {
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    // The pointer is looked up before it is followed, so null and entries already removed are
    // ignored.
    if (!entry || it == m_entries.end()) return;
    for (int i = 0; i < entry->cellCount; ++i) {
        auto& list = entry->cells[i]->entries;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    }
    m_entries.erase(it);
    delete entry;
    ++m_generation;
}

int BaseSceneManager::EntryCellCount(const SceneEntry* entry) const { return entry ? entry->cellCount : 0; }

Matrix4 BaseSceneManager::ItemWorld(const RenderItem& item) {
    // Items without an entry are terrain tiles, whose vertices are already in world coordinates.
    if (!item.entry) return Matrix4{};
    if (item.mesh && item.mesh->GetType() == ResMesh) return BoneWorld(item.entry, static_cast<Mesh*>(item.mesh));
    // A shadow hull follows the bone of the mesh that owns it, so that it moves together with that
    // mesh.
    if (item.mesh && item.mesh->GetType() == ResShadowMesh)
        return BoneWorld(item.entry, static_cast<ShadowMesh*>(item.mesh)->ownerMesh);
    return EntityWorld(item.entry);
}

// --- Factories and the light ---------------------------------------------------------------------------------

Model* BaseSceneManager::CreateModel(const char* path) {
    // The caller owns the result and gives it back through DeleteModel. A model that fails to load
    // is deleted here and null is returned.
    auto* model = new ModelDef;
    if (!model->LoadModel(path)) {
        delete model;
        return nullptr;
    }
    return model;
}

void BaseSceneManager::DeleteModel(Model* model) { delete model; }
Physics* BaseSceneManager::CreatePhysics() { return new BasePhysics; }
void BaseSceneManager::DeletePhysics(Physics* physics) { delete physics; }

int BaseSceneManager::SetLight(SceneLight* light) {
    // Only the pointer is kept, so the light must stay alive until it is replaced; null turns to
    // the defaults in BeginFrame.
    m_light = light;
    ++m_generation;
    return 0;
}

SceneLight* BaseSceneManager::GetLights(int& count) {
    count = m_light ? 1 : 0;
    return m_light;
}

// --- The frame -------------------------------------------------------------------------------------------------

void BaseSceneManager::GetGroundCorners(Vector2 corners[4]) {
    for (int i = 0; i < 4; ++i)
        corners[i] = m_groundCorners[i];
}

// Has to run before either collecting walk, since it sets the camera position and both sets of
// planes they test against.
void BaseSceneManager::BeginFrame(const Vector3& cameraPosition, const Matrix4& view, const Matrix4& projection) {
    m_cameraPosition = cameraPosition;
    m_view = view;
    m_viewProjection = Matrix4Multiply(view, projection);
    Frustum frustum;
    FrustumFromMatrix(m_viewProjection, m_near, frustum);
    FrustumGroundEdges(frustum);
    for (int i = 0; i < 5; ++i)
        m_planes[i] = frustum.planes[i];
    // The corner lines where they meet the ground in front of the camera, in order round the quad.
    const Vector3 back{view.At(0, 2), view.At(1, 2), view.At(2, 2)}; // the camera looks along -back
    // The last two edges are swapped so that successive corners are neighbours round the quad. In
    // plain order, some of the side planes below would run along its diagonals.
    const int order[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const Vector3& g = frustum.edges[order[k]].point;
        const float ahead =
            -((g.x - cameraPosition.x) * back.x + (g.y - cameraPosition.y) * back.y + (g.z - cameraPosition.z) * back.z);
        // A corner line parallel to the ground gives no finite point, and one that meets it behind
        // the camera gives a negative distance ahead; both corners are set to the origin. Looking
        // straight down from y = 20, a ground point is 20 ahead.
        const bool meets = std::isfinite(g.x) && std::isfinite(g.z) && ahead > 0;
        m_groundCorners[k] = meets ? Vector2{g.x, g.z} : Vector2{0, 0};
    }
    // The shadow-caster volume: four side planes through the ground quad along the light, and the ground.
    const Vector4 l = m_light ? m_light->direction : Vector4{0, -1, 0, 0};
    Vector3 centre{};
    for (const Vector2& g : m_groundCorners)
        centre = {centre.x + g.x / 4, 0, centre.z + g.y / 4};
    for (int k = 0; k < 4; ++k) {
        const Vector2 a = m_groundCorners[k], b = m_groundCorners[(k + 1) % 4];
        const Vector3 e{a.x - b.x, 0, a.y - b.y};
        // The cross product of the edge and the light gives a plane that contains both. For the
        // edge from (0, 0) to (10, 0) and light (0, -1, 0), e is (-10, 0, 0) and the normal (0, 0,
        // 10), which is the plane z = 0 once normalised; it is flipped if the centre has negative
        // z. The y of a ground corner holds the world z.
        Plane p{e.y * l.z - e.z * l.y, e.z * l.x - e.x * l.z, e.x * l.y - e.y * l.x, 0};
        p.d = -(p.a * a.x + p.c * a.y);
        p = NormalisedPlane(p);
        if (Side(p, centre) < 0) p = {-p.a, -p.b, -p.c, -p.d}; // the quad's inside is the planes' inside
        m_shadowPlanes[k] = p;
    }
    m_shadowPlanes[4] = Plane{0, 1, 0, 0};
    m_frontEndMs = 0;
}

void BaseSceneManager::QueueMesh(BaseMesh* mesh, SceneEntry* entry, float secondary) {
    Material* material = MaterialOf(mesh);
    Effect* effect = material ? material->effect : nullptr;
    // Covers a null mesh, a mesh type without a material and a material without an effect: nothing
    // is queued and the entry is not marked.
    if (!effect) return;
    for (int i = 0; i < effect->passCount; ++i) {
        const EffectPass* pass = effect->passes[i];
        // An effect may have more passes than the material; the extra ones are queued with a null
        // material pass and id 0.
        const MaterialPass* mp = i < material->passCount ? material->passes[i] : nullptr;
        RenderItem item;
        // Sorting by key orders by priority, then material pass, then mesh, which groups equal
        // state together. Priority 2, pass id 5 and mesh id 7 give 0x02005007. Ids above 4095 wrap
        // into their 12 bits, so the key is for ordering and not for identifying a mesh.
        item.key = static_cast<uint32_t>(pass->priority & 0xFF) << 24 | static_cast<uint32_t>((mp ? mp->id : 0) & 0xFFF) << 12 |
                   static_cast<uint32_t>(mesh->meshId & 0xFFF);
        item.secondary = secondary;
        item.entry = entry;
        item.mesh = mesh;
        item.pass = pass;
        item.materialPass = mp;
        item.material = material;
        item.effect = effect;
        (pass->kind == PassLight ? m_lightQueue : m_opaqueQueue).Push(item);
    }
    if (entry) entry->queued = true;
}

void BaseSceneManager::QueueShadow(ShadowMesh* shadow, SceneEntry* entry, const Matrix4& world) {
    if (!shadow || !shadow->effect) return;
    // The world matrix already includes the owner's bone, so the volume is built for the current
    // pose. Without a light the volume is left as it was.
    if (m_light) shadow->BuildShadowVolume(m_light->direction, world);
    for (int i = 0; i < shadow->effect->passCount; ++i) {
        RenderItem item;
        // Same layout as in QueueMesh with the material bits left 0, since shadows have no
        // material pass.
        item.key = static_cast<uint32_t>(shadow->effect->passes[i]->priority & 0xFF) << 24 |
                   static_cast<uint32_t>(shadow->meshId & 0xFFF);
        item.entry = entry;
        item.mesh = shadow;
        item.pass = shadow->effect->passes[i];
        item.effect = shadow->effect;
        m_shadowQueue.Push(item);
    }
    if (entry) entry->queued = true;
}

void BaseSceneManager::QueueEntry(SceneEntry* entry, bool shadowPass, float time) {
    ModelDef* model = ModelOf(entry);
    if (!model) return;
    // The pose is advanced before anything reads its bones: emitters and shadow hulls below take
    // their matrices from it. The queued flag keeps one entry from being advanced again in the
    // same frame.
    if (model->HasSkeleton()) model->AdvanceAnimation(time);
    const Matrix4 world = EntityWorld(entry);
    if (!shadowPass) {
        if (model->IsIconVisible()) {
            model->UpdateIcon(world, m_view);
            m_effectList.push_back(model);
        }
        for (BaseMesh* mesh : model->meshes)
            QueueMesh(mesh, entry, 0);
        for (auto& [name, emitter] : model->emitters) {
            if (!emitter->IsOn()) continue;
            const auto& bones = model->pose.Final();
            // A bone index that is negative or beyond the pose attaches the emitter to the entity
            // itself.
            const bool onBone = emitter->bone >= 0 && static_cast<size_t>(emitter->bone) < bones.size();
            const Matrix4 matrix = onBone ? Matrix4Multiply(bones[static_cast<size_t>(emitter->bone)], world) : world;
            if (!emitter->UpdateEmitter(time, matrix, m_view)) continue;
            QueueMesh(emitter->particleMesh, entry, emitter->emitterDepth);
            if (emitter->trailMesh) QueueMesh(emitter->trailMesh, entry, emitter->emitterDepth);
        }
    }
    // Runs in both passes: a visible entry brings its shadows along, and the shadow pass adds only
    // those of entries outside the view.
    for (ShadowMesh* shadow : model->shadowMeshes)
        QueueShadow(shadow, entry, BoneWorld(entry, shadow->ownerMesh));
}

// Recursive flood from cell to cell. Marking portals stops it from crossing the same one twice,
// but a cell can still be entered again by another way: in a 2 by 2 terrain the walk can go round
// the ring and return to its start. The queued flags on tiles and entries keep such a second visit
// from queueing anything twice.
void BaseSceneManager::Visit(SceneCell* cell, const Plane* planes, int planeCount, bool shadowPass, float time) {
    if (!shadowPass) {
        Tile& tile = m_tiles[static_cast<size_t>(cell->tile)];
        if (!tile.queued) {
            QueueMesh(tile.mesh, nullptr, 0);
            tile.queued = true;
        }
    }
    for (size_t i = 0; i < cell->entries.size(); ++i) {
        SceneEntry* e = cell->entries[i];
        // An entry may be listed in up to four cells; the queued flag lets only the first of them
        // queue it.
        if (e->object && e->object->visible && !e->queued && Inside(e->box, planes, planeCount)) QueueEntry(e, shadowPass, time);
    }
    for (ScenePortal* portal : cell->portals) {
        if (portal->visited || !Inside(portal->box, planes, planeCount)) continue;
        portal->visited = true;
        SceneCell* other = portal->Other(cell);
        if (other && Inside(other->box, planes, planeCount)) Visit(other, planes, planeCount, shadowPass, time);
    }
}

// Returns the opaque queue unsorted; the same walk also fills the light queue and the shadow queue
// with the shadows of visible entries. Portal marks must be clear on entry, which EndFrame sees
// to.
RenderQueue& BaseSceneManager::CollectVisible(float time) {
    const auto start = Clock::now();
    // A camera beyond the terrain's edge (scrolled or tilted past it) starts from the edge cell below it.
    if (SceneCell* cell = NearestCell(m_cameraPosition)) Visit(cell, m_planes, 5, false, time);
    m_frontEndMs += std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    return m_opaqueQueue;
}

// Has to follow CollectVisible in a frame. Run first, it would mark entries as queued with only
// their shadows, and the visible walk would then skip their meshes.
RenderQueue& BaseSceneManager::CollectShadowCasters(float time) {
    const auto start = Clock::now();
    // The visible walk has left its marks on the portals and this walk may need to cross the same
    // ones. The entries' queued flags are kept on purpose, since those entries have already queued
    // their shadows.
    for (auto& p : m_portals)
        p->visited = false;
    if (SceneCell* cell = NearestCell(m_cameraPosition)) Visit(cell, m_shadowPlanes, 5, true, time);
    m_frontEndMs += std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    return m_shadowQueue;
}

void BaseSceneManager::EndFrame() {
    for (RenderQueue* q : {&m_opaqueQueue, &m_shadowQueue, &m_lightQueue}) {
        // Only the counts are reset; the item arrays keep their storage for the next frame.
        q->count = 0;
        q->dropped = 0;
    }
    for (auto& p : m_portals)
        p->visited = false;
    for (Tile& t : m_tiles)
        t.queued = false;
    // Every entry queued this frame (its items drawn, dropped, or collected but not drawn) is free to be
    // queued again in the next one.
    for (SceneEntry* e : m_entries)
        e->queued = false;
    // The list holds plain model pointers, so it is emptied before models can be deleted between
    // frames.
    m_effectList.clear();
}

// --- Device loss ---------------------------------------------------------------------------------------------

void BaseSceneManager::OnDeviceLost() {
    for (Tile& t : m_tiles)
        if (t.mesh) {
            g_resourceManager->ReleaseResource(t.mesh);
            // Cleared so that DestroyTerrain does not release the mesh a second time if it runs
            // before the device is restored.
            t.mesh = nullptr;
        }
    for (SceneEntry* e : m_entries)
        if (!e->released && e->object && e->object->model) {
            e->object->model->OnDeviceLost();
            // The two flags are flipped together, so repeated loss calls reach a model only once
            // through this entry until a restore comes between them.
            e->released = true;
            e->restored = false;
        }
    if (g_resourceManager) g_resourceManager->OnDeviceLost();
    if (g_renderConfig) g_renderConfig->OnDeviceLost();
}

void BaseSceneManager::OnDeviceRestore() {
    // The resources come back before the models and tiles, which are built on them.
    if (g_resourceManager) g_resourceManager->OnDeviceRestore();
    if (g_renderConfig) g_renderConfig->OnDeviceRestore();
    for (SceneEntry* e : m_entries)
        if (!e->restored && e->object && e->object->model) {
            e->object->model->OnDeviceRestore();
            e->restored = true;
            e->released = false;
        }
    // The row count survives DestroyTerrain, so the empty check keeps the loop from indexing tiles
    // that are gone. Tiles are rebuilt in place with the same centres, which is why cells, portals
    // and entries need no change.
    for (int r = 0; r < m_rows && !m_tiles.empty(); ++r)
        for (int c = 0; c < m_columns; ++c)
            BuildTile(m_tiles[static_cast<size_t>(r * m_columns + c)], r, c);
}

} // namespace th
