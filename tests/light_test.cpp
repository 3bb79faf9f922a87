#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sight/sight.h"
#include "tests/game_reset.h"
#include "tests/mirrored_map.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

constexpr int lampReach = 78, torchReach = 21;  // dx * dx + dy * dy at most

void openGround(int w, int h) { resetGameGlobals(w, h); }

int countLit() {
    int n = 0;
    for (const Cell& c : map.cells) n += c.lit;
    return n;
}

bool inDisc(int x, int y, Point light, int reach) {
    const int dx = x - light.x, dy = y - light.y;
    return dx * dx + dy * dy <= reach;
}

// Lists every square whose lit flag differs from the expectation, so a failure shows where.
template <class Expected>
void expectLitWhere(Expected expected) {
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y)
            EXPECT_EQ(cellAt(x, y).lit, expected(x, y)) << "square (" << x << ", " << y << ")";
}

// A wall running up and down through column x, joined like the level's walls.
void wallColumn(int x) {
    for (int y = 0; y < map.height; ++y) cellAt(x, y).terrain = Terrain::Wall;
}
void wallRow(int y) {
    for (int x = 0; x < map.width; ++x) cellAt(x, y).terrain = Terrain::Wall;
}

}  // namespace

TEST(Light, DiscInOpenGround) {
    const struct {
        int terrain, reach, lit;
    } cases[] = {{Terrain::LampLit, lampReach, 241}, {Terrain::TorchLit, torchReach, 69}};
    for (auto c : cases) {
        SCOPED_TRACE(c.terrain);
        openGround(40, 40);
        cellAt(20, 20).terrain = c.terrain;
        relight();
        EXPECT_EQ(countLit(), c.lit);
        expectLitWhere([&](int x, int y) { return inDisc(x, y, {20, 20}, c.reach); });
    }
}

TEST(Light, DiscBoundary) {
    const struct {
        int terrain, dx, dy;
        bool lit;
    } cases[] = {
        {Terrain::LampLit, 8, 3, true},    {Terrain::LampLit, 8, 4, false},
        {Terrain::LampLit, -3, -8, true},  {Terrain::LampLit, 0, 8, true},
        {Terrain::LampLit, 0, 9, false},   {Terrain::TorchLit, 4, 2, true},
        {Terrain::TorchLit, 3, 4, false},  {Terrain::TorchLit, -2, -4, true},
        {Terrain::TorchLit, 0, -5, false}, {Terrain::TorchLit, -4, 0, true},
    };
    for (auto c : cases) {
        openGround(40, 40);
        cellAt(20, 20).terrain = c.terrain;
        relight();
        EXPECT_EQ(cellAt(20 + c.dx, 20 + c.dy).lit, c.lit)
            << "terrain " << c.terrain << " offset (" << c.dx << ", " << c.dy << ")";
    }
}

TEST(Light, UnlitLightsGiveNoLight) {
    for (int t : {Terrain::LampUnlit, Terrain::TorchUnlit}) {
        openGround(20, 20);
        cellAt(10, 10).terrain = t;
        relight();
        EXPECT_EQ(countLit(), 0) << "terrain " << t;
    }
}

TEST(Light, PuttingOutTheOnlyLampDarkensItsArea) {
    openGround(30, 30);
    cellAt(15, 15).terrain = Terrain::LampLit;
    relight();
    ASSERT_EQ(countLit(), 241);
    cellAt(15, 15).terrain = Terrain::LampUnlit;
    relight();
    EXPECT_EQ(countLit(), 0);
}

// A wall up and down at x = 13 with one square of the given terrain level with a lamp at (10, 10):
// the square itself is lit either way, the ones behind it only when it lets light through.
TEST(Light, WhatStopsLightInAWall) {
    const struct {
        int terrain;
        bool behindLit;
    } cases[] = {
        {Terrain::Wall, false},        {Terrain::DoorClosed, false}, {Terrain::SecretDoorClosed, false},
        {Terrain::Bush, false},        {Terrain::DoorOpen, true},    {Terrain::SecretDoorOpen, true},
        {Terrain::WindowClosed, true}, {Terrain::WindowOpen, true},  {Terrain::PortcullisClosed, true},
        {Terrain::Grille, true},       {Terrain::Water, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.terrain);
        openGround(30, 21);
        wallColumn(13);
        cellAt(13, 10).terrain = c.terrain;
        joinWalls();
        cellAt(10, 10).terrain = Terrain::LampLit;
        relight();
        EXPECT_TRUE(cellAt(13, 10).lit);
        EXPECT_EQ(cellAt(14, 10).lit, c.behindLit);
        EXPECT_EQ(cellAt(16, 10).lit, c.behindLit);
        EXPECT_FALSE(cellAt(14, 14).lit);  // the wall itself shades this one whatever the gap holds
        // On the lamp's side the disc is whole, the wall squares in it included.
        for (int x = 0; x <= 13; ++x)
            for (int y = 0; y < map.height; ++y)
                if (inDisc(x, y, {10, 10}, lampReach)) {
                    EXPECT_TRUE(cellAt(x, y).lit) << x << ", " << y;
                }
    }
}

TEST(Light, WallFacingLampShadesTheSquaresBehind) {
    openGround(30, 30);
    cellAt(10, 10).terrain = Terrain::LampLit;
    cellAt(14, 10).terrain = Terrain::Wall;
    joinWalls();
    relight();
    EXPECT_TRUE(cellAt(14, 10).lit);
    for (int x = 15; x <= 18; ++x) EXPECT_FALSE(cellAt(x, 10).lit) << x;
    // Beside the shadow the disc goes on.
    EXPECT_TRUE(cellAt(15, 12).lit);
    EXPECT_TRUE(cellAt(18, 12).lit);
}

// A lamp three rows below a wall row with one open square straight above it: above the wall only a
// cone through the opening is lit. The rays through the opening run within |x| < y / 7 (in half
// squares from the lamp's centre), so a square is lit when its corner nearest the axis is inside.
TEST(Light, OpeningInAWallRowLetsThroughACone) {
    openGround(41, 30);
    const Point lamp{20, 10};
    wallRow(13);
    cellAt(20, 13).terrain = Terrain::Ground;
    joinWalls();
    cellAt(lamp.x, lamp.y).terrain = Terrain::LampLit;
    relight();
    expectLitWhere([&](int x, int y) {
        if (!inDisc(x, y, lamp, lampReach)) return false;
        if (y <= 13) return true;
        const int dx = std::abs(x - lamp.x), dy = y - lamp.y;
        return 7 * (2 * dx - 1) < 2 * dy + 1;
    });
    EXPECT_TRUE(cellAt(20, 18).lit);
    EXPECT_FALSE(cellAt(22, 15).lit);
}

TEST(Light, OverlappingDiscsAddUp) {
    openGround(50, 30);
    const Point a{15, 15}, b{25, 15};
    cellAt(a.x, a.y).terrain = Terrain::LampLit;
    cellAt(b.x, b.y).terrain = Terrain::TorchLit;
    relight();
    expectLitWhere([&](int x, int y) { return inDisc(x, y, a, lampReach) || inDisc(x, y, b, torchReach); });
    cellAt(b.x, b.y).terrain = Terrain::TorchUnlit;
    relight();
    EXPECT_EQ(countLit(), 241);
    expectLitWhere([&](int x, int y) { return inDisc(x, y, a, lampReach); });
}

TEST(Light, LightAtTheMapEdge) {
    const Point lights[] = {{0, 0}, {29, 5}, {7, 0}, {0, 19}, {29, 19}};
    for (Point p : lights) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        openGround(30, 20);
        cellAt(p.x, p.y).terrain = Terrain::LampLit;
        relight();
        expectLitWhere([&](int x, int y) { return inDisc(x, y, p, lampReach); });
    }
}

// Light passes windows and portcullises but not a closed door; opening the door lights the room.
TEST(Light, RoomBehindADoorLightsWhenItOpens) {
    openGround(30, 20);
    wallColumn(12);
    cellAt(12, 8).terrain = Terrain::DoorClosed;
    joinWalls();
    ASSERT_EQ(cellAt(12, 8).terrain, Terrain::DoorClosed);  // stays in its up-down form
    cellAt(9, 8).terrain = Terrain::LampLit;
    relight();
    EXPECT_FALSE(cellAt(13, 8).lit);
    EXPECT_FALSE(cellAt(15, 9).lit);
    cellAt(12, 8).terrain = Terrain::DoorOpen;
    relight();
    EXPECT_TRUE(cellAt(13, 8).lit);
    EXPECT_TRUE(cellAt(15, 9).lit);
}

// The city is mirrored at random, so its light must mirror with it. A cluttered map with a lamp and
// a torch off its centre lines, lit as drawn and lit mirrored left-right, top-bottom and both.
TEST(Light, MirroredMapLightsMirrored) {
    constexpr int w = 31, h = 25;
    std::vector<int> terrain(w * h, Terrain::Ground);
    uint32_t r = 12345;
    for (int& t : terrain) {
        r = r * 1103515245u + 12345u;
        const int pick = int(r >> 16) % 10;
        t = pick == 0 ? Terrain::Wall : pick == 1 ? Terrain::Bush : pick == 2 ? Terrain::WindowClosed : t;
    }
    terrain[9 * h + 11] = Terrain::LampLit;
    terrain[20 * h + 6] = Terrain::TorchLit;
    std::vector<bool> plain;
    for (int mirror = 0; mirror < 4; ++mirror) {
        SCOPED_TRACE(mirror);
        const bool mx = mirror & 1, my = mirror & 2;
        layMirrored(terrain, w, h, mx, my);
        relight();
        if (mirror == 0) {
            for (const Cell& c : map.cells) plain.push_back(c.lit);
            continue;
        }
        expectLitWhere(
            [&](int x, int y) { return bool(plain[mirrored(x, w, mx) * h + mirrored(y, h, my)]); });
    }
}

namespace {

// Light as the rule states it, with nothing kept between calls: every square cleared, then every
// lit lamp and torch cast through the four sides of its own square.
void referenceCast(std::vector<bool>& lit, Point light, Point c, Point a, Point b, int range) {
    if (!inBounds(c)) return;
    const Point d{2 * (c.x - light.x), 2 * (c.y - light.y)};
    if (d.x * d.x + d.y * d.y > range) return;
    lit[std::size_t(c.x * map.height + c.y)] = true;
    if (terrainType(cellAt(c).terrain).blocksLight) return;
    const Point corners[4][2] = {
        {{-1, -1}, {-1, 1}}, {{-1, 1}, {1, 1}}, {{1, 1}, {1, -1}}, {{1, -1}, {-1, -1}}};
    const Point steps[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        const Point p0 = d + corners[i][0], p1 = d + corners[i][1];
        const Point l = ccw(a, p0) ? a : p0;
        const Point r = ccw(b, p1) ? p1 : b;
        if (ccw(r, l)) referenceCast(lit, light, c + steps[i], l, r, range);
    }
}

std::vector<bool> referenceLight() {
    std::vector<bool> lit(map.cells.size(), false);
    const Point corners[4][2] = {
        {{-1, -1}, {-1, 1}}, {{-1, 1}, {1, 1}}, {{1, 1}, {1, -1}}, {{1, -1}, {-1, -1}}};
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y) {
            const int t = cellAt(x, y).terrain;
            const int range = t == Terrain::LampLit    ? lampLightRange
                              : t == Terrain::TorchLit ? torchLightRange
                                                       : -1;
            if (range < 0) continue;
            for (const auto& side : corners) referenceCast(lit, {x, y}, {x, y}, side[0], side[1], range);
        }
    return lit;
}

// A cluttered map: walls, bushes, doors, windows, and lamps and torches both lit and unlit.
void clutteredMap(int w, int h, uint32_t seed) {
    resetGameGlobals(w, h);
    uint32_t r = seed;
    for (Cell& c : map.cells) {
        r = r * 1103515245u + 12345u;
        const int pick = int(r >> 16) % 40;
        const int kinds[] = {Terrain::Wall,     Terrain::Wall,         Terrain::Bush,    Terrain::DoorClosed,
                             Terrain::DoorOpen, Terrain::WindowClosed, Terrain::LampLit, Terrain::LampUnlit,
                             Terrain::TorchLit, Terrain::TorchUnlit};
        if (pick < 10) c.terrain = kinds[pick];
    }
}

}  // namespace

// A relight after changes must light exactly what lighting the whole map afresh does, whatever
// changed since the last one: lights put out and lit, doors shut and opened, walls put up and
// taken down, several squares far apart at once (as a lever does), nothing at all, a whole new
// map of the same size, and squares whose lit flag someone else cleared.
TEST(Light, RelightAfterChangesMatchesLightingAfresh) {
    enum Change { ToggleOne, ToggleFarApart, WallUpOrDown, Nothing, NewMap, LitCleared };
    const Change changes[] = {ToggleOne, ToggleFarApart, WallUpOrDown, Nothing, NewMap, LitCleared};
    constexpr int w = 48, h = 30;
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        clutteredMap(w, h, seed);
        relight();
        uint32_t r = seed * 7919u;
        auto below = [&](int n) {
            r = r * 1103515245u + 12345u;
            return int((r >> 16) % uint32_t(n));
        };
        auto toggle = [&](Point p) {
            int& t = cellAt(p).terrain;
            if (hasPartner(t)) t = partner(t);
        };
        for (int step = 0; step < 150; ++step) {
            const Change change = changes[std::size_t(below(int(std::size(changes))))];
            SCOPED_TRACE(testing::Message() << "step " << step << ", change " << change);
            switch (change) {
                case ToggleOne:
                    for (int tries = 0; tries < 50; ++tries) {
                        const Point p{below(w), below(h)};
                        if (!hasPartner(cellAt(p).terrain)) continue;
                        toggle(p);
                        break;
                    }
                    break;
                case ToggleFarApart:
                    for (int n = 0; n < 4; ++n) toggle({below(w), below(h)});
                    break;
                case WallUpOrDown: {
                    int& t = cellAt(below(w), below(h)).terrain;
                    t = t == Terrain::Ground ? int(Terrain::Wall) : int(Terrain::Ground);
                    break;
                }
                case Nothing:
                    break;
                case NewMap:
                    clutteredMap(w, h, seed + uint32_t(step));
                    break;
                case LitCleared:
                    for (Cell& c : map.cells) c.lit = false;
                    break;
            }
            relight();
            const std::vector<bool> expected = referenceLight();
            int wrong = 0;
            for (std::size_t i = 0; i < map.cells.size(); ++i) wrong += map.cells[i].lit != expected[i];
            ASSERT_EQ(wrong, 0);
        }
    }
}
