#pragma once
// The game's only source of randomness: the MT19937 recurrence, handing out raw state words
// (no tempering) and the seeding words themselves before the first regeneration.
#include <cstdint>
#include <vector>

struct RandomGenerator {
    int32_t index = 0;
    uint32_t state[624] = {};
};
extern RandomGenerator randomGenerator;

void seedRandom(uint32_t seed);
// Inline because the path search draws inside its innermost loop; only the regeneration, once
// every 624 draws, is a call.
void regenerateRandom();
inline uint32_t randomNext() {
    if (randomGenerator.index >= 624) {
        regenerateRandom();
        randomGenerator.index = 0;
    }
    return randomGenerator.state[randomGenerator.index++];
}
inline int32_t randomBelow(int32_t n) {
    if (n <= 1) return 0;
    uint32_t m = uint32_t(n - 1);
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;
    uint32_t r;
    do r = randomNext() & m;
    while (r >= uint32_t(n));
    return int32_t(r);
}
std::vector<int32_t> randomPermutation(int32_t n);
