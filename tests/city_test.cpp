/*
 * These tests run the city checker over world/city.txt as it stands and over altered copies, and
 * look for expected messages in the list of problems it returns. readCity loads the text, a table
 * entry's edit function changes a copy in place, and checkCity reports on the result. The last two
 * tests turn to the global map that the checker's build steps share with the game: checkCity must
 * leave it as it was, and the checker's own city must agree with the one loadLevel makes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/game_reset.h"
#include "tools/citycheck/citycheck.h"
#include "tools/citycheck/citycheck_local.h"
#include "world/level.h"
#include "world/map.h"
#include "world/random.h"

// Carriage returns are dropped because setSquare counts on exactly one line-break character per
// row, whatever line endings the checkout uses. A file that cannot be opened gives an empty
// string.
static std::string readCity() {
    std::ifstream file(DUSKLIN_SOURCE_DIR "/world/city.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(City, TextPassesEveryCheck) {
    const std::string text = readCity();
    ASSERT_FALSE(text.empty()) << "world/city.txt could not be read";
    const std::vector<std::string> problems = checkCity(text);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << joined(problems);
}

// Rows of 98 characters and a line break.
static void setSquare(std::string& text, int row, int column, char c) {
    // Rows and columns count from 1 at the top left: row 24, column 8 is index 23 * 99 + 7 = 2284.
    // The index is not checked, so the text must still have its full rows.
    text[std::size_t((row - 1) * 99 + column - 1)] = c;
}

static std::function<void(std::string&)> squares(std::vector<std::tuple<int, int, char>> edits) {
    // The edits are captured by value because the returned function stays in the table and runs
    // after this call's argument is gone.
    return [edits](std::string& text) {
        for (auto [row, column, c] : edits) setSquare(text, row, column, c);
    };
}

TEST(CityCheck, ReportsEachFaultWhereItIs) {
    const struct {
        const char* fault;
        std::function<void(std::string&)> edit;
        const char* report;
        // False means the report must be absent from the whole list of problems.
        bool reported;
    } cases[] = {
        {"short file", [](std::string& t) { t.resize(20 * 99); }, "city.txt has 20 lines, expected 43", true},
        {"ragged row", [](std::string& t) { t.erase(6 * 99 + 10, 1); }, "row 7: 97 characters, expected 98",
         true},
        {"wrong count", squares({{43, 30, ','}}), "character ',' occurs 159 times, expected 158", true},
        {"stranger", squares({{43, 30, 'Q'}}), "row 43, column 30: 'Q' is not one of the city's characters",
         true},
        {"broken excerpt", squares({{24, 8, '='}}), "row 24, column 8: expected '?' of the ship and the quay",
         true},
        {"land in the sea", squares({{40, 10, '.'}}), "row 40, column 10: the sea fills columns 1 to 16",
         true},
        {"water on the quay", squares({{4, 15, '~'}}), "row 4, column 15: the quay runs from the sea's edge",
         true},
        {"ground in the moat", squares({{1, 70, '.'}}), "row 1, column 70: the castle's moat runs here",
         true},
        // The causeway is the only way across; a second one on the city's side is a fault too.
        {"second way over the moat", squares({{5, 68, '.'}}),
         "row 12, column 80: the castle's moat is crossed here as well as at row 5, column 68", true},
        {"gap in the city wall", squares({{30, 22, '.'}}), "row 30, column 22: the city wall runs here",
         true},
        {"second open door", squares({{43, 30, '/'}}), "row 43, column 30: '/' is an open door besides",
         true},
        // A wall beside the window joins it into a left-right wall before population opens it.
        {"window joined sideways", squares({{24, 62, 'X'}}),
         "row 24, column 61: population's first step expects window (32) in an up-down wall, "
         "found window (34) in a left-right wall",
         true},
        {"lock door joined sideways", squares({{26, 79, 'X'}}),
         "row 26, column 78: lock 1 (C1) expects door (36) in an up-down wall, found door (38)", true},
        {"loot on the ground", squares({{28, 31, '.'}}),
         "row 28, column 31: loot pile 2 expects stone floor (4) or wooden floor (5), found ground (0)",
         true},
        {"lamp left in the street", squares({{43, 30, '!'}}),
         "row 43, column 30: this lamp stands outside a building but is not one of the outdoor lamps", true},
        {"temple split by a wall",
         squares({{22, 36, 'X'}, {23, 36, 'X'}, {24, 36, 'X'}, {25, 36, 'X'}, {26, 36, 'X'}, {27, 36, 'X'}}),
         "row 22, column 40: guard 4's waypoint 2 cannot be reached from its first, row 22, column 32", true},
        // The two halves touch only corner to corner at (25,36)-(24,37): walkers may not cut it.
        {"temple joined only at a corner",
         squares({{22, 36, 'X'}, {23, 36, 'X'}, {24, 36, 'X'}, {25, 37, 'X'}, {26, 37, 'X'}, {27, 37, 'X'}}),
         "row 22, column 40: guard 4's waypoint 2 cannot be reached", true},
        {"vault walled up", squares({{36, 27, 'X'}}),
         "row 34, column 33: loot pile 5 cannot be reached from the player's start, row 25, column 8", true},
        // The player's diagonal step needs only its target free, so a pile between wall corners is his.
        {"loot reached only diagonally", squares({{28, 30, 'X'}, {28, 32, 'X'}, {27, 31, 'X'}}),
         "loot pile 2", false},
    };
    const std::string city = readCity();
    for (const auto& c : cases) {
        std::string text = city;
        c.edit(text);
        const std::vector<std::string> problems = checkCity(text);
        // A report matches as part of a problem line, so an entry may give just the start of a
        // message, and further problems caused by the same edit do no harm.
        const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.find(c.report) != std::string::npos;
        });
        EXPECT_EQ(found, c.reported) << c.fault << ": looked for \"" << c.report << "\" in:\n"
                                     << joined(problems);
        // Even the entry whose report must be absent has to raise some problem, which shows that
        // its edit was noticed.
        EXPECT_FALSE(problems.empty()) << c.fault;
    }
}

TEST(CityCheck, LeavesTheGameMapAsItWas) {
    resetGameGlobals(3, 2);
    // The 3 by 2 size and the terrain 7 are markers: a city left behind in the global map would
    // change them.
    cellAt(1, 1).terrain = 7;
    checkCity(readCity());
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 2);
    EXPECT_EQ(cellAt(1, 1).terrain, 7);
}

// The check builds its own picture of the populated city; it must be the one the game loads.
TEST(CityCheck, SeesTheMapAsPopulationLeavesIt) {
    uint32_t seed = 1;
    // Look for a seed whose first draw mirrors the city in neither direction, since the map built
    // from the text is unmirrored and is compared square by square.
    for (;; ++seed) {
        seedRandom(seed);
        const MirrorTransform m = mirrorFromDraw(randomNext(), cityWidth, cityHeight);
        if (!m.mirrorX && !m.mirrorY) break;
    }
    resetGameGlobals();
    // The search used up the first draw, so the seed is set again for loadLevel to start from it.
    seedRandom(seed);
    loadLevel(0);
    // A copy is needed because buildCityMap writes to the same global map.
    const Map populated = map;

    Problems problems;
    buildCityMap(splitCityText(readCity(), problems));
    setInitialSquares();
    placeFixtures();
    ASSERT_TRUE(problems.lines.empty()) << joined(problems.lines);
    for (int32_t x = 0; x < cityWidth; ++x)
        for (int32_t y = 0; y < cityHeight; ++y) {
            // Cells are stored column by column. y grows upwards while text rows count from the
            // top, so y = 0 is named row cityHeight.
            const Cell& game = populated.cells[std::size_t(x * cityHeight + y)];
            EXPECT_EQ(cellAt(x, y).terrain, game.terrain) << squareName(cityHeight - y, x + 1);
            EXPECT_EQ(cellAt(x, y).switchControlled, game.switchControlled)
                << squareName(cityHeight - y, x + 1);
        }
}
