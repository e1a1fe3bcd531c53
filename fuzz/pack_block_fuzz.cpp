// Fuzzes the stored-block decoder: the first 4 bytes give the uncompressed size, the rest is the block.
#include <cstdint>
#include <vector>

#include "fs/PackCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t outSize = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                       static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    const std::span<const uint8_t> block(data + 4, size - 4);
    // The file system refuses sizes the block cannot describe before allocating; so does this target.
    if (outSize > th::MaxDecodedSize(block.size()) || outSize > (1u << 24)) return 0;
    std::vector<uint8_t> out(outSize);
    th::DecodeStoredBlock(block, out);
    return 0;
}
