// Small-object pool: 16 size classes of free lists, chunks of 32 x n blocks on the n-th refill.
// Every block carries an aligned header whose first byte is the class (0-15) or kHeapMarker for heap blocks,
// so SmallFree needs no size and never reads outside memory it allocated itself.
#include "core/math/SmallAlloc.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace th {

namespace {

// The header keeps the handed-out memory aligned like malloc's, so any game object may live there.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr unsigned char kHeapMarker = 0xFF;
constexpr int kBlocksPerRefill = 32;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* freeList = nullptr;
    int refills = 0;
    std::vector<void*> chunks;
};

SizeClass g_classes[kSmallAllocClasses];
long long g_callCount = 0;

// Bytes one block of class k occupies: header plus 8(k + 1) usable bytes, rounded up so that every block
// of a chunk stays aligned.
std::size_t BlockBytes(int k) {
    const std::size_t usable = 8 * static_cast<std::size_t>(k + 1);
    return kHeader + (usable + kHeader - 1) / kHeader * kHeader;
}

bool Refill(int k) {
    SizeClass& sc = g_classes[k];
    const int count = kBlocksPerRefill * (sc.refills + 1);
    const std::size_t stride = BlockBytes(k);
    auto* chunk = static_cast<unsigned char*>(std::malloc(stride * static_cast<std::size_t>(count)));
    if (!chunk) return false;
    ++sc.refills;
    sc.chunks.push_back(chunk);
    for (int i = count - 1; i >= 0; --i) {
        unsigned char* block = chunk + stride * static_cast<std::size_t>(i);
        block[0] = static_cast<unsigned char>(k);
        auto* item = reinterpret_cast<FreeBlock*>(block + kHeader);
        item->next = sc.freeList;
        sc.freeList = item;
    }
    return true;
}

} // namespace

void* SmallAlloc(std::size_t size) {
    if (size == 0) return nullptr;
    ++g_callCount;
    if (size >= kSmallAllocLimit) {
        auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size));
        if (!block) return nullptr;
        block[0] = kHeapMarker;
        return block + kHeader;
    }
    const int k = static_cast<int>(size / 8);
    SizeClass& sc = g_classes[k];
    if (!sc.freeList && !Refill(k)) return nullptr;
    FreeBlock* item = sc.freeList;
    sc.freeList = item->next;
    return item;
}

void SmallFree(void* memory) {
    if (!memory) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
    const unsigned char k = block[0];
    if (k == kHeapMarker) {
        std::free(block);
        return;
    }
    auto* item = static_cast<FreeBlock*>(memory);
    item->next = g_classes[k].freeList;
    g_classes[k].freeList = item;
}

void SmallAllocInit() { SmallAllocRelease(); }

void SmallAllocRelease() {
    for (SizeClass& sc : g_classes) {
        for (void* chunk : sc.chunks)
            std::free(chunk);
        sc.chunks.clear();
        sc.freeList = nullptr;
        sc.refills = 0;
    }
}

long long SmallAllocCallCount() { return g_callCount; }

int SmallAllocChunkCount(int sizeClass) {
    if (sizeClass < 0 || sizeClass >= kSmallAllocClasses) return 0;
    return static_cast<int>(g_classes[sizeClass].chunks.size());
}

} // namespace th
