// The marks of lost parts (see LossMarks.h).
#include "game/session/LossMarks.h"

#include <cmath>

#include "game/session/Overlay.h"
#include "render/Renderer.h"

namespace th {

// Keeps the latest marks in a ring of kMost slots and draws those still within their lifetime as a
// rising, fading cross in a circle. Add overwrites the oldest slot once the ring is full. Nothing
// is removed on expiry, so Live and Draw test each age themselves, while Newest may return an
// expired mark.
void LossMarks::Add(float x, float z, float timeMs) {
    m_marks[m_next] = {x, z, timeMs};
    m_next = (m_next + 1) % kMost;
    if (m_count < kMost) ++m_count;
}

int LossMarks::Live(float timeMs) const {
    int live = 0;
    for (int i = 0; i < m_count; ++i) {
        const float age = timeMs - m_marks[i].startMs;
        live += age >= 0 && age < kLifeMs;
    }
    return live;
}

bool LossMarks::Newest(float& x, float& z) const {
    if (m_count == 0) return false;
    // The last slot written is the one before m_next; adding kMost keeps the index from going
    // negative when m_next is 0.
    const Mark& m = m_marks[(m_next + kMost - 1) % kMost];
    x = m.x, z = m.z;
    return true;
}

void LossMarks::Draw(Renderer& r, const ViewRecord& camera, float timeMs) const {
    if (Live(timeMs) == 0) return;
    BeginWorldOverlay(r, camera);
    for (int i = 0; i < m_count; ++i) {
        const Mark& m = m_marks[i];
        const float age = timeMs - m.startMs;
        if (age < 0 || age >= kLifeMs) continue;
        // Full strength for the first half, then fading into the floor; it rises over the node as it goes.
        const float t = age / kLifeMs, fade = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
        // Alpha stays 1 and the colour blends towards dark grey instead: at t = 0.75, fade is 0.5
        // and red is 0.47.
        const Color colour{0.84f * fade + 0.1f * (1 - fade), 0.37f * fade + 0.1f * (1 - fade), 0.1f * (1 - fade) + 0.0f, 1};
        const float y = 30.0f + 20.0f * t, h = 9.0f;
        // The limit of 1.21 absorbs float rounding, so the seventh line, at 1.2, is still drawn.
        for (float side = -1.2f; side <= 1.21f; side += 0.4f) { // lines side by side: strokes that read
            r.DrawLine3D({m.x - h + side, y, m.z - h}, {m.x + h + side, y, m.z + h}, colour);
            r.DrawLine3D({m.x - h + side, y, m.z + h}, {m.x + h + side, y, m.z - h}, colour);
        }
        const float ring = 13.0f + 4.0f * t;
        for (int band = 0; band < 3; ++band) {
            const float rr = ring + static_cast<float>(band) * 0.5f;
            for (int k = 0; k < 16; ++k) {
                // The step is a sixteenth of a full turn in radians, so 16 chords close the
                // circle.
                const float a0 = static_cast<float>(k) * 0.3926991f, a1 = static_cast<float>(k + 1) * 0.3926991f;
                r.DrawLine3D({m.x + rr * std::cos(a0), y, m.z + rr * std::sin(a0)}, {m.x + rr * std::cos(a1), y, m.z + rr * std::sin(a1)}, colour);
            }
        }
    }
}

} // namespace th
