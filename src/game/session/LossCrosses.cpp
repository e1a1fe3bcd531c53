// The crosses over lost parts (see LossCrosses.h).
#include "game/session/LossCrosses.h"

#include <cmath>

#include "render/Renderer.h"
#include "render/WorldOverlay.h"

namespace th {

namespace {
constexpr Color kVermillion{0.84f, 0.37f, 0.0f, 1}; // #D55E00
constexpr Color kWhiteCore{1, 1, 1, 1};
} // namespace

bool LossCrosses::Newest(float& x, float& z) const {
    const auto* newest = m_crosses.Newest();
    if (!newest) return false;
    x = newest->x, z = newest->z;
    return true;
}

void LossCrosses::Draw(Renderer& r, const ViewRecord& camera, float timeMs) const {
    if (Live(timeMs) == 0) return;
    BeginWorldOverlay(r, camera, true); // over the machine it stands above, whatever its height
    for (int i = 0; i < m_crosses.Count(); ++i) {
        const auto& m = m_crosses[i];
        const float age = timeMs - m.startMs;
        if (age < 0 || age >= kLifeMs) continue;
        // Full strength for the first half, then fading into the floor; it rises over the node as it goes.
        const float t = age / kLifeMs, fade = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        auto toward = [fade](const Color& c) {
            return Color{c.r * fade + kOverlayOutline.r * (1 - fade), c.g * fade + kOverlayOutline.g * (1 - fade),
                         c.b * fade + kOverlayOutline.b * (1 - fade), 1};
        };
        // A vermillion cross in a ring, each stroke with a dark edge and a white core: it reads on the orange
        // engine machine, the dark floor and the light start node alike.
        const Color colour = toward(kVermillion), core = toward(kWhiteCore);
        const float y = 30.0f + 20.0f * t, h = 9.0f;
        const Vector3 cross[2][2] = {{{m.x - h, y, m.z - h}, {m.x + h, y, m.z + h}},
                                     {{m.x - h, y, m.z + h}, {m.x + h, y, m.z - h}}};
        for (const auto& stroke : cross)
            DrawStroke(r, stroke[0], stroke[1], 2.4f, kOverlayOutline);
        for (const auto& stroke : cross)
            DrawStroke(r, stroke[0], stroke[1], 1.5f, colour);
        for (const auto& stroke : cross)
            DrawStroke(r, stroke[0], stroke[1], 0.4f, core);
        const float ring = 14.0f + 4.0f * t;
        for (int k = 0; k < 16; ++k) {
            const float a0 = static_cast<float>(k) * 0.3926991f, a1 = static_cast<float>(k + 1) * 0.3926991f;
            const Vector3 p0{m.x + ring * std::cos(a0), y, m.z + ring * std::sin(a0)},
                p1{m.x + ring * std::cos(a1), y, m.z + ring * std::sin(a1)};
            // Each piece runs a little past its ends, so that the ring has no gaps between them.
            const float dx = (p1.x - p0.x) * 0.08f, dz = (p1.z - p0.z) * 0.08f;
            DrawStroke(r, {p0.x - dx, y, p0.z - dz}, {p1.x + dx, y, p1.z + dz}, 2.0f, kOverlayOutline);
        }
        for (int k = 0; k < 16; ++k) {
            const float a0 = static_cast<float>(k) * 0.3926991f, a1 = static_cast<float>(k + 1) * 0.3926991f;
            const Vector3 p0{m.x + ring * std::cos(a0), y, m.z + ring * std::sin(a0)},
                p1{m.x + ring * std::cos(a1), y, m.z + ring * std::sin(a1)};
            const float dx = (p1.x - p0.x) * 0.08f, dz = (p1.z - p0.z) * 0.08f;
            DrawStroke(r, {p0.x - dx, y, p0.z - dz}, {p1.x + dx, y, p1.z + dz}, 1.1f, colour);
        }
    }
    EndWorldOverlay(r);
}

} // namespace th
