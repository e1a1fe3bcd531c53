// Where parts were lost: a brief cross over the node where a part was destroyed or thrown away, a vermillion
// cross in a ring, each stroke with a dark edge (and the cross with a white core) so that it reads on every
// machine, that rises a little and fades, drawn over the factory at every effect level (the puff of smoke
// comes only with effects on). The last few crosses are kept; a new one replaces the oldest.
#pragma once

#include "game/session/RecentSpots.h"

namespace th {

class Renderer;
struct ViewRecord;

class LossCrosses {
public:
    static constexpr int kMost = 16;
    static constexpr float kLifeMs = 2500;

    // A part was lost at (x, z) at `timeMs` (the engine's time).
    void Add(float x, float z, float timeMs) { m_crosses.Add(x, z, timeMs); }
    void Clear() { m_crosses.Clear(); }
    // The crosses younger than kLifeMs at `timeMs`.
    int Live(float timeMs) const { return m_crosses.Live(timeMs, kLifeMs); }
    // Where the newest cross stands; false when there is none.
    bool Newest(float& x, float& z) const;
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs) const;

private:
    RecentSpots<kMost> m_crosses;
};

} // namespace th
