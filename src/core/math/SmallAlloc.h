// Small-object pool for game objects (items, nodes, camera, event arguments).
// Requests under 128 bytes come from 16 size classes refilled in growing chunks; larger ones from the heap.
#pragma once

#include <cstddef>

namespace th {

inline constexpr std::size_t kSmallAllocLimit = 128;
inline constexpr int kSmallAllocClasses = 16;

// Memory for `size` bytes, aligned for any object, or null for size 0 or when the heap is exhausted.
void* SmallAlloc(std::size_t size);

// Returns memory from SmallAlloc to its class list or the heap; null is ignored.
void SmallFree(void* memory);

// Resets the pool: block sizes 8..128, refill counts 0. The game calls it at start-up.
void SmallAllocInit();

// Returns every chunk to the heap. Blocks still handed out become invalid; the game calls it when it quits.
void SmallAllocRelease();

// Number of SmallAlloc calls that returned memory since the program started (for benchmarks).
long long SmallAllocCallCount();

// Number of chunks the given class has taken from the heap since the last init (for tests and benchmarks).
int SmallAllocChunkCount(int sizeClass);

} // namespace th
