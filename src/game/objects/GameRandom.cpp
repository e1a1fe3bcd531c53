// A small linear congruential generator (the classic 15-bit one): cheap, uniform enough for choosing
// exits and parts, and repeatable after GameSeed.
#include "game/objects/GameRandom.h"

namespace th {

namespace {
uint32_t g_state = 1;
}

int GameRand() {
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & kGameRandMax);
}

void GameSeed(uint32_t seed) { g_state = seed; }

} // namespace th
