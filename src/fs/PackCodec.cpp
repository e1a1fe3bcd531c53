// Pack block codec: a bounds-checked single-pass decoder (the output block is the window) and an LZ77
// encoder that parses optimally over hash-chain matches.
#include "fs/PackCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace th {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Match finder: a hash of the next three bytes leads to the most recent position with that hash; each
// position links to the previous one with the same hash. Every position is inserted, and the search
// walks the whole 65,535-byte window (up to a chain depth that keeps pathological inputs fast).
class MatchFinder {
public:
    explicit MatchFinder(std::span<const uint8_t> data) : m_data(data), m_prev(data.size(), kNone) {
        std::fill(std::begin(m_head), std::end(m_head), kNone);
    }

    // The longest match for `pos` among earlier positions within the window, then `pos` is inserted.
    void FindAndInsert(size_t pos, int& bestLength, int& bestDistance) {
        bestLength = 0;
        bestDistance = 0;
        if (pos + kPackMinMatch > m_data.size()) return;
        const uint32_t h = Hash(pos);
        const size_t limit = std::min<size_t>(kPackMaxMatch, m_data.size() - pos);
        const uint8_t* b = m_data.data() + pos;
        int chain = kMaxChain;
        for (uint32_t cand = m_head[h]; cand != kNone && chain-- > 0; cand = m_prev[cand]) {
            const size_t distance = pos - cand;
            if (distance > kPackMaxDistance) break;
            const uint8_t* a = m_data.data() + cand;
            // Only a candidate that beats the best so far at its last byte can be longer.
            if (a[bestLength] != b[bestLength]) continue;
            size_t len = 0;
            while (len < limit && a[len] == b[len])
                ++len;
            if (static_cast<int>(len) > bestLength) {
                bestLength = static_cast<int>(len);
                bestDistance = static_cast<int>(distance);
                if (len == limit) break;
            }
        }
        if (bestLength < kPackMinMatch) bestLength = 0;
        m_prev[pos] = m_head[h];
        m_head[h] = static_cast<uint32_t>(pos);
    }

private:
    static constexpr int kHashBits = 16;
    static constexpr int kMaxChain = 1024;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint32_t Hash(size_t pos) const {
        const uint32_t v =
            static_cast<uint32_t>(m_data[pos]) << 16 | static_cast<uint32_t>(m_data[pos + 1]) << 8 | m_data[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::span<const uint8_t> m_data;
    std::vector<uint32_t> m_prev;
    uint32_t m_head[1 << kHashBits];
};

// Copies in whole 16-byte chunks, so up to 15 bytes past `count` are read and written: callers make sure
// both buffers have that room. Fixed-size copies compile to single vector moves.
constexpr size_t kChunk = 16;
inline void ChunkCopy(uint8_t* dst, const uint8_t* src, size_t count) {
    for (size_t i = 0; i < count; i += kChunk)
        std::memcpy(dst + i, src + i, kChunk);
}

// The cost model of the optimal parse: a literal is one flag bit and one byte, a back-reference one flag
// bit and three bytes, whatever its length and distance.
constexpr uint32_t kLiteralBits = 9;
constexpr uint32_t kMatchBits = 25;

} // namespace

bool DecodeTokens(std::span<const uint8_t> flags, std::span<const uint8_t> tokens, uint32_t tokenCount, std::span<uint8_t> out) {
    if ((static_cast<uint64_t>(tokenCount) + 7) / 8 > flags.size()) return false;
    const uint8_t* const tokenEnd = tokens.data() + tokens.size();
    const uint8_t* t = tokens.data();
    uint8_t* const outStart = out.data();
    uint8_t* const outEnd = outStart + out.size();
    uint8_t* o = outStart;
    uint32_t j = 0;
    while (j < tokenCount) {
        // A run of literals: zero flag bits, counted a flag byte at a time, copied with one bounds check.
        uint32_t run = 0;
        for (;;) {
            const uint32_t at = j + run;
            if (at >= tokenCount) break;
            const uint32_t bits = static_cast<uint32_t>(flags[at >> 3]) >> (at & 7);
            if (bits == 0) {
                run += 8 - (at & 7);
                continue;
            }
            run += static_cast<uint32_t>(std::countr_zero(bits));
            break;
        }
        run = std::min(run, tokenCount - j);
        if (run > 0) {
            if (run > static_cast<size_t>(tokenEnd - t) || run > static_cast<size_t>(outEnd - o)) return false;
            if (static_cast<size_t>(tokenEnd - t) >= run + kChunk && static_cast<size_t>(outEnd - o) >= run + kChunk)
                ChunkCopy(o, t, run); // room on both sides for whole chunks
            else std::memcpy(o, t, run);
            o += run;
            t += run;
            j += run;
            if (j >= tokenCount) break;
        }
        // One back-reference.
        if (tokenEnd - t < 3) return false;
        const size_t length = static_cast<size_t>(t[0]) + kPackMinMatch;
        const size_t distance = static_cast<size_t>(t[1]) | static_cast<size_t>(t[2]) << 8;
        t += 3;
        ++j;
        if (distance == 0 || distance > static_cast<size_t>(o - outStart) || length > static_cast<size_t>(outEnd - o))
            return false;
        const uint8_t* src = o - distance;
        if (distance >= kChunk && static_cast<size_t>(outEnd - o) >= length + kChunk) {
            // Each chunk reads only bytes already final, so this also repeats a pattern correctly.
            ChunkCopy(o, src, length);
        } else if (distance >= length) {
            std::memcpy(o, src, length);
        } else {
            // The source overlaps what is being written: byte by byte repeats the last `distance` bytes.
            for (size_t i = 0; i < length; ++i)
                o[i] = src[i];
        }
        o += length;
    }
    return o == outEnd;
}

bool DecodeStoredBlock(std::span<const uint8_t> block, std::span<uint8_t> out) {
    if (block.size() < kStoredBlockHeader) return false;
    const uint32_t flagCount = ReadU32(block.data());
    const uint32_t tokenCount = ReadU32(block.data() + 4);
    if (flagCount > block.size() - kStoredBlockHeader) return false;
    const auto flags = block.subspan(kStoredBlockHeader, flagCount);
    const auto tokens = block.subspan(kStoredBlockHeader + flagCount);
    return DecodeTokens(flags, tokens, tokenCount, out);
}

uint64_t MaxDecodedSize(uint64_t storedSize) {
    return storedSize < kStoredBlockHeader ? 0 : (storedSize - kStoredBlockHeader) * kPackMaxMatch;
}

std::vector<uint8_t> EncodeStoredBlock(std::span<const uint8_t> data) {
    const size_t n = data.size();
    // The longest match at every position. A prefix of a match is a match at the same distance, and every
    // back-reference costs the same, so the longest one describes all the choices at a position.
    std::vector<uint16_t> matchLength(n), matchDistance(n);
    {
        MatchFinder finder(data);
        for (size_t pos = 0; pos < n; ++pos) {
            int length, distance;
            finder.FindAndInsert(pos, length, distance);
            matchLength[pos] = static_cast<uint16_t>(length);
            matchDistance[pos] = static_cast<uint16_t>(distance);
        }
    }

    // Optimal parse: the cheapest cost to reach every position, and the step that reached it.
    constexpr uint32_t kUnreached = 0xFFFFFFFFu;
    std::vector<uint32_t> cost(n + 1, kUnreached);
    std::vector<uint16_t> stepLength(n + 1, 0);
    cost[0] = 0;
    for (size_t pos = 0; pos < n; ++pos) {
        const uint32_t here = cost[pos];
        if (here + kLiteralBits < cost[pos + 1]) {
            cost[pos + 1] = here + kLiteralBits;
            stepLength[pos + 1] = 1;
        }
        const uint32_t viaMatch = here + kMatchBits;
        for (size_t len = kPackMinMatch; len <= matchLength[pos]; ++len)
            if (viaMatch < cost[pos + len]) {
                cost[pos + len] = viaMatch;
                stepLength[pos + len] = static_cast<uint16_t>(len);
            }
    }

    // Walk back from the end to recover the steps, then write them front to back.
    std::vector<uint32_t> steps; // positions where a step starts
    for (size_t pos = n; pos > 0; pos -= stepLength[pos])
        steps.push_back(static_cast<uint32_t>(pos - stepLength[pos]));

    std::vector<uint8_t> flags, tokens;
    flags.reserve(steps.size() / 8 + 1);
    tokens.reserve(n);
    uint32_t tokenCount = 0;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const size_t pos = *it;
        const size_t next = it + 1 == steps.rend() ? n : *(it + 1);
        const size_t len = next - pos;
        if ((tokenCount & 7) == 0) flags.push_back(0);
        if (len == 1) {
            tokens.push_back(data[pos]);
        } else {
            flags.back() |= static_cast<uint8_t>(1u << (tokenCount & 7));
            tokens.push_back(static_cast<uint8_t>(len - kPackMinMatch));
            tokens.push_back(static_cast<uint8_t>(matchDistance[pos] & 0xFF));
            tokens.push_back(static_cast<uint8_t>(matchDistance[pos] >> 8));
        }
        ++tokenCount;
    }

    std::vector<uint8_t> block;
    block.reserve(kStoredBlockHeader + flags.size() + tokens.size());
    AppendU32(block, static_cast<uint32_t>(flags.size()));
    AppendU32(block, tokenCount);
    block.insert(block.end(), flags.begin(), flags.end());
    block.insert(block.end(), tokens.begin(), tokens.end());
    return block;
}

} // namespace th
