/*
 * Checks the terrain table, the mirroring of the city, the joining of walls and the loading of the
 * level. The wall tests write small grids into the global map with buildGrid, run the code on them
 * and compare the result with expected ids. The loading tests seed the random numbers, work out
 * the mirroring from the same seed, and compare the global map with the city text or with an
 * unmirrored city. The map is shared, so each test that reads it builds or loads its own first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "world/level.h"
#include "world/map.h"
#include "world/placements.h"
#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

// Characters outside the legend, a capital G and the terminator among them, must give ground, 0.
// Where char is signed, char(128) and char(255) are negative, so a lookup indexed by the plain
// char would read outside its table.
TEST(Terrain, LegendMapsEachCharacterAndEverythingElseToGround) {
    const struct {
        char c;
        int32_t id;
    } cases[] = {{':', 1},  {',', 2},  {'~', 3},       {';', 4},      {'=', 5},  {'_', 6},  {'*', 7},
                 {'t', 8},  {'c', 9},  {'X', 10},      {'{', 26},     {'#', 28}, {'+', 32}, {'-', 36},
                 {'/', 37}, {'S', 40}, {'?', 45},      {'!', 47},     {'.', 0},  {' ', 0},  {'G', 0},
                 {'x', 0},  {'\0', 0}, {char(128), 0}, {char(255), 0}};
    // The cast prints the byte's number: char(255) shows as 255 instead of -1, and the terminator
    // as 0 instead of an unprintable character.
    for (auto c : cases) EXPECT_EQ(terrainForChar(c.c), c.id) << "character " << int(uint8_t(c.c));
}

TEST(Terrain, RulesOtherPartsRelyOn) {
    EXPECT_TRUE(terrainType(45).fixture);
    EXPECT_TRUE(terrainType(45).blocksMovement);
    // 33 and 35 are the open windows: they let a walker through but at a path cost of 20, while
    // their closed forms, 32 and 34, are impassable to path finding.
    for (int id : {33, 35}) {
        EXPECT_EQ(terrainType(id).pathCost, 20) << id;
        EXPECT_FALSE(terrainType(id).blocksMovement) << id;
    }
    for (int id : {32, 34}) EXPECT_EQ(terrainType(id).pathCost, impassable) << id;
    // A closed door blocks movement, light and sound, yet its path cost is 0, so paths may lead
    // through it. Code that asks whether a route exists has to read pathCost, since blocksMovement
    // gives the opposite answer here.
    const TerrainType& door = terrainType(36);
    EXPECT_EQ(door.pathCost, 0);
    EXPECT_TRUE(door.blocksMovement && door.blocksLight && door.blocksSound);
    // A closed or unlit thing and its open or lit form, the next id, join walls alike, so toggling
    // one never unjoins its neighbours.
    for (int closed = 28; closed <= 46; closed += 2)
        EXPECT_EQ(terrainType(closed).joinsWalls, terrainType(closed + 1).joinsWalls) << closed;
    // Among portcullises, windows and doors the next id is the open form: it lets the walker through.
    for (int closed = 28; closed <= 42; closed += 2) {
        EXPECT_TRUE(terrainType(closed).blocksMovement) << closed;
        EXPECT_FALSE(terrainType(closed + 1).blocksMovement) << closed + 1;
    }
}

// The edges of each range, and the pairs' partners, as the actions and the city check ask them.
TEST(Terrain, RangesAndPartners) {
    // clang-format off
    const struct {
        int32_t id;
        bool opening, closedOpening, window, light, lamp, paired, openOrLit;
        // Compared only in rows where paired is true; the 0 in the other rows is a filler.
        int32_t partner;
    } cases[] = {
    //    id                           opening closed window light lamp  paired open   partner
        { Terrain::Grille + 1,         false, false, false, false, false, false, false, 0 },
        { Terrain::PortcullisClosed,   true,  true,  false, false, false, true,  false, 29 },
        { Terrain::PortcullisOpen,     true,  false, false, false, false, true,  true,  28 },
        { Terrain::WindowClosed - 1,   true,  false, false, false, false, true,  true,  30 },
        { Terrain::WindowClosed,       true,  true,  true,  false, false, true,  false, 33 },
        { Terrain::DoorClosed - 1,     true,  false, true,  false, false, true,  true,  34 },
        { Terrain::DoorClosed,         true,  true,  false, false, false, true,  false, 37 },
        { Terrain::SecretDoorOpen + 2, true,  false, false, false, false, true,  true,  42 },
        { Terrain::TorchUnlit,         false, false, false, true,  false, true,  false, 45 },
        { Terrain::TorchLit,           false, false, false, true,  false, true,  true,  44 },
        { Terrain::LampUnlit,          false, false, false, true,  true,  true,  false, 47 },
        { Terrain::LampLit,            false, false, false, true,  true,  true,  true,  46 },
        { Terrain::SwitchOff,          false, false, false, false, false, false, false, 0 },
    };
    // clang-format on
    for (auto c : cases) {
        EXPECT_EQ(isOpening(c.id), c.opening) << c.id;
        EXPECT_EQ(isClosedOpening(c.id), c.closedOpening) << c.id;
        EXPECT_EQ(isWindow(c.id), c.window) << c.id;
        EXPECT_EQ(isLight(c.id), c.light) << c.id;
        EXPECT_EQ(isLamp(c.id), c.lamp) << c.id;
        EXPECT_EQ(hasPartner(c.id), c.paired) << c.id;
        EXPECT_EQ(isOpenOrLit(c.id), c.openOrLit) << c.id;
        if (c.paired) {
            EXPECT_EQ(partner(c.id), c.partner) << c.id;
        }
    }
    // Walks the whole table, so it also covers ids the cases above leave out. Partners must lead
    // back to each other and be in opposite states: 28 gives 29, 29 gives 28, and just one of the
    // two is open or lit.
    for (int32_t id = 0; id < terrainCount; ++id) {
        if (!hasPartner(id)) continue;
        EXPECT_TRUE(hasPartner(partner(id))) << id;
        EXPECT_EQ(partner(partner(id)), id) << id;
        EXPECT_NE(isOpenOrLit(partner(id)), isOpenOrLit(id)) << id;
    }
}

TEST(Terrain, JoinedWallsDifferOnlyInGlyphAndSightShape) {
    const TerrainType& pillar = terrainType(10);
    // Ids 11 to 25 are the wall, 10, plus a mask of the sides on which it joins. Once the two
    // fields that may differ are copied from the pillar, a byte comparison covers all the
    // remaining fields without naming them.
    for (int id = 11; id <= 25; ++id) {
        TerrainType t = terrainType(id);
        t.glyph = pillar.glyph;
        t.portalSet = pillar.portalSet;
        EXPECT_EQ(std::memcmp(&t, &pillar, sizeof t), 0) << id;
    }
    // Masks 1, 2 and 3 join only to the left, the right or both, so these walls share one glyph.
    // Masks 4, 8 and 12 join only below, above or both and share the other.
    for (int id : {11, 12, 13}) EXPECT_EQ(terrainType(id).glyph, 205) << id;
    for (int id : {14, 18, 22}) EXPECT_EQ(terrainType(id).glyph, 186) << id;
}

// Only two bits of the draw count: the one worth 2 mirrors left-right and the one worth 8
// top-bottom. So 10 mirrors both ways, while 5 and 0xFFFFFFF5, whose low four bits are 0101,
// mirror neither.
TEST(Mirror, DrawBitsChooseTheMirroring) {
    const struct {
        uint32_t r;
        bool x, y;
    } cases[] = {{0, false, false},        {1, false, false}, {4, false, false}, {5, false, false},
                 {2, true, false},         {8, false, true},  {10, true, true},  {0xFFFFFFF5u, false, false},
                 {0xFFFFFFFFu, true, true}};
    for (auto c : cases) {
        MirrorTransform m = mirrorFromDraw(c.r, 98, 43);
        EXPECT_EQ(m.mirrorX, c.x) << c.r;
        EXPECT_EQ(m.mirrorY, c.y) << c.r;
    }
}

// Design rows count down from 1 at the top, while map y counts up from 0 at the bottom.
// Unmirrored, a square lands at x = column - 1, y = 43 - row, so row 25, column 8 is (7, 18).
// Mirrored, x becomes 98 - column and y becomes row - 1.
TEST(Mirror, DesignSquaresAndDirectionsOnTheMap) {
    const struct {
        bool x, y;
        int row, column;
        Point square;
    } squares[] = {
        {false, false, 1, 1, {0, 42}}, {false, false, 43, 98, {97, 0}}, {true, true, 1, 1, {97, 0}},
        {true, false, 1, 1, {97, 42}}, {false, true, 1, 1, {0, 0}},     {false, false, 25, 8, {7, 18}},
    };
    for (auto c : squares) {
        MirrorTransform m{98, 43, c.x, c.y};
        EXPECT_EQ(m.toMap(c.row, c.column), c.square) << c.row << "," << c.column << " mirror " << c.x << c.y;
    }
    for (bool mx : {false, true})
        for (bool my : {false, true}) {
            // With mirrorX set, a step west has to raise x: column 20 lies at x 78 and column 19
            // at x 79.
            MirrorTransform m{98, 43, mx, my};
            // A step toward column 1 (west) or row 1 (north) lands where the design says.
            EXPECT_EQ(m.toMap(10, 20) + m.west(), m.toMap(10, 19));
            EXPECT_EQ(m.toMap(10, 20) + m.east(), m.toMap(10, 21));
            EXPECT_EQ(m.toMap(10, 20) + m.north(), m.toMap(9, 20));
            EXPECT_EQ(m.toMap(10, 20) + m.south(), m.toMap(11, 20));
        }
}

// A small grid from rows of text, top row first, without mirroring.
static void buildGrid(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row, and no later row may be
    // longer than the first. The reset has to come before the cells are written, because it sizes
    // the map.
    resetGameGlobals(int32_t(rows[0].size()), int32_t(rows.size()));
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            cellAt(int32_t(i), int32_t(rows.size() - 1 - j)).terrain = terrainForChar(rows[j][i]);
}

// Reads the map from the highest y downwards, undoing the flip in buildGrid, so the result lines
// up with the text rows a test was written from.
static std::vector<std::vector<int32_t>> terrainRows() {
    std::vector<std::vector<int32_t>> rows;
    for (int32_t y = map.height - 1; y >= 0; --y) {
        rows.emplace_back();
        for (int32_t x = 0; x < map.width; ++x) rows.back().push_back(cellAt(x, y).terrain);
    }
    return rows;
}

// A joined wall's id is 10 plus 1 for a joining neighbour on the left, 2 right, 4 below and 8
// above. The box's top-left corner joins right and below, 10 + 2 + 4 = 16. Doors and windows have
// just two forms: a joining neighbour at the left or right moves them up by two, so door 36
// becomes 38 and closed window 32 becomes 34.
TEST(JoinWalls, JoinsWallsDoorsAndWindowsByTheirNeighbours) {
    const struct {
        const char* name;
        std::vector<std::string> text;
        std::vector<std::vector<int32_t>> joined;
    } cases[] = {
        {"lone wall", {"...", ".X.", "..."}, {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}}},
        {"wall box", {"XXX", "X.X", "XXX"}, {{16, 13, 15}, {22, 0, 22}, {20, 13, 19}}},
        {"door between walls left and right", {"X-X"}, {{12, 38, 11}}},
        {"door between walls above and below", {"X", "-", "X"}, {{14}, {36}, {18}}},
        {"open door and window in a left-right wall", {"X/+X"}, {{12, 39, 34, 11}}},
        {"secret door in a left-right wall", {"XSX"}, {{12, 42, 11}}},
        {"door alone keeps its up-down form", {".-."}, {{0, 36, 0}}},
        {"door joined on all four sides takes the left-right form",
         {".X.", "X-X", ".X."},
         {{0, 14, 0}, {12, 38, 11}, {0, 18, 0}}},
        {"grille and portcullis join walls but never change", {"X{#X"}, {{12, 26, 28, 11}}},
        {"crossing", {".X.", "XXX", ".X."}, {{0, 14, 0}, {12, 25, 11}, {0, 18, 0}}},
        {"edges of the map count no neighbour", {"X"}, {{10}}},
    };
    for (const auto& c : cases) {
        buildGrid(c.text);
        joinWalls();
        EXPECT_EQ(terrainRows(), c.joined) << c.name;
    }
}

TEST(JoinWalls, MirroredMapJoinsAsTheMirrorImage) {
    // A corner that joins down and right becomes one that joins down and left when mirrored.
    buildGrid({"XX", "X."});
    joinWalls();
    EXPECT_EQ(terrainRows(), (std::vector<std::vector<int32_t>>{{16, 11}, {18, 0}}));
    buildGrid({"XX", ".X"});
    joinWalls();
    // The corner now joins left (1) and below (4), giving 15 where the first grid's corner, right
    // (2) and below (4), gave 16.
    EXPECT_EQ(terrainRows(), (std::vector<std::vector<int32_t>>{{12, 15}, {0, 18}}));
}

TEST(WallMask, CountsOnlyJoiningNeighboursOnTheMap) {
    buildGrid({"+X.", "X*X", ".#."});
    // The centre square is itself a bush, which does not join, yet its mask is full: only the
    // neighbours count, not the square asked about.
    EXPECT_EQ(wallMask(1, 1), 8 + 4 + 2 + 1);
    EXPECT_EQ(wallMask(0, 2), 4 + 2);  // top-left corner: nothing above or to the left
    EXPECT_EQ(wallMask(2, 0), 8 + 1);  // bottom-right corner: nothing below or to the right
    EXPECT_EQ(wallMask(1, 0), 0);      // the bush above does not join
}

// True for squares whose terrain population may replace after the text is copied, where the map
// may rightly differ from the text. The mirroring passed in must be the one the level was loaded
// with.
static bool placedByPopulation(Point p, const MirrorTransform& m) {
    auto at = [&](DesignSquare d) { return m.toMap(d.row, d.column) == p; };
    for (const SquareTerrain& s : initialSquares)
        if (at(s.square)) return true;
    for (const TextPlacement& s : signPlacements)
        if (at(s.square)) return true;
    for (const TextPlacement& s : notePlacements)
        if (at(s.square)) return true;
    for (const SwitchPlacement& s : switchPlacements)
        if (at(s.square)) return true;
    return false;
}

TEST(LoadLevel, CopiesTheTextThroughTheMirroringOfTheFirstDraw) {
    // The first output after seeding is the seed, so the seed chooses the mirroring.
    for (uint32_t seed : {0u, 2u, 8u, 10u}) {
        resetGameGlobals();
        seedRandom(seed);
        loadLevel(0);
        ASSERT_EQ(map.width, 98);
        ASSERT_EQ(map.height, 43);
        const MirrorTransform m = mirrorFromDraw(seed, 98, 43);
        for (int32_t row = 1; row <= 43; ++row)
            for (int32_t column = 1; column <= 98; ++column) {
                const Point p = m.toMap(row, column);
                // The city text is one string, row after row without line breaks, so row 2, column
                // 1 is at index 98.
                const int32_t id = terrainForChar(cityText[(row - 1) * 98 + column - 1]);
                // Walls, doors and windows may have taken a joined form, so their ids need not
                // match the legend. Grilles and portcullises join walls too but keep their ids, so
                // they are still compared.
                if (terrainType(id).joinsWalls && id != Terrain::Grille && id != Terrain::PortcullisClosed)
                    continue;
                if (placedByPopulation(p, m)) continue;
                // ASSERT stops at the first wrong square; a wrong mirroring would otherwise report
                // a large share of the 4214 squares for every seed.
                ASSERT_EQ(cellAt(p).terrain, id) << "seed " << seed << " row " << row << " column " << column;
            }
        for (const Cell& c : map.cells) ASSERT_FALSE(c.visible || c.lit || c.seen || c.soundMark);
    }
}

// A joined wall seen in a mirror joins the other way: left and right (bits 1 and 2) swap when
// mirrored left-right, up and down (bits 8 and 4) when mirrored top-bottom. Doors, windows and
// everything else keep their ids.
static int32_t mirroredId(int32_t id, bool x, bool y) {
    if (id < Terrain::Wall || id > Terrain::Wall + 15) return id;
    int32_t mask = id - Terrain::Wall;
    // Wall 16 has mask 6, right and below. Swapping bits 1 and 2 gives mask 5, left and below,
    // which is wall 15.
    if (x) mask = (mask & ~3) | ((mask & 1) << 1) | ((mask & 2) >> 1);
    // The same wall 16 mirrored top-bottom turns bit 4 into bit 8: mask 10, right and above, wall
    // 20.
    if (y) mask = (mask & ~12) | ((mask & 4) << 1) | ((mask & 8) >> 1);
    return Terrain::Wall + mask;
}

TEST(LoadLevel, MirroredCitiesAreMirrorImagesOfThePlainOne) {
    resetGameGlobals();
    newGame(0);
    ASSERT_FALSE(mirrorFromDraw(0, 98, 43).mirrorX || mirrorFromDraw(0, 98, 43).mirrorY);
    // A copy is needed because each newGame below rebuilds the global map.
    const Map plain = map;
    for (uint32_t seed : {2u, 8u, 10u}) {
        newGame(seed);
        const MirrorTransform m = mirrorFromDraw(seed, 98, 43);
        for (int32_t x = 0; x < 98; ++x)
            for (int32_t y = 0; y < 43; ++y) {
                // Cells are stored column by column, y running fastest, so (1, 0) is at index 43.
                // cellAt reads the global map and cannot be used on the copy.
                const Cell& p = plain.cells[std::size_t(x * 43 + y)];
                const Cell& c = cellAt(m.mirrorX ? 97 - x : x, m.mirrorY ? 42 - y : y);
                ASSERT_EQ(c.terrain, mirroredId(p.terrain, m.mirrorX, m.mirrorY))
                    << "seed " << seed << ", plain square " << x << "," << y << " holds " << p.terrain;
                // The switches' hold on their squares has to follow the mirroring as well as the
                // terrain.
                ASSERT_EQ(c.switchControlled, p.switchControlled) << "seed " << seed << " " << x << "," << y;
            }
    }
}
