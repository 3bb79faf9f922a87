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
uint32_t randomNext();
int32_t randomBelow(int32_t n);
std::vector<int32_t> randomPermutation(int32_t n);
