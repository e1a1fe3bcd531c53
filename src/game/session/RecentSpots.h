// The last few places on the floor where something happened, each with the time it happened: a part lost,
// a turn point clicked. A new one replaces the oldest; the signs drawn over the factory read them.
#pragma once

namespace th {

template <int N>
class RecentSpots {
public:
    struct Spot {
        float x = 0, z = 0, startMs = 0;
    };

    void Add(float x, float z, float timeMs) {
        m_spots[m_next] = {x, z, timeMs};
        m_next = (m_next + 1) % N;
        if (m_count < N) ++m_count;
    }
    void Clear() { m_count = 0, m_next = 0; }
    // The spots younger than `lifeMs` at `timeMs`.
    int Live(float timeMs, float lifeMs) const {
        int live = 0;
        for (int i = 0; i < m_count; ++i) {
            const float age = timeMs - m_spots[i].startMs;
            live += age >= 0 && age < lifeMs;
        }
        return live;
    }
    // The newest spot; null when there is none.
    const Spot* Newest() const { return m_count == 0 ? nullptr : &m_spots[(m_next + N - 1) % N]; }
    // The spots kept, in no particular order.
    int Count() const { return m_count; }
    const Spot& operator[](int i) const { return m_spots[i]; }

private:
    Spot m_spots[N];
    int m_count = 0, m_next = 0;
};

} // namespace th
