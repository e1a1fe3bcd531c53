// The rings of an animation's clicks (see ClickRings.h).
#include "game/session/export/ClickRings.h"

#include <cmath>

#include "render/Renderer.h"
#include "render/WorldOverlay.h"

namespace th {

void ClickRings::Draw(Renderer& r, const ViewRecord& camera, float timeMs) const {
    if (Live(timeMs) == 0) return;
    BeginWorldOverlay(r, camera);
    for (int i = 0; i < m_rings.Count(); ++i) {
        const auto& m = m_rings[i];
        const float age = timeMs - m.startMs;
        if (age < 0 || age >= kLifeMs) continue;
        // White, widening from the turn point's edge and fading into the floor's grey.
        const float t = age / kLifeMs, fade = 1.0f - t;
        const float grey = 0.25f + 0.72f * fade;
        const Color colour{grey, grey, grey, 1};
        const float ring = 10.0f + 8.0f * t, y = 28.0f;
        for (int band = 0; band < 4; ++band) { // rings side by side: a stroke that reads at 480 x 360
            const float rr = ring + static_cast<float>(band) * 0.6f;
            for (int k = 0; k < 20; ++k) {
                const float a0 = static_cast<float>(k) * 0.3141593f, a1 = static_cast<float>(k + 1) * 0.3141593f;
                r.DrawLine3D({m.x + rr * std::cos(a0), y, m.z + rr * std::sin(a0)},
                             {m.x + rr * std::cos(a1), y, m.z + rr * std::sin(a1)}, colour);
            }
        }
    }
}

} // namespace th
