/*
 * Implements the seeding, the block regeneration and a shuffle on one shared generator state. Each
 * draw advances that state, so adding, dropping or reordering calls changes the results that
 * follow for the same seed.
 */
#include "world/random.h"

#include <cstddef>
#include <utility>

RandomGenerator randomGenerator;

void seedRandom(uint32_t seed) {
    uint32_t* s = randomGenerator.state;
    s[0] = seed;
    for (uint32_t i = 1; i < 624; ++i) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + i;
    randomGenerator.index = 0;
}

static uint32_t twist(uint32_t a, uint32_t b) {
    const uint32_t y = ((a & 0x80000000u) | (b & 0x7FFFFFFFu)) >> 1;
    return (b & 1u) ? y ^ 0x9908B0DFu : y;
}

// In place and in this order: later words read words already rewritten.
void regenerateRandom() {
    uint32_t* s = randomGenerator.state;
    // The loops split where i + 397 would pass the end: 226 reads word 623, and 227 wraps to word
    // 0.
    for (int i = 0; i < 227; ++i) s[i] = s[i + 397] ^ twist(s[i], s[i + 1]);
    for (int i = 227; i < 623; ++i) s[i] = s[i - 227] ^ twist(s[i], s[i + 1]);
    s[623] = s[396] ^ twist(s[623], s[0]);
}

std::vector<int32_t> randomPermutation(int32_t n) {
    std::vector<int32_t> v(n > 0 ? std::size_t(n) : 0);
    for (int32_t i = 0; i < n; ++i) v[std::size_t(i)] = i;
    for (int32_t i = 0; i < n; ++i) {
        // Picks from the places not yet settled, i to n - 1. The last step has one choice and
        // draws nothing.
        const int32_t j = i + randomBelow(n - i);
        std::swap(v[std::size_t(i)], v[std::size_t(j)]);
    }
    return v;
}
