/*
 * Checks what newGame() puts into the city: loot, locks, combinations, lamps, switches, signs and
 * notes. Expected places are written as row and column of the city's design and turned into map
 * squares by the mirroring that belongs to the seed. Each test resets the globals, starts a game,
 * rebuilds that same mirroring and compares the global lists and map cells. One test also replays
 * the random draws step by step, so the order in which the city is populated is fixed as well.
 */
#include "world/population.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/characters.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "world/level.h"
#include "world/placements.h"
#include "world/random.h"
#include "world/terrain.h"

// The first output after seeding is the seed itself, so these seeds give the four mirrorings.
constexpr uint32_t mirrorSeeds[] = {0, 2, 8, 10};

// Takes the draw, not a generator, so working out the mirroring uses up no random numbers. Passing
// the seed itself works only because the first draw equals it.
static MirrorTransform mirrorOf(uint32_t seed) { return mirrorFromDraw(seed, cityWidth, cityHeight); }

TEST(Population, PlacesTheGoldLocksAndCombinations) {
    resetGameGlobals();
    newGame(0);
    EXPECT_EQ(totalLoot, 90u);
    EXPECT_EQ(lootList.size(), 10u);
    // Both sizes must hold before going on, as the loop below indexes the combinations and counts
    // on the locks being there.
    ASSERT_EQ(lockList.size(), 21u);
    ASSERT_EQ(combinationList.size(), 8u);
    const size_t pins[8] = {5, 3, 4, 9, 5, 3, 4, 9};
    // These add up to 21, the number of locks, so no lock is left without one of the eight
    // combinations.
    const size_t locks[8] = {2, 1, 7, 3, 3, 3, 1, 1};
    for (size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(combinationList[c].pins.size(), pins[c]) << "combination " << c + 1;
        size_t n = 0;
        // Compares addresses, not pins: locks that share a combination point at the same element
        // of combinationList. Copying combinations into the locks would make every count 0.
        for (const Lock& l : lockList) n += l.combination == &combinationList[c];
        EXPECT_EQ(n, locks[c]) << "combination " << c + 1;
    }
}

// Keeps the order of the route. The transform must be the one the grid was built with, or the
// points land on the wrong squares.
static std::vector<Point> routeOnMap(const RoutePlacement& placement, const MirrorTransform& m) {
    std::vector<Point> route;
    for (DesignSquare s : placement.route) route.push_back(m.toMap(s.row, s.column));
    return route;
}

// The mirroring is drawn first, then the ties of the guards' and the Captain's first path
// searches, then one permutation per combination in table order, and nothing after them.
TEST(Population, DrawsTheMirroringThenTheCharactersThenOnePermutationPerCombination) {
    bool charactersDrew = false;
    resetGameGlobals();
    for (uint32_t seed : {1u, 99u, 123456789u}) {
        newGame(seed);
        // A copy, because clearLevelLists() below runs before the pins are compared.
        const std::deque<Combination> made = combinationList;
        // Marks where newGame() left the generator. The replay must arrive at the same value.
        const uint32_t next = randomNext();

        // From here the test repeats the population by hand from the same seed, making the same
        // draws in the same order.
        seedRandom(seed);
        const MirrorTransform m = mirrorOf(randomNext());
        EXPECT_EQ(game.player, m.toMap(25, 8)) << seed;
        clearLevelLists();
        clearCharacters();
        // The grid and its changed squares have to be in place before any character is added,
        // since the path searches run over them and their ties decide how many numbers are drawn.
        buildLevelGrid(cityText, cityWidth, cityHeight, m);
        for (const SquareTerrain& s : initialSquares)
            cellAt(m.toMap(s.square.row, s.square.column)).terrain = s.terrain;
        const RandomGenerator beforeCharacters = randomGenerator;
        // Guards, then the Captain, then the phantom: another order could hand the draws to
        // different searches and shift all that follows.
        for (const RoutePlacement& g : guardPlacements) addGuard(routeOnMap(g, m), nullptr);
        addCaptain(routeOnMap(captainPlacement, m), nullptr);
        addPhantom(routeOnMap(phantomPlacement, m));
        // Notes whether adding characters used any random numbers for at least one of the seeds.
        charactersDrew = charactersDrew || randomGenerator.index != beforeCharacters.index;
        // Each randomPermutation() call advances the generator, so the combinations can be checked
        // only in table order.
        for (size_t c = 0; c < 8; ++c)
            EXPECT_EQ(made[c].pins, randomPermutation(combinationPins[c]))
                << "seed " << seed << ", combination " << c + 1;
        // Equal pins alone would not show draws made after the last combination. One extra draw
        // there would shift this value.
        EXPECT_EQ(randomNext(), next) << "population made extra draws, seed " << seed;
    }
    // If no path search had a tie, the replay would pass wherever the characters came in the
    // order, and the test would prove less than its name says.
    EXPECT_TRUE(charactersDrew) << "no seed shows where the characters' draws go";
}

enum Side { West, East, North, South };

// The side as a map step: west is toward column 1, north toward row 1 (the top unless mirrored).
static Point sideStep(Side side, const MirrorTransform& m) {
    // Unmirrored, west is x - 1 and north is y + 1, because map y grows upward. Each mirroring
    // flips only its own axis: with mirrorX a West side becomes (1, 0) and North stays (0, 1).
    const int32_t westX = m.mirrorX ? 1 : -1, northY = m.mirrorY ? -1 : 1;
    switch (side) {
        case West:
            return {westX, 0};
        case East:
            return {-westX, 0};
        case North:
            return {0, northY};
        case South:
            return {0, -northY};
    }
    return {};
}

TEST(Population, LockSidesFollowTheMirroring) {
    resetGameGlobals();
    // clang-format off
    const struct { int32_t row, column; Side side; } locks[21] = {
        {26, 78, West},  {21, 81, North}, {21, 36, North}, {11, 41, West},  {13, 43, South},
        {13, 44, South}, {13, 47, South}, {13, 48, South}, {9, 48, North},  {11, 50, East},
        {8, 81, South},  {8, 84, South},  {4, 77, North},  {38, 30, East},  {39, 45, East},
        {36, 27, South}, {6, 30, South},  {6, 36, South},  {4, 51, East},   {31, 93, East},
        {40, 61, West},
    };
    // clang-format on
    for (uint32_t seed : mirrorSeeds) {
        newGame(seed);
        const MirrorTransform m = mirrorOf(seed);
        ASSERT_EQ(lockList.size(), 21u);
        // The table follows the order of lockList, so reordering the placements breaks this test
        // even if every lock is still there.
        for (size_t i = 0; i < 21; ++i) {
            EXPECT_EQ(lockList[i].position, m.toMap(locks[i].row, locks[i].column)) << "lock " << i + 1;
            EXPECT_EQ(lockList[i].side, sideStep(locks[i].side, m)) << "lock " << i + 1 << ", seed " << seed;
        }
        // Walking into the west-locked door from the west is barred; from the east it is not.
        EXPECT_LT(dot(lockList[0].side, m.east()), 1);
        // A step opens the way when its product with the lock's side is 1. Unmirrored, this side
        // is (-1, 0): a step west gives 1 and a step east gives -1. Mirroring flips both factors,
        // so the results stay the same.
        EXPECT_EQ(dot(lockList[0].side, m.west()), 1);
    }
}

// Every lamp of the city that stands outside a building.
constexpr DesignSquare lampsOutside[] = {
    {14, 16}, {17, 16}, {8, 28},  {8, 34},  {12, 28}, {12, 34}, {14, 31}, {17, 31},
    {14, 58}, {22, 48}, {22, 58}, {29, 48}, {29, 58}, {37, 48}, {37, 58},
};

TEST(Population, OnlyTheSwitchWorkedSquaresAreSwitchControlled) {
    resetGameGlobals();
    for (uint32_t seed : mirrorSeeds) {
        newGame(seed);
        const MirrorTransform m = mirrorOf(seed);
        // Kept as a list besides the set below, because the last check compares the order too.
        std::vector<Point> lamps;
        for (DesignSquare d : lampsOutside) lamps.push_back(m.toMap(d.row, d.column));
        std::set<std::pair<int, int>> expected;
        for (Point p : lamps) expected.insert({p.x, p.y});
        for (DesignSquare d : {DesignSquare{5, 80}, {5, 85}, {18, 92}, {10, 49}})
            expected.insert({m.toMap(d.row, d.column).x, m.toMap(d.row, d.column).y});
        // Fifteen lamps and four other squares. A smaller set would mean that two entries fell on
        // one square.
        ASSERT_EQ(expected.size(), 19u);
        // Visits the whole map, so a square wrongly marked as switch-controlled fails just as a
        // missing one does.
        for (int32_t x = 0; x < map.width; ++x)
            for (int32_t y = 0; y < map.height; ++y)
                EXPECT_EQ(cellAt(x, y).switchControlled, expected.count({x, y}) == 1)
                    << "seed " << seed << " square " << x << "," << y;
        ASSERT_EQ(switchList.size(), 4u);
        for (const Switch& s : switchList) {
            EXPECT_TRUE(s.on);
            EXPECT_EQ(cellAt(s.position).terrain, Terrain::SwitchOn);
        }
        EXPECT_EQ(switchList[0].controlledSquares, lamps) << "the first lever works the lamps in order";
    }
}

TEST(Population, SetsItsSquaresAndPlacesSignsAndNotes) {
    resetGameGlobals();
    newGame(10);
    const MirrorTransform m = mirrorOf(10);
    // Spot checks that the terrain changes reach the mirrored squares.
    EXPECT_EQ(cellAt(m.toMap(18, 65)).terrain, Terrain::TorchUnlit);
    EXPECT_EQ(cellAt(m.toMap(24, 61)).terrain, Terrain::WindowOpen);
    EXPECT_EQ(cellAt(m.toMap(25, 75)).terrain, Terrain::WindowOpen);
    const struct {
        int32_t row, column;
        const char* text;
    } signs[] = {
        {19, 35, "Temple of Theron"}, {40, 46, "City Bank"},    {32, 60, "The Dog and Pony"},
        {12, 81, "Breck Castle"},     {21, 77, "Water Temple"},
    };
    ASSERT_EQ(signList.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(signList[i].position, m.toMap(signs[i].row, signs[i].column)) << "sign " << i + 1;
        EXPECT_EQ(signList[i].text, signs[i].text) << "sign " << i + 1;
    }
    // A list entry alone is not enough: the map square must carry the matching terrain as well.
    for (const Sign& s : signList) EXPECT_EQ(cellAt(s.position).terrain, Terrain::Sign);
    ASSERT_EQ(noteList.size(), 4u);
    // Note 3 is built from the castle's combination and has its own test; note 4 comes last, after
    // the switches.
    const struct {
        size_t index;
        int32_t row, column;
        const char* text;
    } notes[] = {
        {0, 28, 37,
         "Almighty Theron\nLook down from heaven\nAccept our humble gifts\nAnd bestow on us\nYour blessing."},
        {1, 24, 67,
         "Rob, an odd fellow, designs\nPoems of equal-length lines\nAnd he limericks with flair\n"
         "As his forethought and care\nEnsure a word count of 3 9s"},
        {3, 25, 9, " Will meet you in\n  abanduned house\nLook for open door\n     - Lefty"},
    };
    // The index skips 2, the third note. Texts must match to the letter, including leading spaces
    // and Lefty's spelling.
    for (const auto& n : notes) {
        EXPECT_EQ(noteList[n.index].position, m.toMap(n.row, n.column)) << "note " << n.index + 1;
        EXPECT_EQ(noteList[n.index].text, n.text) << "note " << n.index + 1;
    }
    EXPECT_EQ(noteList[2].position, m.toMap(16, 66));
    for (const Note& n : noteList) EXPECT_EQ(cellAt(n.position).terrain, Terrain::Note);
}

// Splits the note into a fixed opening, ten characters of digits and spaces, and a fixed ending,
// for several seeds because the digits change with the combination.
TEST(Population, TheAbandonedHouseNoteGivesFiveDigitsOfTheCastleLock) {
    resetGameGlobals();
    for (uint32_t seed : {3u, 4u, 5u, 6u, 7u}) {
        newGame(seed);
        const std::string& text = noteList[2].text;
        const std::string opening = "Too dangerus to meet\n   Worked out part\n of castle lock:\n ";
        const std::string ending = "? ? ? ?\n   - Lefty\nP.S. J says there\n is a secret door";
        ASSERT_EQ(text.substr(0, opening.size()), opening);
        ASSERT_EQ(text.substr(text.size() - ending.size()), ending);
        // Five digits, each followed by a space. The four question marks in the ending stand for
        // the rest of the nine pins.
        const std::string digits = text.substr(opening.size(), 10);
        // The castle gate's lock, (8, 81), is the one the note helps with.
        const std::vector<int32_t>& castle = lockList[10].combination->pins;
        std::set<char> seen;
        for (size_t i = 0; i < 5; ++i) {
            // Pins count from 0 and the note from 1, so pin 0 is written as 1 and pin 8 as 9.
            EXPECT_EQ(digits[2 * i], char('1' + castle[i])) << "seed " << seed;
            EXPECT_EQ(digits[2 * i + 1], ' ');
            EXPECT_TRUE(digits[2 * i] >= '1' && digits[2 * i] <= '9');
            seen.insert(digits[2 * i]);
        }
        // The pins are a permutation, so a repeated digit would mean that the note was not built
        // from them.
        EXPECT_EQ(seen.size(), 5u) << "digits must differ";
        // With opening and ending already matched, the exact length shows that nothing else stands
        // between them.
        EXPECT_EQ(text.size(), opening.size() + 10 + ending.size());
    }
}
