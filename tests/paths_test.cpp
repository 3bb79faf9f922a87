#include "sight/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/lifecycle.h"
#include "sight/paths_local.h"
#include "tests/game_reset.h"
#include "tests/printers.h"
#include "tests/reference_paths.h"
#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

namespace {

// Every test starts from an empty world with a seeded generator, since ties draw.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        resetGameGlobals();
        seedRandom(1);
    }
    void TearDown() override { resetGameGlobals(); }
};

// A small map drawn with the level legend, top row first ('.' is ground, 'X' a wall).
void build(const std::vector<std::string>& rows) {
    const int32_t height = int32_t(rows.size());
    const int32_t width = int32_t(rows[0].size());
    resize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            cellAt(x, y).terrain = terrainForChar(rows[std::size_t(height - 1 - y)][std::size_t(x)]);
}

void openGround(int32_t width, int32_t height) {
    build(std::vector<std::string>(height, std::string(width, '.')));
}

void addGuardAt(Point position, Point lastStep) {
    Guard guard;
    guard.position = position;
    guard.lastStep = lastStep;
    guardList.push_back(guard);
}

bool sameGenerator(const RandomGenerator& a, const RandomGenerator& b) {
    return a.index == b.index && std::memcmp(a.state, b.state, sizeof a.state) == 0;
}

// stepToward, and whether it drew nothing from the generator.
struct StepAndDraws {
    Point step;
    bool drewNothing;
};
StepAndDraws stepAndDraws(Point from, Point to) {
    const RandomGenerator before = randomGenerator;
    const Point step = stepToward(from, to);
    return {step, sameGenerator(before, randomGenerator)};
}

}  // namespace

TEST_F(Paths, CostEstimateCountsDiagonalStepsThreeAndStraightStepsTwo) {
    const struct {
        Point a, b;
        int32_t estimate;
    } cases[] = {
        {{0, 0}, {0, 0}, 0},  {{0, 0}, {2, 0}, 4},  {{0, 0}, {0, -5}, 10}, {{0, 0}, {3, 3}, 9},
        {{0, 0}, {-3, 1}, 7}, {{5, 2}, {1, 7}, 14}, {{1, 7}, {5, 2}, 14},  {{97, 42}, {0, 0}, 42 + 2 * 97},
    };
    for (auto c : cases) EXPECT_EQ(costEstimate(c.a, c.b), c.estimate) << c.a << " to " << c.b;
}

TEST_F(Paths, StepCostIsTheTerrainsPathCost) {
    const struct {
        int32_t terrain;
        int32_t cost;
    } cases[] = {
        {Terrain::Ground, 0},
        {Terrain::Gravel, 2},
        {Terrain::Chair, 4},
        {Terrain::Bush, 10},
        {Terrain::Table, 10},
        {Terrain::WindowOpen, 20},
        {Terrain::DoorClosed, 0},
        {Terrain::PortcullisClosed, 0},
        {Terrain::SecretDoorOpen, 0},
        {Terrain::Wall, impassable},
        {Terrain::Water, impassable},
        {Terrain::WindowClosed, impassable},
        {Terrain::SecretDoorClosed, impassable},
        {Terrain::Grille, impassable},
        {Terrain::LampLit, impassable},
    };
    for (auto c : cases) {
        openGround(3, 3);
        cellAt(1, 1).terrain = c.terrain;
        for (Point from : {Point{0, 1}, Point{0, 0}}) EXPECT_EQ(stepCost(from, {1, 1}), c.cost) << c.terrain;
    }
    openGround(3, 3);
    EXPECT_EQ(stepCost({0, 0}, {-1, 0}), impassable);
    EXPECT_EQ(stepCost({2, 2}, {3, 3}), impassable);
}

TEST_F(Paths, FirstStepOverOpenGround) {
    const struct {
        Point from, to, step;
    } cases[] = {
        {{0, 0}, {2, 0}, {1, 0}},
        {{0, 0}, {3, 3}, {1, 1}},  // three diagonal steps cost 9, six straight
                                   // ones 12
        {{3, 3}, {3, 6}, {0, 1}},
        {{3, 3}, {1, 3}, {-1, 0}},
        {{3, 3}, {3, 0}, {0, -1}},
        {{3, 3}, {0, 0}, {-1, -1}},
        {{3, 3}, {6, 0}, {1, -1}},
        {{3, 3}, {1, 5}, {-1, 1}},
        {{0, 0}, {1, 1}, {1, 1}},
    };
    for (auto c : cases) {
        openGround(7, 7);
        EXPECT_EQ(stepToward(c.from, c.to), c.step) << c.from << " to " << c.to;
    }
}

TEST_F(Paths, DiagonalStepsDoNotCutCorners) {
    build({"...", "...", ".X."});
    EXPECT_TRUE(cutsCorner({0, 0}, {1, 1}));
    EXPECT_TRUE(cutsCorner({1, 1}, {0, 0}));
    EXPECT_TRUE(cutsCorner({2, 0}, {1, 1}));
    EXPECT_FALSE(cutsCorner({0, 1}, {1, 2}));
    EXPECT_FALSE(cutsCorner({0, 0}, {0, 1}));  // straight steps have no corner
    EXPECT_EQ(stepCost({0, 0}, {1, 1}), impassable);
    EXPECT_EQ(stepToward({0, 0}, {1, 1}), (Point{0, 1}));
    // Water and closed windows are corners too; a closed door is not.
    for (int32_t terrain : {int32_t(Terrain::Water), int32_t(Terrain::WindowClosed)}) {
        cellAt(1, 0).terrain = terrain;
        EXPECT_TRUE(cutsCorner({0, 0}, {1, 1})) << terrain;
    }
    cellAt(1, 0).terrain = Terrain::DoorClosed;
    EXPECT_FALSE(cutsCorner({0, 0}, {1, 1}));
    EXPECT_EQ(stepToward({0, 0}, {1, 1}), (Point{1, 1}));
}

TEST_F(Paths, WalkersStepOntoClosedDoorsAndPortcullises) {
    build({"XXXXXXX", ".-.#.-.", "XXXXXXX"});
    Point at = {0, 1};
    for (int32_t x = 1; x <= 6; ++x) {
        ASSERT_EQ(stepToward(at, {6, 1}), (Point{1, 0})) << "from " << at;
        at.x += 1;
    }
    EXPECT_EQ(cellAt(1, 1).terrain, Terrain::DoorClosed);
    EXPECT_EQ(cellAt(3, 1).terrain, Terrain::PortcullisClosed);
    // A closed door costs no more than ground: the short way through it beats the way round.
    build({"...", "-X.", "..."});
    EXPECT_EQ(stepToward({0, 0}, {0, 2}), (Point{0, 1}));
}

// Three squares: start, the occupied square, the target, with a long way round above.
const std::vector<std::string> corridorWithLoop = {
    ".....",
    ".XXX.",
    ".....",
    "XXXXX",
};

TEST_F(Paths, AnOccupantFacingAwayIsPassedAtThreeMore) {
    build(corridorWithLoop);
    addGuardAt({1, 1}, {1, 0});
    EXPECT_EQ(stepCost({0, 1}, {1, 1}), 3);
    // The way through him is the cheapest, but he stands on its first square: wait.
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 0}));
    // Further along he is only dearer ground.
    guardList[0].position = {2, 1};
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{1, 0}));
    // The Captain counts as much as a guard.
    guardList.clear();
    Captain captain;
    captain.position = {1, 1};
    captain.lastStep = {0, 1};
    captainList.push_back(captain);
    EXPECT_EQ(stepCost({0, 1}, {1, 1}), 3);
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 0}));
}

TEST_F(Paths, AnOccupantWalkingStraightAtTheWalkerBlocksThatStep) {
    build(corridorWithLoop);
    addGuardAt({1, 1}, {-1, 0});
    EXPECT_EQ(stepCost({0, 1}, {1, 1}), impassable);
    EXPECT_EQ(stepCost({2, 1}, {1, 1}), 3);  // only the square he walks at is barred
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 1}));
    // With no way round, the walker stays.
    cellAt(0, 2).terrain = Terrain::Wall;
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 0}));
}

// Several on one square: the first guard in the list counts, and a guard before the Captain. On
// (2, 1) of the corridor, facing (1, 1) bars the straight way and sends the walker round the
// loop; facing away lets him through.
TEST_F(Paths, OfSeveralOnASquareTheFirstListedCounts) {
    constexpr Point atWalker = {-1, 0}, away = {1, 0};
    const struct {
        const char* what;
        std::vector<Point> guardSteps;
        std::vector<Point> captainSteps;
        bool barred;
    } cases[] = {
        {"one guard at the walker", {atWalker}, {}, true},
        {"one guard away", {away}, {}, false},
        {"the Captain at the walker", {}, {atWalker}, true},
        {"first guard at the walker, second away", {atWalker, away}, {}, true},
        {"first guard away, second at the walker", {away, atWalker}, {}, false},
        {"guard away, Captain at the walker", {away}, {atWalker}, false},
        {"guard at the walker, Captain away", {atWalker}, {away}, true},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        build(corridorWithLoop);
        for (Point step : c.guardSteps) addGuardAt({2, 1}, step);
        for (Point step : c.captainSteps) {
            Captain captain;
            captain.position = {2, 1};
            captain.lastStep = step;
            captainList.push_back(captain);
        }
        EXPECT_EQ(stepCost({1, 1}, {2, 1}), c.barred ? impassable : 3) << c.what;
        EXPECT_EQ(stepToward({0, 1}, {4, 1}), c.barred ? (Point{0, 1}) : (Point{1, 0})) << c.what;
    }
}

// Someone standing on a wall, in the water or on a lamp adds nothing to it: the impassable value
// stays what it is rather than running over into a cheap cost.
TEST_F(Paths, AnImpassableSquareStaysImpassableUnderAnOccupant) {
    for (int32_t terrain : {int32_t(Terrain::Wall), int32_t(Terrain::Water), int32_t(Terrain::LampLit)}) {
        resetGameGlobals();
        build({"....."});
        cellAt(2, 0).terrain = terrain;
        addGuardAt({2, 0}, {1, 0});
        EXPECT_EQ(stepCost({1, 0}, {2, 0}), impassable) << terrain;
        // The target beyond it cannot be reached; the walker is already as near as he gets.
        EXPECT_EQ(stepToward({1, 0}, {4, 0}), (Point{0, 0})) << terrain;
        EXPECT_EQ(stepToward({0, 0}, {4, 0}), (Point{1, 0})) << terrain;
    }
}

// The search keeps its grids between calls; each call must still see the squares and the
// walkers as they are when it is made.
TEST_F(Paths, EachSearchSeesTheMapAndTheWalkersAsTheyAreNow) {
    build(corridorWithLoop);
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{1, 0}));
    cellAt(2, 1).terrain = Terrain::Wall;
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 1})) << "a wall built";
    cellAt(2, 1).terrain = Terrain::Ground;
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{1, 0})) << "the wall gone";
    addGuardAt({2, 1}, {-1, 0});
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 1})) << "a guard walking at the walker";
    guardList[0].position = {4, 3};
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{1, 0})) << "the guard gone";
    guardList[0].position = {1, 1};
    guardList[0].lastStep = {1, 0};
    EXPECT_EQ(stepToward({0, 1}, {4, 1}), (Point{0, 0})) << "a guard on the first square";
}

TEST_F(Paths, AnUnreachableTargetLeadsToTheNearestReachableSquare) {
    // The target is walled in at (2, 2); the squares at estimate 4 from it are (0, 2), (2, 0),
    // (4, 2) and (2, 4).
    const std::vector<std::string> walledIn = {
        ".....", ".XXX.", ".X.X.", ".XXX.", ".....",
    };
    const std::vector<std::string> pond = {
        ".....",
        "..~..",
        ".....",
    };
    const struct {
        const char* what;
        const std::vector<std::string>& rows;
        Point from, to, step;
    } cases[] = {
        // (0, 2) and (2, 0) both cost 4: the first in (x, y) order.
        {"equal cost, smaller x", walledIn, {0, 0}, {2, 2}, {0, 1}},
        {"equal cost, smaller x though larger y", walledIn, {4, 4}, {2, 2}, {-1, 0}},
        // (2, 0) costs 2 and (0, 2) costs 5.
        {"cheaper before first", walledIn, {1, 0}, {2, 2}, {1, 0}},
        // Around the water at (2, 1), (1, 1) costs 2 from (0, 1); (3, 1) costs 3 from (4, 2).
        {"on water, from the west", pond, {0, 1}, {2, 1}, {1, 0}},
        {"on water, from the north-east", pond, {4, 2}, {2, 1}, {-1, -1}},
    };
    for (const auto& c : cases) {
        build(c.rows);
        EXPECT_EQ(stepToward(c.from, c.to), c.step) << c.what;
    }
    // Already as near as it gets: no step brings the walker closer.
    build(walledIn);
    EXPECT_EQ(stepToward({2, 0}, {2, 2}), (Point{0, 0}));
}

// A target off the map is never reached either: the whole floor is searched, and the walker
// heads for the square nearest to it.
TEST_F(Paths, ATargetOffTheMapLeadsToTheNearestSquare) {
    const struct {
        Point from, to, step;
    } cases[] = {
        {{0, 0}, {6, 1}, {1, 0}},
        {{1, 1}, {1, -4}, {0, -1}},
        {{2, 2}, {-3, 2}, {-1, 0}},
        {{2, 2}, {9, 9}, {0, 0}},  // already the nearest
    };
    for (auto c : cases) {
        openGround(3, 3);
        cellAt(1, 1).terrain = Terrain::Gravel;
        EXPECT_EQ(stepToward(c.from, c.to), c.step) << c.from << " to " << c.to;
        EXPECT_EQ(stepToward(c.from, c.to), reference::stepToward(c.from, c.to)) << c.from << " to " << c.to;
    }
}

TEST_F(Paths, AnEnclosedWalkerStays) {
    build({".....", ".XXX.", ".X.X.", ".XXX.", "....."});
    const StepAndDraws r = stepAndDraws({2, 2}, {0, 0});
    EXPECT_EQ(r.step, (Point{0, 0}));
    EXPECT_TRUE(r.drewNothing);
}

TEST_F(Paths, AtTheTargetNothingIsSearchedOrDrawn) {
    openGround(3, 3);
    addGuardAt({2, 2}, {0, 0});
    for (Point p : {Point{0, 0}, Point{1, 1}, Point{2, 2}}) {
        const StepAndDraws r = stepAndDraws(p, p);
        EXPECT_EQ(r.step, (Point{0, 0})) << p;
        EXPECT_TRUE(r.drewNothing) << p;
    }
}

// From (0, 0) to (2, 1) on a 3 x 2 floor, (1, 1) is expanded before the target comes off the
// open list and offers it the cost that (1, 0) already gave it: one draw of randomBelow (2),
// whose 0 keeps the later parent.
TEST_F(Paths, EqualCostParentsDrawInSearchOrder) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 77u, 1000u}) {
        openGround(3, 2);
        seedRandom(seed);
        const RandomGenerator before = randomGenerator;
        const Point step = stepToward({0, 0}, {2, 1});
        const RandomGenerator after = randomGenerator;
        randomGenerator = before;
        const int32_t draw = randomBelow(2);
        EXPECT_TRUE(sameGenerator(randomGenerator, after)) << "seed " << seed << ": not exactly one draw";
        EXPECT_EQ(step, draw == 0 ? (Point{1, 1}) : (Point{1, 0})) << "seed " << seed;
        // The same seed keeps the same parent.
        seedRandom(seed);
        EXPECT_EQ(stepToward({0, 0}, {2, 1}), step) << "seed " << seed;
    }
    // The first output after seeding is the seed, so even and odd seeds choose differently.
    seedRandom(2);
    EXPECT_EQ(stepToward({0, 0}, {2, 1}), (Point{1, 1}));
    seedRandom(3);
    EXPECT_EQ(stepToward({0, 0}, {2, 1}), (Point{1, 0}));
}

TEST_F(Paths, TheSearchSizesItselfToTheMap) {
    openGround(30, 4);
    EXPECT_EQ(stepToward({0, 0}, {29, 0}), (Point{1, 0}));
    openGround(4, 30);
    EXPECT_EQ(stepToward({0, 0}, {0, 29}), (Point{0, 1}));
    build({"..", ".X"});
    EXPECT_EQ(stepToward({0, 0}, {1, 1}), (Point{0, 1}));
    openGround(40, 40);
    EXPECT_EQ(stepToward({39, 39}, {0, 0}), (Point{-1, -1}));
}

// The standard library's heap, as libstdc++ and MSVC order equal keys, is what the open list
// must reproduce; other libraries order them differently, so there is nothing to compare with.
#if defined(__GLIBCXX__) || defined(_MSC_VER)
#define DUSKLIN_REFERENCE_HEAP 1
#else
#define DUSKLIN_REFERENCE_HEAP 0
#endif

namespace {
bool laterKey(const OpenEntry& a, const OpenEntry& b) { return a.key > b.key; }
}  // namespace

TEST_F(Paths, OpenListOrdersEqualKeysAsTheStandardHeap) {
    if (!DUSKLIN_REFERENCE_HEAP) GTEST_SKIP() << "this standard library orders equal keys differently";
    std::mt19937 rng(12345);
    for (int keyRange : {1, 2, 3, 5, 16, 1000}) {
        std::vector<OpenEntry> storage(4000), theirs;
        OpenList ours = {storage.data(), 0};
        int32_t payload = 0;
        for (int op = 0; op < 4000; ++op) {
            // Pushes outnumber pops a little, so the heap grows and shrinks through many sizes.
            const bool push = theirs.empty() || rng() % 100 < 55;
            if (push) {
                const OpenEntry e = {int32_t(rng() % unsigned(keyRange)), payload++};
                pushOpen(ours, e);
                theirs.push_back(e);
                std::push_heap(theirs.begin(), theirs.end(), laterKey);
            } else {
                const OpenEntry got = popOpen(ours);
                std::pop_heap(theirs.begin(), theirs.end(), laterKey);
                const OpenEntry expected = theirs.back();
                theirs.pop_back();
                ASSERT_EQ(got.key, expected.key) << "keys below " << keyRange << ", operation " << op;
                ASSERT_EQ(got.node, expected.node) << "keys below " << keyRange << ", operation " << op;
            }
            ASSERT_EQ(ours.size, theirs.size());
            for (std::size_t i = 0; i < ours.size; ++i)
                ASSERT_EQ(storage[i].node, theirs[i].node) << "slot " << i << ", operation " << op;
        }
        while (!theirs.empty()) {
            std::pop_heap(theirs.begin(), theirs.end(), laterKey);
            ASSERT_EQ(popOpen(ours).node, theirs.back().node);
            theirs.pop_back();
        }
    }
}

// Walking each guard's route from where he stands, one search per step, reaches every waypoint
// in turn on the city as a new game lays it out, mirrored or not.
TEST_F(Paths, GuardsWalkTheirWholeRoutesInTheCity) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        newGame(seed);
        std::vector<std::vector<Point>> routes;
        for (const Guard& guard : guardList) routes.push_back(guard.route);
        clearCharacters();
        for (std::size_t g = 0; g < routes.size(); ++g) {
            Point at = routes[g][0];
            for (std::size_t w = 1; w < routes[g].size(); ++w) {
                const Point waypoint = routes[g][w];
                int steps = 0;
                while (at != waypoint && steps < 400) {
                    const Point step = stepToward(at, waypoint);
                    ASSERT_NE(step, (Point{0, 0})) << "guard " << g + 1 << " stuck at " << at
                                                   << " on the way to " << waypoint << ", seed " << seed;
                    at += step;
                    ++steps;
                }
                ASSERT_EQ(at, waypoint) << "guard " << g + 1 << " waypoint " << w + 1 << ", seed " << seed;
            }
        }
    }
}
