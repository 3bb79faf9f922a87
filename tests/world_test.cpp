#include <gtest/gtest.h>

#include <random>

#include "world/random.h"

TEST(Random, FirstOutputsAreTheSeedingWords) {
    seedRandom(5489);
    EXPECT_EQ(randomNext(), 5489u);
    EXPECT_EQ(randomNext(), 1301868182u);
}
