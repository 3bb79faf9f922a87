/*
 * Pins down the game's random numbers output by output: the raw stream, the bounded draws and the
 * permutations built on it. The later tests seed twice with the same number, once to collect raw
 * outputs and once to run the function whose result is worked out from them. The first output
 * after seeding is the seed itself, so one more randomNext tells whether anything was drawn. The
 * generator is a shared global, so each test seeds it before drawing.
 */
#include "world/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

TEST(Random, HandsOutTheSeedingWordsFirst) {
    seedRandom(5489);
    EXPECT_EQ(randomNext(), 5489u);
    EXPECT_EQ(randomNext(), 1301868182u);
    seedRandom(77);
    EXPECT_EQ(randomNext(), 77u);
}

TEST(Random, The624thOutputIsTheLastSeedingWord) {
    seedRandom(1234);
    // Read before any draw, because a refill overwrites the word. The index of 624 at the end
    // shows that the refill waits for the next output.
    const uint32_t last = randomGenerator.state[623];
    for (int i = 0; i < 623; ++i) randomNext();
    EXPECT_EQ(randomNext(), last);
    EXPECT_EQ(randomGenerator.index, 624);
}

// From the 625th output on the stream is the untempered state of the published generator.
static uint32_t temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
}

TEST(Random, RegeneratedWordsMatchTheTemperedReferenceGenerator) {
    for (uint32_t seed : {5489u, 0u, 1u, 0xDEADBEEFu}) {
        seedRandom(seed);
        // std::mt19937 refills its state before its first output, so passing over the 624 seeding
        // words lines the two streams up. The 2000 outputs compared then run into a fourth
        // refilled block.
        for (int i = 0; i < 624; ++i) randomNext();
        std::mt19937 reference(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(temper(randomNext()), reference()) << "seed " << seed << " i " << i;
    }
    seedRandom(5489);
    for (int i = 0; i < 624; ++i) randomNext();
    EXPECT_EQ(temper(randomNext()), 3499211612u);
}

TEST(Random, BoundedDrawsOfOneOrLessDrawNothing) {
    for (int32_t n : {0, 1, -1, -2147483647 - 1}) {
        seedRandom(42);
        EXPECT_EQ(randomBelow(n), 0) << n;
        EXPECT_EQ(randomNext(), 42u) << "randomBelow(" << n << ") drew a number";
    }
}

// The draw masks with the next power of two minus one and rejects values at or above n.
TEST(Random, BoundedDrawsMaskAndReject) {
    const struct {
        int32_t n;
        uint32_t mask;
    } cases[] = {{2, 1}, {3, 3}, {5, 7}, {8, 7}, {9, 15}, {1000, 1023}, {2147483647, 0x7FFFFFFF}};
    for (auto c : cases) {
        seedRandom(99);
        std::vector<uint32_t> raw;
        for (int i = 0; i < 64; ++i) raw.push_back(randomNext());
        seedRandom(99);
        size_t k = 0;
        for (int draw = 0; draw < 20; ++draw) {
            // With n 5 the mask is 7, so 5, 6 and 7 are rejected and the next output is tried;
            // with n 8 the mask is 7 too and nothing is rejected.
            uint32_t expected;
            do expected = raw[k++] & c.mask;
            while (expected >= uint32_t(c.n));
            ASSERT_EQ(uint32_t(randomBelow(c.n)), expected) << "n " << c.n << " draw " << draw;
        }
        EXPECT_EQ(randomNext(), raw[k]) << "n " << c.n << ": rejected draws must consume outputs";
    }
}

TEST(Random, PermutationsHoldEveryNumberOnceAndDrawNMinusOneTimes) {
    for (int32_t n : {0, 1, 2, 3, 5, 9, 50}) {
        seedRandom(7);
        std::vector<int32_t> p = randomPermutation(n);
        const uint32_t after = randomNext();
        ASSERT_EQ(p.size(), size_t(n));
        std::vector<int32_t> sorted = p;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int32_t> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << n;

        // The swaps worked out from the raw outputs: the draw below n - i masks with the smallest
        // all-ones value that covers n - i - 1 and rejects values of n - i or more.
        seedRandom(7);
        std::vector<uint32_t> raw;
        for (int i = 0; i < 400; ++i) raw.push_back(randomNext());
        std::vector<int32_t> v = expected;
        size_t used = 0;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const uint32_t below = uint32_t(n - i);
            // For below 9 the mask grows through 1, 3 and 7 to 15, the first to cover 8; for below
            // 8 it stops at 7.
            uint32_t mask = 1;
            while (mask < below - 1) mask = mask * 2 + 1;
            uint32_t r;
            do r = raw[used++] & mask;
            while (r >= below);
            std::swap(v[size_t(i)], v[size_t(i) + r]);
        }
        EXPECT_EQ(p, v) << n;
        EXPECT_EQ(after, raw[used]) << "n " << n << ": the permutation should take " << used << " outputs";
    }
    seedRandom(3);
    EXPECT_EQ(randomPermutation(1), std::vector<int32_t>{0});
    EXPECT_EQ(randomNext(), 3u) << "a permutation of one draws nothing";
}
