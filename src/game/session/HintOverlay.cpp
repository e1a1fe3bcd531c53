// The hint on show, its drawing and its caption (see HintOverlay.h).
#include "game/session/HintOverlay.h"

#include <cmath>

#include "game/objects/CItem.h"
#include "game/objects/NodeKinds.h"
#include "render/Renderer.h"
#include "render/WorldOverlay.h"

namespace th {

HintOverlay::Ask HintOverlay::Next(const std::vector<CNode*>& nodes, const std::vector<CItem*>& items, float timeMs) {
    const HintChoice next = NextHint(nodes, items);
    if (!next.turn) {
        m_hint = {};
        m_caption.Show(kNothingToDo, timeMs);
        return Ask::None;
    }
    const bool fresh = next.turn != m_hint.turn || next.item != m_hint.item;
    m_hint = next;
    m_caption.Show(next.turn->CurrentExit() == next.exit ? kMarkedIsSet : kClickMarked, timeMs);
    return fresh ? Ask::New : Ask::Same;
}

void HintOverlay::Expire() {
    if (m_hint.turn && (!m_hint.item || m_hint.item->node != m_hint.turn)) m_hint = {};
}

void HintOverlay::Draw(Renderer& r, const ViewRecord& camera, float timeMs) const {
    if (!m_hint.turn) return;
    // Over the scene: the part standing on the turntable hides neither the ring nor the arrow.
    BeginWorldOverlay(r, camera, true);
    // A ring that breathes round the turntable and an arrow along the exit to take, both with a dark edge: the
    // palette's yellow while the turn point still needs a click, its green once it points the right way.
    const float pulse = 0.5f + 0.5f * std::sin(timeMs * 0.008f);
    const bool set = m_hint.turn->CurrentExit() == m_hint.exit;
    const float glow = 0.75f + 0.25f * pulse;
    const Color colour =
        set ? Color{0.0f, 0.62f * glow + 0.15f, 0.45f * glow + 0.1f, 1} : Color{0.94f * glow, 0.89f * glow, 0.26f * glow, 1};
    const float x = m_hint.turn->x, z = m_hint.turn->z, y = 5.0f;
    const float h = 15.0f + pulse * 1.5f, band = 1.6f;
    // Each side runs on past its corners by the band's width, so that the corners are closed.
    const float e = h + band;
    const Vector3 sides[4][2] = {{{x - e, y, z - h}, {x + e, y, z - h}},
                                 {{x + h, y, z - e}, {x + h, y, z + e}},
                                 {{x + e, y, z + h}, {x - e, y, z + h}},
                                 {{x - h, y, z + e}, {x - h, y, z - e}}};
    for (const auto& side : sides)
        DrawStroke(r, side[0], side[1], band, kOverlayOutline);
    const float inner = band - 0.8f, ei = h + inner;
    const Vector3 cores[4][2] = {{{x - ei, y, z - h}, {x + ei, y, z - h}},
                                 {{x + h, y, z - ei}, {x + h, y, z + ei}},
                                 {{x + ei, y, z + h}, {x - ei, y, z + h}},
                                 {{x - h, y, z + ei}, {x - h, y, z - ei}}};
    for (const auto& side : cores)
        DrawStroke(r, side[0], side[1], inner, colour);
    const CNode* next = m_hint.turn->ExitSuccessor(m_hint.exit);
    if (next) {
        float dx = next->x - x, dz = next->z - z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0) {
            dx /= length, dz /= length;
            const float tip = 34.0f + pulse * 4.0f, lift = 6.0f;
            const Vector3 from{x + dx * 3, lift, z + dz * 3}, point{x + dx * tip, lift, z + dz * tip};
            const Vector3 barbs[2] = {{x + dx * (tip - 9) - dz * 8, lift, z + dz * (tip - 9) + dx * 8},
                                      {x + dx * (tip - 9) + dz * 8, lift, z + dz * (tip - 9) - dx * 8}};
            // The edges first, then the colour, so that no edge crosses the arrow where its strokes meet.
            DrawOutlinedStroke(r, from, point, 2.0f, kOverlayOutline, 1.2f);
            for (const Vector3& b : barbs)
                DrawOutlinedStroke(r, b, point, 2.0f, kOverlayOutline, 1.2f);
            DrawStroke(r, from, point, 2.0f, colour);
            for (const Vector3& b : barbs)
                DrawStroke(r, b, point, 2.0f, colour);
        }
    }
    EndWorldOverlay(r);
}

void HintOverlay::DrawCaption(Renderer& r, float width, float height, float timeMs) const {
    // Under the top bar and the signs beneath it (the lost parts', the replay's).
    m_caption.Draw(r, width / 2, 84, width, height, timeMs);
}

} // namespace th
