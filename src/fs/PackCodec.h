// The stored-block format of pack files: flag bytes, then literal (1 byte) and back-reference (3 bytes)
// tokens of a byte-oriented LZ77 scheme. The decoder trusts nothing; the encoder is the packer's.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace th {

inline constexpr int kPackMinMatch = 3;
inline constexpr int kPackMaxMatch = 258;
inline constexpr int kPackMaxDistance = 65535;
// F and T, the two counts at the start of a stored block.
inline constexpr uint32_t kStoredBlockHeader = 8;

// Decodes `tokenCount` tokens into exactly `out.size()` bytes. False, with `out` partly written, when the
// block is corrupt: too few flag or token bytes, a back-reference before the start of the output or of
// distance 0, or output that would not come out at exactly `out.size()` bytes.
bool DecodeTokens(std::span<const uint8_t> flags, std::span<const uint8_t> tokens, uint32_t tokenCount, std::span<uint8_t> out);

// Decodes a whole stored block (F, T, flags, tokens) into `out`, which must have the uncompressed size.
bool DecodeStoredBlock(std::span<const uint8_t> block, std::span<uint8_t> out);

// Encodes bytes as a stored block (with its F and T counts): the longest match at every position from a
// hash-chain finder over the whole window, then the cheapest parse by dynamic programming.
std::vector<uint8_t> EncodeStoredBlock(std::span<const uint8_t> data);

// The largest uncompressed size a stored block of `storedSize` bytes can describe (258 per token byte), so
// that a reader can refuse an absurd size before allocating for it.
uint64_t MaxDecodedSize(uint64_t storedSize);

} // namespace th
