// The game's sight against the plain walk kept in the tests: the same squares visible and seen
// from every square of the city in each mirroring with its doors shut and open, and from on and
// around random maps of every terrain kind.
#include <gtest/gtest.h>

#include <vector>

#include "sight/sight.h"
#include "tests/game_reset.h"
#include "tests/reference_sight.h"
#include "world/level.h"
#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

namespace {

// One call from (px, py) after other calls from elsewhere: whatever the earlier views left must be
// gone, and `seen`, clear before the call, must hold exactly the squares now visible. Clears it again.
::testing::AssertionResult sameSight(int px, int py) {
    const std::vector<bool> expected = reference::visibleFrom(px, py);
    updateSight(px, py);
    for (std::size_t k = 0; k < map.cells.size(); ++k) {
        Cell& cell = map.cells[k];
        if (cell.visible != expected[k] || cell.seen != expected[k])
            return ::testing::AssertionFailure()
                   << "viewer (" << px << ", " << py << "): square (" << k / std::size_t(map.height) << ", "
                   << k % std::size_t(map.height) << ") has visible " << cell.visible << " and seen "
                   << cell.seen << ", expected " << expected[k];
        cell.seen = false;
    }
    return ::testing::AssertionSuccess();
}

void clearSeen() {
    for (Cell& cell : map.cells) cell.seen = false;
}

void setOpenings(bool open) {
    for (Cell& cell : map.cells)
        if (isOpening(cell.terrain) && isOpenOrLit(cell.terrain) != open)
            cell.terrain = partner(cell.terrain);
}

}  // namespace

TEST(SightEquivalence, EverySquareOfTheCityInEveryMirroringWithDoorsShutAndOpen) {
    resetGameGlobals();
    for (int mirror = 0; mirror < 4; ++mirror)
        for (bool open : {false, true}) {
            buildLevelGrid(cityText, cityWidth, cityHeight,
                           {cityWidth, cityHeight, bool(mirror & 1), bool(mirror & 2)});
            setOpenings(open);
            clearSeen();
            for (int x = 0; x < map.width; ++x)
                for (int y = 0; y < map.height; ++y)
                    ASSERT_TRUE(sameSight(x, y))
                        << "mirroring " << mirror << (open ? ", doors open" : ", doors shut");
        }
}

// Terrain ids drawn straight from the table, so every portal set meets every other on every side,
// whatever its neighbours; viewers on the map, along its edges and a little way off it.
TEST(SightEquivalence, RandomMapsOfEveryTerrainKind) {
    resetGameGlobals();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        seedRandom(seed);
        resize(1 + randomBelow(45), 1 + randomBelow(45));
        const int32_t openShare = randomBelow(100);
        for (Cell& cell : map.cells)
            cell.terrain = randomBelow(100) < openShare ? Terrain::Ground : randomBelow(terrainCount);
        clearSeen();
        for (int x = -3; x < map.width + 3; ++x)
            for (int y = -3; y < map.height + 3; ++y)
                ASSERT_TRUE(sameSight(x, y))
                    << "map seed " << seed << ", " << map.width << " x " << map.height;
    }
}

// A few squares looked from again and again while squares around them change, doors open and
// shut, and `seen` is cleared between calls: every view, remembered or walked, must be the
// reference's.
TEST(SightEquivalence, ViewsFromTheSameSquaresWhileTheTerrainChanges) {
    resetGameGlobals();
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        seedRandom(seed);
        resize(10 + randomBelow(40), 10 + randomBelow(30));
        for (Cell& cell : map.cells)
            cell.terrain = randomBelow(100) < 60 ? Terrain::Ground : randomBelow(terrainCount);
        clearSeen();
        Point viewers[3];
        for (Point& v : viewers) v = {randomBelow(map.width), randomBelow(map.height)};
        for (int round = 0; round < 200; ++round) {
            const Point v = viewers[randomBelow(3)];
            ASSERT_TRUE(sameSight(v.x, v.y)) << "map seed " << seed << ", round " << round;
            if (randomBelow(3) == 0) {
                const Point near{v.x + randomBelow(9) - 4, v.y + randomBelow(9) - 4};
                if (inBounds(near.x, near.y)) {
                    Cell& cell = cellAt(near.x, near.y);
                    cell.terrain =
                        isOpening(cell.terrain) ? partner(cell.terrain) : randomBelow(terrainCount);
                }
            }
        }
    }
}
