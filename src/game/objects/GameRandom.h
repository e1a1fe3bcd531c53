// The one pseudo-random generator of the factory: exits drawn by nodes and the game's raw-part choice share
// it, so re-seeding it makes a whole run repeatable.
#pragma once

#include <cstdint>

namespace th {

inline constexpr int kGameRandMax = 0x7FFF;

// A uniform integer 0..kGameRandMax.
int GameRand();

void GameSeed(uint32_t seed);

} // namespace th
