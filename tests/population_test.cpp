#include "world/population.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/state.h"
#include "world/level.h"
#include "world/placements.h"
#include "world/random.h"
#include "world/terrain.h"

// The first output after seeding is the seed itself, so these seeds give the four mirrorings.
constexpr uint32_t mirrorSeeds[] = {0, 2, 8, 10};

static MirrorTransform mirrorOf(uint32_t seed) { return mirrorFromDraw(seed, cityWidth, cityHeight); }

TEST(Population, PlacesTheGoldLocksAndCombinations) {
    newGame(0);
    EXPECT_EQ(totalLoot, 90u);
    EXPECT_EQ(lootList.size(), 10u);
    ASSERT_EQ(lockList.size(), 21u);
    ASSERT_EQ(combinationList.size(), 8u);
    const size_t pins[8] = {5, 3, 4, 9, 5, 3, 4, 9};
    const size_t locks[8] = {2, 1, 7, 3, 3, 3, 1, 1};
    for (size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(combinationList[c].pins.size(), pins[c]) << "combination " << c + 1;
        size_t n = 0;
        for (const Lock& l : lockList) n += l.combination == &combinationList[c];
        EXPECT_EQ(n, locks[c]) << "combination " << c + 1;
    }
}

TEST(Population, DrawsTheMirroringThenOnePermutationPerCombinationInOrder) {
    for (uint32_t seed : {1u, 99u, 123456789u}) {
        seedRandom(seed);
        const uint32_t mirrorDraw = randomNext();
        std::vector<std::vector<int32_t>> expected;
        for (int32_t n : combinationPins) expected.push_back(randomPermutation(n));
        const uint32_t next = randomNext();

        newGame(seed);
        const MirrorTransform m = mirrorOf(mirrorDraw);
        EXPECT_EQ(game.player, m.toMap(25, 8)) << seed;
        for (size_t c = 0; c < 8; ++c) EXPECT_EQ(combinationList[c].pins, expected[c]) << "seed " << seed;
        EXPECT_EQ(randomNext(), next) << "population made extra draws, seed " << seed;
    }
}

TEST(Population, LockSidesFollowTheMirroring) {
    for (uint32_t seed : mirrorSeeds) {
        newGame(seed);
        const MirrorTransform m = mirrorOf(seed);
        // (26, 78) is barred from the west, (21, 81) from the north.
        EXPECT_EQ(lockList[0].position, m.toMap(26, 78));
        EXPECT_EQ(lockList[0].side, (Point{m.mirrorX ? 1 : -1, 0})) << seed;
        EXPECT_EQ(lockList[1].side, (Point{0, m.mirrorY ? -1 : 1})) << seed;
        // Walking into the west-locked door from the west is barred; from the east it is not.
        EXPECT_LT(dot(lockList[0].side, m.east()), 1);
        EXPECT_EQ(dot(lockList[0].side, m.west()), 1);
    }
}

TEST(Population, OnlyTheSwitchWorkedSquaresAreSwitchControlled) {
    for (uint32_t seed : mirrorSeeds) {
        newGame(seed);
        const MirrorTransform m = mirrorOf(seed);
        std::set<std::pair<int, int>> expected;
        for (DesignSquare d : outdoorLamps)
            expected.insert({m.toMap(d.row, d.column).x, m.toMap(d.row, d.column).y});
        for (DesignSquare d : {DesignSquare{5, 80}, {5, 85}, {18, 92}, {10, 49}})
            expected.insert({m.toMap(d.row, d.column).x, m.toMap(d.row, d.column).y});
        ASSERT_EQ(expected.size(), 19u);
        for (int32_t x = 0; x < map.width; ++x)
            for (int32_t y = 0; y < map.height; ++y)
                EXPECT_EQ(cellAt(x, y).switchControlled, expected.count({x, y}) == 1)
                    << "seed " << seed << " square " << x << "," << y;
        ASSERT_EQ(switchList.size(), 4u);
        for (const Switch& s : switchList) {
            EXPECT_TRUE(s.on);
            EXPECT_EQ(cellAt(s.position).terrain, Terrain::SwitchOn);
        }
        EXPECT_EQ(switchList[0].controlledSquares.size(), 15u);
        EXPECT_EQ(switchList[0].controlledSquares[14], m.toMap(37, 58));
    }
}

TEST(Population, SetsItsSquaresAndPlacesSignsAndNotes) {
    newGame(10);
    const MirrorTransform m = mirrorOf(10);
    EXPECT_EQ(cellAt(m.toMap(18, 65)).terrain, Terrain::TorchUnlit);
    EXPECT_EQ(cellAt(m.toMap(24, 61)).terrain, Terrain::WindowOpen);
    EXPECT_EQ(cellAt(m.toMap(25, 75)).terrain, Terrain::WindowOpen);
    ASSERT_EQ(signList.size(), 5u);
    EXPECT_EQ(signList[2].text, "The Dog and Pony");
    for (const Sign& s : signList) EXPECT_EQ(cellAt(s.position).terrain, Terrain::Sign);
    ASSERT_EQ(noteList.size(), 4u);
    for (const Note& n : noteList) EXPECT_EQ(cellAt(n.position).terrain, Terrain::Note);
    // Note 4 comes last, after the switches.
    EXPECT_EQ(noteList[3].position, m.toMap(25, 9));
    EXPECT_EQ(noteList[3].text, " Will meet you in\n  abanduned house\nLook for open door\n     - Lefty");
}

TEST(Population, TheAbandonedHouseNoteGivesFiveDigitsOfTheCastleLock) {
    for (uint32_t seed : {3u, 4u, 5u, 6u, 7u}) {
        newGame(seed);
        const std::string& text = noteList[2].text;
        const std::string opening = "Too dangerus to meet\n   Worked out part\n of castle lock:\n ";
        const std::string ending = "? ? ? ?\n   - Lefty\nP.S. J says there\n is a secret door";
        ASSERT_EQ(text.substr(0, opening.size()), opening);
        ASSERT_EQ(text.substr(text.size() - ending.size()), ending);
        const std::string digits = text.substr(opening.size(), 10);
        const std::vector<int32_t>& castle = combinationList[3].pins;
        std::set<char> seen;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(digits[2 * i], char('1' + castle[i])) << "seed " << seed;
            EXPECT_EQ(digits[2 * i + 1], ' ');
            EXPECT_TRUE(digits[2 * i] >= '1' && digits[2 * i] <= '9');
            seen.insert(digits[2 * i]);
        }
        EXPECT_EQ(seen.size(), 5u) << "digits must differ";
        EXPECT_EQ(text.size(), opening.size() + 10 + ending.size());
    }
}
