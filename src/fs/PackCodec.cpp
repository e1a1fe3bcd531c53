// Pack block codec: a bounds-checked single-pass decoder (the output block is the window) and a
// hash-chain LZ77 encoder producing the same token stream.
#include "fs/PackCodec.h"

#include <algorithm>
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

// Match finder state: a hash of the next three bytes leads to the most recent position with that hash;
// each position links to the previous one with the same hash.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const uint8_t> data) : m_data(data), m_prev(data.size(), -1) {
        std::fill(std::begin(m_head), std::end(m_head), -1);
    }

    void Insert(size_t pos) {
        if (pos + kPackMinMatch > m_data.size()) return;
        const uint32_t h = Hash(pos);
        m_prev[pos] = m_head[h];
        m_head[h] = static_cast<int64_t>(pos);
    }

    // The longest match for `pos` among earlier positions within the distance limit.
    void Find(size_t pos, int& bestLength, int& bestDistance) const {
        bestLength = 0;
        bestDistance = 0;
        if (pos + kPackMinMatch > m_data.size()) return;
        const size_t limit = std::min<size_t>(kPackMaxMatch, m_data.size() - pos);
        int chain = kMaxChain;
        for (int64_t cand = m_head[Hash(pos)]; cand >= 0 && chain-- > 0; cand = m_prev[static_cast<size_t>(cand)]) {
            const size_t distance = pos - static_cast<size_t>(cand);
            if (distance > kPackMaxDistance) break;
            const uint8_t* a = m_data.data() + cand;
            const uint8_t* b = m_data.data() + pos;
            if (a[bestLength] != b[bestLength] && bestLength > 0) continue;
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
    }

private:
    static constexpr int kHashBits = 15;
    static constexpr int kMaxChain = 64;

    uint32_t Hash(size_t pos) const {
        const uint32_t v = static_cast<uint32_t>(m_data[pos]) << 16 | static_cast<uint32_t>(m_data[pos + 1]) << 8 |
                           m_data[pos + 2];
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::span<const uint8_t> m_data;
    std::vector<int64_t> m_prev;
    int64_t m_head[1 << kHashBits];
};

} // namespace

bool DecodeTokens(std::span<const uint8_t> flags, std::span<const uint8_t> tokens, uint32_t tokenCount,
                  std::span<uint8_t> out) {
    if ((static_cast<uint64_t>(tokenCount) + 7) / 8 > flags.size()) return false;
    size_t o = 0, k = 0;
    const size_t outSize = out.size();
    for (uint32_t j = 0; j < tokenCount; ++j) {
        const bool reference = (flags[j >> 3] >> (j & 7)) & 1;
        if (!reference) {
            if (k >= tokens.size() || o >= outSize) return false;
            out[o++] = tokens[k++];
            continue;
        }
        if (tokens.size() - k < 3) return false;
        const size_t length = static_cast<size_t>(tokens[k]) + kPackMinMatch;
        const size_t distance = static_cast<size_t>(tokens[k + 1]) | static_cast<size_t>(tokens[k + 2]) << 8;
        k += 3;
        if (distance == 0 || distance > o || length > outSize - o) return false;
        // Byte by byte, so that a distance shorter than the length repeats the last bytes.
        uint8_t* dst = out.data() + o;
        const uint8_t* src = dst - distance;
        for (size_t i = 0; i < length; ++i)
            dst[i] = src[i];
        o += length;
    }
    return o == outSize;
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
    std::vector<uint8_t> flags, tokens;
    uint32_t tokenCount = 0;
    MatchFinder finder(data);
    auto emit = [&](bool reference) {
        if ((tokenCount & 7) == 0) flags.push_back(0);
        if (reference) flags.back() |= static_cast<uint8_t>(1u << (tokenCount & 7));
        ++tokenCount;
    };

    size_t pos = 0;
    while (pos < data.size()) {
        int length, distance;
        finder.Find(pos, length, distance);
        if (length >= kPackMinMatch) {
            // One step of lazy matching: a longer match at the next byte is worth a literal first.
            int nextLength = 0, nextDistance = 0;
            finder.Insert(pos);
            finder.Find(pos + 1, nextLength, nextDistance);
            if (nextLength > length + 1) {
                emit(false);
                tokens.push_back(data[pos++]);
                continue;
            }
            emit(true);
            tokens.push_back(static_cast<uint8_t>(length - kPackMinMatch));
            tokens.push_back(static_cast<uint8_t>(distance & 0xFF));
            tokens.push_back(static_cast<uint8_t>(distance >> 8));
            for (size_t i = 1; i < static_cast<size_t>(length); ++i)
                finder.Insert(pos + i);
            pos += static_cast<size_t>(length);
        } else {
            finder.Insert(pos);
            emit(false);
            tokens.push_back(data[pos++]);
        }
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
