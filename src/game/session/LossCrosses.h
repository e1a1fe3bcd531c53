// Where parts were lost: a brief cross over the node where a part was destroyed or thrown away, a vermillion
// cross in a ring, each stroke with a dark edge (and the cross with a white core) so that it reads on every
// machine, that rises a little and fades, drawn over the factory at every effect level (the puff of smoke
// comes only with effects on). The last few crosses are kept; a new one replaces the oldest.
#pragma once

namespace th {

class Renderer;
struct ViewRecord;

class LossCrosses {
public:
    static constexpr int kMost = 16;
    static constexpr float kLifeMs = 2500;

    // A part was lost at (x, z) at `timeMs` (the engine's time).
    void Add(float x, float z, float timeMs);
    void Clear() { m_count = 0, m_next = 0; }
    // The crosses younger than kLifeMs at `timeMs`.
    int Live(float timeMs) const;
    // Where the newest cross stands; false when there is none.
    bool Newest(float& x, float& z) const;
    void Draw(Renderer& renderer, const ViewRecord& camera, float timeMs) const;

private:
    struct Cross {
        float x = 0, z = 0, startMs = 0;
    };
    Cross m_crosses[kMost];
    int m_count = 0, m_next = 0;
};

} // namespace th
