// The clicks of a run saved as an animation: a ring that widens and fades round the turn point each click
// turned, so that a viewer sees what the player did. Timed by the run's own clock (milliseconds of game
// time), so the rings fall on the same frames at any frame rate. The last few are kept; a new one replaces
// the oldest.
#pragma once

#include "game/session/RecentSpots.h"

namespace th {

class Renderer;
struct ViewRecord;

class ClickRings {
public:
    static constexpr int kMost = 8;
    static constexpr float kLifeMs = 700;

    // A click at the turn point standing at (x, z) at `timeMs` of the run.
    void Add(float x, float z, float timeMs) { m_rings.Add(x, z, timeMs); }
    void Clear() { m_rings.Clear(); }
    // The rings younger than kLifeMs at `timeMs`.
    int Live(float timeMs) const { return m_rings.Live(timeMs, kLifeMs); }
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs) const;

private:
    RecentSpots<kMost> m_rings;
};

} // namespace th
