// The game's path search against the plain reference: the same first steps and the same random
// draws, on the city and on random maps with every terrain kind and characters in the way.
#include <gtest/gtest.h>

#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "sight/paths.h"
#include "tests/game_reset.h"
#include "tests/printers.h"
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

Point randomStep() { return {randomBelow(3) - 1, randomBelow(3) - 1}; }

// A map of random terrain with fewer than mostGuards guards and, half the time, the Captain, each
// anywhere and facing any way.
void randomWorld(int32_t width, int32_t height, int32_t mostGuards) {
    clearCharacters();
    resize(width, height);
    for (Cell& cell : map.cells) cell.terrain = randomTerrain();
    for (int32_t i = randomBelow(mostGuards); i > 0; --i) {
        Guard guard;
        guard.position = randomSquare();
        guard.lastStep = randomStep();
        guardList.push_back(guard);
    }
    if (randomBelow(2) == 0) {
        Captain captain;
        captain.position = randomSquare();
        captain.lastStep = randomStep();
        captainList.push_back(captain);
    }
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
        randomWorld(8 + randomBelow(30), 6 + randomBelow(20), 8);
        for (int i = 0; i < 40; ++i) {
            const Point from = randomSquare(), to = randomSquare();
            ASSERT_TRUE(sameSearch(from, to)) << "map seed " << seed;
        }
    }
    clearCharacters();
}

// The same few questions asked again and again while the world changes a little between them,
// as walkers ask them lap after lap: a guard steps or turns, a square changes its terrain, or
// nothing happens. Remembered answers must be the ones a new search gives, draws and all, and
// squares near the paths change often enough for remembered ones to go out of date.
TEST(PathEquivalence, QuestionsAskedAgainWhileTheWorldChanges) {
    resetGameGlobals();
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        seedRandom(seed);
        randomWorld(10 + randomBelow(20), 8 + randomBelow(12), 6);
        Point questions[4][2];
        for (auto& q : questions) q[0] = randomSquare(), q[1] = randomSquare();
        for (int round = 0; round < 300; ++round) {
            const auto& q = questions[randomBelow(4)];
            ASSERT_TRUE(sameSearch(q[0], q[1])) << "map seed " << seed << ", round " << round;
            const int32_t change = randomBelow(10);
            if (change < 3 && !guardList.empty()) {
                Guard& guard = guardList[std::size_t(randomBelow(int32_t(guardList.size())))];
                guard.lastStep = randomStep();
                if (change < 2) {
                    const Point next = guard.position + guard.lastStep;
                    if (inBounds(next)) guard.position = next;
                }
            } else if (change < 5) {
                // Near one of the questions' ends, where the searches read.
                const Point end = questions[randomBelow(4)][randomBelow(2)];
                const Point near{end.x + randomBelow(5) - 2, end.y + randomBelow(5) - 2};
                if (inBounds(near)) cellAt(near).terrain = randomTerrain();
            }
        }
    }
    clearCharacters();
}
