// Small-object pool: class reuse, chunk growth, heap blocks, alignment and the reset at init.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/math/SmallAlloc.h"

namespace th {
namespace {

// Checks the small-object pool through addresses, per-class chunk counts and fill patterns. Each
// test starts from SmallAllocInit and ends with SmallAllocRelease, so the exact counts expected
// don't depend on which test ran before. A pooled request of n bytes belongs to class n / 8, and
// requests of 128 bytes or more go to the heap.
class SmallAllocTest : public testing::Test {
protected:
    void SetUp() override { SmallAllocInit(); }
    void TearDown() override { SmallAllocRelease(); }
};

TEST_F(SmallAllocTest, FreedBlockIsReusedBySameClass) {
    void* a = SmallAlloc(40);
    SmallFree(a);
    // The freed block must come back ahead of the unused blocks left in its chunk.
    EXPECT_EQ(SmallAlloc(47), a); // 40..47 share class 5
    EXPECT_NE(SmallAlloc(48), a); // the next class has its own blocks
}

TEST_F(SmallAllocTest, ChunksGrowByThirtyTwoBlocksPerRefill) {
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i)
        blocks.push_back(SmallAlloc(16));
    EXPECT_EQ(SmallAllocChunkCount(2), 1);
    blocks.push_back(SmallAlloc(16));
    EXPECT_EQ(SmallAllocChunkCount(2), 2); // second chunk holds 64 blocks
    // These 63 plus the one above use up the second chunk: 32 + 64 = 96 blocks, so the 97th needs
    // a third.
    for (int i = 0; i < 63; ++i)
        blocks.push_back(SmallAlloc(16));
    EXPECT_EQ(SmallAllocChunkCount(2), 2);
    blocks.push_back(SmallAlloc(16));
    EXPECT_EQ(SmallAllocChunkCount(2), 3);
    // No block was freed, so a repeated address would mean one handed out twice.
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
}

TEST_F(SmallAllocTest, BlocksAreAlignedAndDoNotOverlap) {
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    // Sizes 1, 8, ... 295 cross from pool to heap, and no two share a low byte, so each block's
    // fill is unique.
    for (size_t size = 1; size < 300; size += 7) {
        auto* p = static_cast<unsigned char*>(SmallAlloc(size));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
        std::memset(p, static_cast<int>(size & 0xFF), size);
        blocks.emplace_back(p, size);
    }
    // Checking starts only after every block is filled, so a later write into an earlier block
    // shows up.
    for (auto& [p, size] : blocks) {
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], static_cast<unsigned char>(size & 0xFF)) << "block of " << size << " overwritten";
        SmallFree(p);
    }
}

TEST_F(SmallAllocTest, LargeBlocksAndEdgeSizes) {
    EXPECT_EQ(SmallAlloc(0), nullptr);
    SmallFree(nullptr); // ignored
    void* large = SmallAlloc(128);
    void* huge = SmallAlloc(1 << 20);
    ASSERT_NE(large, nullptr);
    ASSERT_NE(huge, nullptr);
    for (int k = 0; k < kSmallAllocClasses; ++k)
        EXPECT_EQ(SmallAllocChunkCount(k), 0) << "heap blocks must not touch the pool";
    SmallFree(large); // back to the heap; the sanitizer reports it if it is not
    SmallFree(huge);
    // 127 / 8 = 15, the last size served by the pool.
    void* largest = SmallAlloc(127);
    EXPECT_EQ(SmallAllocChunkCount(15), 1);
    SmallFree(largest);
}

} // namespace
} // namespace th
