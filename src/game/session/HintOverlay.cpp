// The hint on show and its drawing (see HintOverlay.h).
#include "game/session/HintOverlay.h"

#include <cmath>

#include "game/objects/CItem.h"
#include "game/objects/NodeKinds.h"
#include "game/session/Overlay.h"
#include "render/Renderer.h"

namespace th {

HintOverlay::Ask HintOverlay::Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items) {
    const HintChoice next = NextHint(nodes, items);
    if (!next.turn) {
        m_hint = {};
        return Ask::None;
    }
    const bool fresh = next.turn != m_hint.turn || next.item != m_hint.item;
    m_hint = next;
    return fresh ? Ask::New : Ask::Same;
}

void HintOverlay::Expire() {
    if (m_hint.turn && (!m_hint.item || m_hint.item->node != m_hint.turn)) m_hint = {};
}

void HintOverlay::Draw(Renderer& r, const ViewRecord& camera, float timeMs) const {
    if (!m_hint.turn) return;
    BeginWorldOverlay(r, camera);
    // A ring that breathes round the turn point and an arrow along the exit to take: the palette's yellow while
    // the turn point still needs a click, its green once it points the right way and the part is on its way.
    const float pulse = 0.5f + 0.5f * std::sin(timeMs * 0.008f);
    const bool set = m_hint.turn->CurrentExit() == m_hint.exit;
    const float glow = 0.5f + 0.5f * pulse;
    const Color colour = set ? Color{0.0f, 0.62f * glow + 0.2f, 0.45f * glow + 0.1f, 1} : Color{0.94f * glow, 0.89f * glow, 0.26f * glow, 1};
    const float x = m_hint.turn->x, z = m_hint.turn->z, y = 1.3f;
    for (int ring = 0; ring < 10; ++ring) { // lines close together: a band that reads at any screen size
        const float h = 13.0f + static_cast<float>(ring) * 0.45f + pulse * 2.0f;
        const Vector3 corners[4] = {{x - h, y, z - h}, {x + h, y, z - h}, {x + h, y, z + h}, {x - h, y, z + h}};
        for (int i = 0; i < 4; ++i) r.DrawLine3D(corners[i], corners[(i + 1) % 4], colour);
    }
    const CNode* next = m_hint.turn->ExitSuccessor(m_hint.exit);
    if (!next) return;
    float dx = next->x - x, dz = next->z - z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0) return;
    dx /= length, dz /= length;
    const float tip = 24.0f + pulse * 4.0f;
    for (float side = -1.5f; side <= 1.51f; side += 0.3f) { // lines side by side: an arrow that reads
        const float ox = -dz * side, oz = dx * side;
        r.DrawLine3D({x + dx * 4 + ox, y, z + dz * 4 + oz}, {x + dx * tip + ox, y, z + dz * tip + oz}, colour);
        r.DrawLine3D({x + dx * tip + ox, y, z + dz * tip + oz}, {x + dx * (tip - 7) - dz * 6 + ox, y, z + dz * (tip - 7) + dx * 6 + oz}, colour);
        r.DrawLine3D({x + dx * tip + ox, y, z + dz * tip + oz}, {x + dx * (tip - 7) + dz * 6 + ox, y, z + dz * (tip - 7) - dx * 6 + oz}, colour);
    }
}

} // namespace th
