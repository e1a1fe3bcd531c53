// The look of the turn points: junctions for merges, the hover ring and the late click's flash (see
// TurnPointLook.h).
#include "game/session/TurnPointLook.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathLib.h"
#include "game/maps/MissionLine.h"
#include "game/objects/CItem.h"
#include "game/objects/NodeKinds.h"
#include "render/Renderer.h"
#include "render/ViewRecord.h"
#include "render/WorldOverlay.h"
#include "scene/SceneManager.h"

namespace th {

namespace {

constexpr float kHalfCell = 12.5f;
constexpr Color kHoverLight{0.79f, 0.82f, 0.85f, 1}; // the bevel highlight, #C9D1D9: not yellow, which is the hint's
constexpr Color kLateRed{0.84f, 0.37f, 0.0f, 1};     // vermillion, #D55E00
constexpr Color kLateText{1.0f, 0.72f, 0.55f, 1};

CTurnNode* TurnAt(MissionLine& line, const MapEntity& e) {
    const int row = CellIndex(e.z), column = CellIndex(e.x);
    if (!IsCellIndex(row) || !IsCellIndex(column)) return nullptr;
    CNode* node = line.grid[row][column].node;
    return node && node->kind == KindTurn ? static_cast<CTurnNode*>(node) : nullptr;
}

// A square ring round (x, z) at height y, `h` from the centre to the middle of its band; its sides run on
// past the corners so that they close.
void Ring(Renderer& r, float x, float y, float z, float h, float band, const Color& colour) {
    const float e = h + band;
    const Vector3 sides[4][2] = {{{x - e, y, z - h}, {x + e, y, z - h}},
                                 {{x + h, y, z - e}, {x + h, y, z + e}},
                                 {{x + e, y, z + h}, {x - e, y, z + h}},
                                 {{x - h, y, z + e}, {x - h, y, z - e}}};
    for (const auto& side : sides)
        DrawStroke(r, side[0], side[1], band, colour);
}

void OutlinedRing(Renderer& r, float x, float y, float z, float h, float band, const Color& colour) {
    Ring(r, x, y, z, h, band + 0.9f, kOverlayOutline);
    Ring(r, x, y, z, h, band, colour);
}

} // namespace

int TurnPointLook::DressMerges(std::list<MapEntity>& entities, MissionLine& line) {
    int turntables = 0;
    for (MapEntity& e : entities) {
        if (e.kind != KindTurn) continue;
        CTurnNode* turn = TurnAt(line, e);
        if (!turn || turn->Decides()) {
            turntables += turn != nullptr;
            continue;
        }
        if (std::find(m_dressed.begin(), m_dressed.end(), &e) != m_dressed.end()) continue;
        Model* junction = g_sceneManager->CreateModel(kJunctionModel);
        if (!junction) { // an old data folder: the merge keeps its turntable
            ++turntables;
            continue;
        }
        g_sceneManager->DeleteModel(e.sceneObject.model);
        e.sceneObject.model = junction;
        turn->model = junction;
        if (e.sceneEntry) g_sceneManager->UpdateObject(e.sceneEntry);
        m_dressed.push_back(&e);
    }
    return turntables;
}

void TurnPointLook::Undress(std::list<MapEntity>& entities) {
    for (MapEntity& e : entities) {
        if (e.kind != KindTurn || std::find(m_dressed.begin(), m_dressed.end(), &e) == m_dressed.end()) continue;
        Model* own = g_sceneManager->CreateModel(e.modelPath.c_str());
        if (!own) continue;
        g_sceneManager->DeleteModel(e.sceneObject.model);
        e.sceneObject.model = own;
        if (e.sceneEntry) g_sceneManager->UpdateObject(e.sceneEntry);
    }
    m_dressed.clear();
}

const CItem* TurnPointLook::CommittedPart(const CTurnNode& turn, const std::vector<CItem*>& items) {
    // A part on the turntable's cell is either coming in (its node is still the turn point) or was sent on
    // when it reached the centre.
    for (const CItem* item : items)
        if (!item->hidden && item->node != &turn && std::fabs(item->itemPosition.x - turn.x) < kHalfCell &&
            std::fabs(item->itemPosition.z - turn.z) < kHalfCell)
            return item;
    return nullptr;
}

bool TurnPointLook::OnClick(const CTurnNode& turn, const std::vector<CItem*>& items, float timeMs) {
    if (!turn.Decides() || !CommittedPart(turn, items)) return false;
    m_lateX = turn.x, m_lateZ = turn.z, m_lateStart = timeMs;
    m_caption.Show(kTooLate, timeMs, kLateMs, kLateText);
    return true;
}

void TurnPointLook::Clear() { m_caption.Hide(); }

void TurnPointLook::Draw(Renderer& r, const ViewRecord& camera, const CNode* hovered, float timeMs) const {
    const auto* turn = hovered && hovered->kind == KindTurn ? static_cast<const CTurnNode*>(hovered) : nullptr;
    const bool hover = turn && turn->Decides();
    // Four flashes while the caption shows at full strength, then none.
    const bool flash = Flashing(timeMs) && static_cast<int>((timeMs - m_lateStart) / (kLateMs / 10)) % 2 == 0 &&
                       timeMs - m_lateStart < kLateMs * 0.8f;
    if (!hover && !flash) return;
    BeginWorldOverlay(r, camera, true);
    if (hover) OutlinedRing(r, turn->x, 5.0f, turn->z, 13.5f, 0.6f, kHoverLight);
    if (flash) OutlinedRing(r, m_lateX, 5.5f, m_lateZ, 17.0f, 1.6f, kLateRed);
    EndWorldOverlay(r);
}

void TurnPointLook::DrawCaption(Renderer& r, const ViewRecord& camera, float width, float height, float timeMs) const {
    if (!m_caption.Live(timeMs)) return;
    const Vector3 ndc = TransformPoint({m_lateX, 5.0f, m_lateZ}, Matrix4Multiply(camera.view, camera.projection));
    const float x = (ndc.x + 1) * 0.5f * width, y = (1 - ndc.y) * 0.5f * height;
    m_caption.Draw(r, x, y - 40, width, height, timeMs); // above the turntable, clear of its ring
}

} // namespace th
