// The game's path search against the plain reference: the same first steps and the same random
// draws, on the city and on random maps with every terrain kind and characters in the way.
#include <gtest/gtest.h>

#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "sight/paths.h"
#include "tests/game_reset.h"
#include "tests/reference_paths.h"
#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

namespace {

// Both searches from the same generator state must give the same step and leave the generator
// in the same state.
::testing::AssertionResult sameSearch(Point from, Point to) {
    const RandomGenerator before = randomGenerator;
    const Point expected = reference::stepToward(from, to);
    const RandomGenerator afterReference = randomGenerator;
    randomGenerator = before;
    const Point actual = stepToward(from, to);
    const int32_t expectedIndex = afterReference.index, actualIndex = randomGenerator.index;
    randomGenerator = afterReference;
    if (actual != expected || actualIndex != expectedIndex)
        return ::testing::AssertionFailure()
               << "from (" << from.x << ", " << from.y << ") to (" << to.x << ", " << to.y << "): step ("
               << actual.x << ", " << actual.y << ") with the generator at " << actualIndex << ", expected ("
               << expected.x << ", " << expected.y << ") at " << expectedIndex;
    return ::testing::AssertionSuccess();
}

Point randomSquare() { return {randomBelow(map.width), randomBelow(map.height)}; }

// Terrains weighted toward open ground so that paths are long and ties are many.
int32_t randomTerrain() {
    const int32_t roll = randomBelow(100);
    if (roll < 55) return Terrain::Ground;
    if (roll < 70) return Terrain::Wall;
    return randomBelow(terrainCount);
}

}  // namespace

TEST(PathEquivalence, RandomPairsAndTheGuardsRoutesOnTheCity) {
    resetGameGlobals();
    for (uint32_t seed : {1u, 2u, 8u, 10u}) {
        newGame(seed);
        seedRandom(seed * 7 + 1);
        for (int i = 0; i < 30; ++i) {
            const Point from = randomSquare(), to = randomSquare();
            ASSERT_TRUE(sameSearch(from, to)) << "seed " << seed;
        }
        // From where the characters stand toward their waypoints, as in play.
        for (const Guard& guard : guardList)
            for (Point waypoint : guard.route)
                ASSERT_TRUE(sameSearch(guard.position, waypoint)) << "seed " << seed;
    }
}

TEST(PathEquivalence, RandomMapsWithCharactersInTheWay) {
    resetGameGlobals();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        seedRandom(seed);
        clearCharacters();
        resize(8 + randomBelow(30), 6 + randomBelow(20));
        for (Cell& cell : map.cells) cell.terrain = randomTerrain();
        const int32_t guards = randomBelow(8);
        for (int32_t i = 0; i < guards; ++i) {
            Guard guard;
            guard.position = randomSquare();
            guard.lastStep = {randomBelow(3) - 1, randomBelow(3) - 1};
            guardList.push_back(guard);
        }
        if (randomBelow(2) == 0) {
            Captain captain;
            captain.position = randomSquare();
            captain.lastStep = {randomBelow(3) - 1, randomBelow(3) - 1};
            captainList.push_back(captain);
        }
        for (int i = 0; i < 40; ++i) {
            const Point from = randomSquare(), to = randomSquare();
            ASSERT_TRUE(sameSearch(from, to)) << "map seed " << seed;
        }
    }
    clearCharacters();
}
