#include "sight/sight.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/game_reset.h"
#include "tests/mirrored_map.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

bool inRange(int x, int y, Point viewer) {
    const int dx = x - viewer.x, dy = y - viewer.y;
    return dx * dx + dy * dy <= sightRange;
}

int countVisible() {
    int n = 0;
    for (const Cell& c : map.cells) n += c.visible;
    return n;
}

template <class Expected>
void expectVisibleWhere(Expected expected) {
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y)
            EXPECT_EQ(cellAt(x, y).visible, expected(x, y)) << "square (" << x << ", " << y << ")";
}

// Walls go in as the level writes them and are joined as the level joins them.
void wallRun(Point from, Point step, int length) {
    for (int i = 0; i < length; ++i) cellAt(from.x + i * step.x, from.y + i * step.y).terrain = Terrain::Wall;
}

int ringOf(int edge) { return edge / 4; }

}  // namespace

// --- The portal sets' own invariants -------------------------------------------------------------

TEST(PortalSets, SetsTileTheEdgeTableInOrder) {
    int next = 0;
    for (int s = 0; s < portalSetCount; ++s) {
        EXPECT_EQ(portalSets[s].firstEdge, next) << "set " << s;
        EXPECT_GT(portalSets[s].edgeCount, 0) << "set " << s;
        EXPECT_EQ(portalSets[s].edgeCount % 4, 0) << "set " << s;
        next += portalSets[s].edgeCount;
    }
    EXPECT_EQ(next, portalEdgeCount);
    EXPECT_EQ(portalSets[0].edgeCount, 4);    // the open square is one ring
    EXPECT_EQ(portalSets[12].edgeCount, 32);  // the crossing has eight
}

TEST(PortalSets, RingsAreClosedCyclesOfFour) {
    for (int s = 0; s < portalSetCount; ++s) {
        const PortalSet& set = portalSets[s];
        for (int i = set.firstEdge; i < set.firstEdge + set.edgeCount; ++i) {
            std::set<int> visited;
            int e = i;
            for (int step = 0; step < 4; ++step) {
                visited.insert(e);
                e = portalEdges[e].next;
                ASSERT_GE(e, set.firstEdge) << "set " << s << " edge " << i;
                ASSERT_LT(e, set.firstEdge + set.edgeCount) << "set " << s << " edge " << i;
            }
            EXPECT_EQ(e, i) << "set " << s << " edge " << i;
            EXPECT_EQ(visited.size(), 4u) << "set " << s << " edge " << i;
        }
    }
}

TEST(PortalSets, VerticesLieInTheSquareAndRingsTurnCounterClockwise) {
    for (int s = 0; s < portalSetCount; ++s) {
        const PortalSet& set = portalSets[s];
        for (int r = set.firstEdge; r < set.firstEdge + set.edgeCount; r += 4) {
            int twiceArea = 0;
            for (int i = r; i < r + 4; ++i) {
                const PortalEdge& e = portalEdges[i];
                const PortalEdge& n = portalEdges[e.next];
                EXPECT_TRUE(-4 <= e.x && e.x <= 4 && -8 <= e.y && e.y <= 8) << "set " << s << " edge " << i;
                twiceArea += e.x * n.y - n.x * e.y;
            }
            // A ring along one side of the square encloses nothing; every other one is counter-clockwise.
            EXPECT_GE(twiceArea, 0) << "set " << s << " ring at edge " << r;
        }
    }
}

// Every turn of a ring is to the left or none: a ray crosses a convex ring's boundary at most
// twice, so a wedge leaves a walled square in at most one piece more than the set has corners,
// which is the room the sweep makes for it.
TEST(PortalSets, RingsAreConvex) {
    for (int s = 0; s < portalSetCount; ++s) {
        const PortalSet& set = portalSets[s];
        for (int i = set.firstEdge; i < set.firstEdge + set.edgeCount; ++i) {
            const PortalEdge& a = portalEdges[i];
            const PortalEdge& b = portalEdges[a.next];
            const PortalEdge& c = portalEdges[b.next];
            const int turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
            EXPECT_GE(turn, 0) << "set " << s << " at edge " << i;
        }
    }
}

// The open rings of a set fill the square but for its solid part: a 5 by 5 pillar, or the 4 by 4
// centre with an arm of 4 by 6 up or down and 2 by 4 left or right.
TEST(PortalSets, OpenRingsFillAllButTheSolidPart) {
    const struct {
        bool pillar, up, down, left, right;
    } solids[portalSetCount] = {
        {false, false, false, false, false}, {true, false, false, false, false},
        {false, false, false, true, true},   {false, true, true, false, false},
        {false, true, false, false, true},   {false, true, false, true, false},
        {false, false, true, false, true},   {false, false, true, true, false},
        {false, true, true, false, true},    {false, true, true, true, false},
        {false, true, false, true, true},    {false, false, true, true, true},
        {false, true, true, true, true},
    };
    for (int s = 0; s < portalSetCount; ++s) {
        const auto& k = solids[s];
        const bool arms = k.up || k.down || k.left || k.right;
        const int solid = k.pillar ? 25 : !arms ? 0 : 16 + 24 * (k.up + k.down) + 8 * (k.left + k.right);
        int twiceArea = 0;
        for (int i = portalSets[s].firstEdge; i < portalSets[s].firstEdge + portalSets[s].edgeCount; ++i) {
            const PortalEdge& e = portalEdges[i];
            const PortalEdge& n = portalEdges[e.next];
            twiceArea += e.x * n.y - n.x * e.y;
        }
        EXPECT_EQ(twiceArea, 2 * (8 * 16 - solid)) << "set " << s;
    }
}

TEST(PortalSets, InnerLinksAreMutualTwins) {
    for (int s = 0; s < portalSetCount; ++s) {
        const PortalSet& set = portalSets[s];
        for (int i = set.firstEdge; i < set.firstEdge + set.edgeCount; ++i) {
            const PortalEdge& e = portalEdges[i];
            if (e.link < 0) continue;
            SCOPED_TRACE(testing::Message() << "set " << s << " edge " << i);
            ASSERT_GE(e.link, set.firstEdge);
            ASSERT_LT(e.link, set.firstEdge + set.edgeCount);
            EXPECT_NE(ringOf(e.link), ringOf(i));
            const PortalEdge& t = portalEdges[e.link];
            EXPECT_EQ(t.link, i);
            // The twin runs the same edge the other way: from this edge's end back to its start.
            EXPECT_EQ(t.x, portalEdges[e.next].x);
            EXPECT_EQ(t.y, portalEdges[e.next].y);
            EXPECT_EQ(portalEdges[t.next].x, e.x);
            EXPECT_EQ(portalEdges[t.next].y, e.y);
        }
    }
}

TEST(PortalSets, NeighbourMarkersSitOnWholeSidesOncePerSet) {
    const struct {
        int16_t link;
        Point from, to;
    } sides[] = {
        {LinkUp, {4, 8}, {-4, 8}},
        {LinkDown, {-4, -8}, {4, -8}},
        {LinkRight, {4, -8}, {4, 8}},
        {LinkLeft, {-4, 8}, {-4, -8}},
    };
    for (int s = 0; s < portalSetCount; ++s) {
        const PortalSet& set = portalSets[s];
        for (auto side : sides) {
            int found = 0;
            for (int i = set.firstEdge; i < set.firstEdge + set.edgeCount; ++i) {
                const PortalEdge& e = portalEdges[i];
                if (e.link != side.link) continue;
                ++found;
                const PortalEdge& n = portalEdges[e.next];
                EXPECT_EQ((Point{e.x, e.y}), side.from) << "set " << s << " edge " << i;
                EXPECT_EQ((Point{n.x, n.y}), side.to) << "set " << s << " edge " << i;
            }
            EXPECT_EQ(found, 1) << "set " << s << " link " << side.link;
        }
    }
}

TEST(PortalSets, EntrySlotsNameTheirSides) {
    const int16_t slotLink[4] = {LinkUp, LinkDown, LinkRight, LinkLeft};
    for (int s = 0; s < portalSetCount; ++s)
        for (int slot = 0; slot < 4; ++slot) {
            const int e = portalSets[s].entry[slot];
            ASSERT_GE(e, portalSets[s].firstEdge);
            ASSERT_LT(e, portalSets[s].firstEdge + portalSets[s].edgeCount);
            EXPECT_EQ(portalEdges[e].link, slotLink[slot]) << "set " << s << " slot " << slot;
        }
}

TEST(PortalSets, EveryTerrainNamesASet) {
    for (int t = 0; t < terrainCount; ++t)
        EXPECT_LT(terrainType(t).portalSet, portalSetCount) << "terrain " << t;
}

TEST(Ccw, StrictlyCounterClockwise) {
    EXPECT_TRUE(ccw({1, 0}, {0, 1}));
    EXPECT_FALSE(ccw({0, 1}, {1, 0}));
    EXPECT_FALSE(ccw({2, 1}, {4, 2}));  // the same ray
    EXPECT_FALSE(ccw({2, 1}, {-4, -2}));
}

// --- Sight through the map ----------------------------------------------------------------------

TEST(Sight, OpenGroundSeesTheWholeRange) {
    resetGameGlobals(60, 60);
    const Point v{30, 30};
    updateSight(v.x, v.y);
    EXPECT_EQ(countVisible(), 1257);
    expectVisibleWhere([&](int x, int y) { return inRange(x, y, v); });
    EXPECT_TRUE(cellAt(30, 50).visible);
    EXPECT_FALSE(cellAt(30, 51).visible);
}

TEST(Sight, MapEdgeStopsTheWalk) {
    const Point viewers[] = {{0, 0}, {0, 12}, {39, 24}, {17, 0}, {39, 0}};
    for (Point v : viewers) {
        SCOPED_TRACE(testing::Message() << v.x << ", " << v.y);
        resetGameGlobals(40, 25);
        updateSight(v.x, v.y);
        expectVisibleWhere([&](int x, int y) { return inRange(x, y, v); });
    }
}

TEST(Sight, PillarToTheRightCastsAShadow) {
    resetGameGlobals(40, 40);
    const Point v{10, 20};
    cellAt(11, 20).terrain = Terrain::Wall;
    joinWalls();
    ASSERT_EQ(terrainType(cellAt(11, 20).terrain).portalSet, 1);
    updateSight(v.x, v.y);
    EXPECT_TRUE(cellAt(11, 20).visible);
    EXPECT_TRUE(cellAt(12, 20).visible);  // past the pillar's upper and lower margins
    for (int x = 13; x <= 30; ++x) EXPECT_FALSE(cellAt(x, 20).visible) << x;
    // Behind it the shadow is the cone from the eye past the block's near corners (5, 2) and
    // (5, -3): a square is hidden when all four of its corners lie within that cone.
    const auto outsideShadow = [](int dx, int dy) {
        for (int cx : {-4, 4})
            for (int cy : {-8, 8}) {
                const Point corner{8 * dx + cx, 16 * dy + cy};
                if (ccw({5, 2}, corner) || ccw(corner, {5, -3})) return true;
            }
        return false;
    };
    expectVisibleWhere(
        [&](int x, int y) { return inRange(x, y, v) && (x <= 11 || outsideShadow(x - v.x, y - v.y)); });
}

TEST(Sight, PillarAboveHidesTheColumnFromTwoSquaresOn) {
    resetGameGlobals(12, 30);
    cellAt(5, 4).terrain = Terrain::Wall;
    joinWalls();
    updateSight(5, 3);
    EXPECT_TRUE(cellAt(5, 4).visible);
    EXPECT_TRUE(cellAt(5, 5).visible);
    for (int y = 6; y <= 23; ++y) EXPECT_FALSE(cellAt(5, y).visible) << y;
    EXPECT_TRUE(cellAt(4, 5).visible);
    EXPECT_TRUE(cellAt(6, 5).visible);
}

// A wall row three rows above the viewer with one gap straight above him.
TEST(Sight, GapInAWallRowShowsACone) {
    resetGameGlobals(41, 40);
    const Point v{20, 10};
    wallRun({0, 13}, {1, 0}, 41);
    cellAt(20, 13).terrain = Terrain::Ground;
    joinWalls();
    updateSight(v.x, v.y);
    for (int x = 0; x < map.width; ++x)
        if (inRange(x, 13, v)) {
            EXPECT_TRUE(cellAt(x, 13).visible) << x;
        }
    // Just behind the wall: the square over the gap, and the near corners of its two neighbours,
    // seen through the gap past the thin wall bands.
    for (int x = 16; x <= 24; ++x) EXPECT_EQ(cellAt(x, 14).visible, 19 <= x && x <= 21) << x;
    // Then a cone: symmetric, never narrowing, wider farther on (rows the range does not cut).
    int previous = 3, widest = 0;
    for (int y = 14; y <= 26; ++y) {
        int width = 0;
        for (int x = 0; x < map.width; ++x) {
            EXPECT_EQ(cellAt(x, y).visible, cellAt(40 - x, y).visible) << x << ", " << y;
            width += cellAt(x, y).visible;
        }
        EXPECT_GE(width, previous) << y;
        previous = width;
        widest = std::max(widest, width);
    }
    EXPECT_GT(widest, 3);
    EXPECT_FALSE(cellAt(25, 16).visible);
    // Below the wall the view is whole.
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < 13; ++y)
            if (inRange(x, y, v)) {
                EXPECT_TRUE(cellAt(x, y).visible) << x << ", " << y;
            }
}

TEST(Sight, AlongALongHorizontalWallRun) {
    resetGameGlobals(50, 41);
    const Point v{10, 20};
    wallRun({13, 20}, {1, 0}, 30);
    joinWalls();
    updateSight(v.x, v.y);
    for (int x = 13; x <= 20; ++x) EXPECT_TRUE(cellAt(x, 20).visible) << x;
    for (int x = 21; x <= 30; ++x) EXPECT_FALSE(cellAt(x, 20).visible) << x;
    for (int y : {19, 21})
        for (int x = 0; x < map.width; ++x)
            EXPECT_EQ(cellAt(x, y).visible, inRange(x, y, v)) << x << ", " << y;
}

TEST(Sight, AlongALongVerticalWallRun) {
    resetGameGlobals(41, 50);
    const Point v{20, 10};
    wallRun({20, 13}, {0, 1}, 30);
    joinWalls();
    updateSight(v.x, v.y);
    for (int y = 13; y <= 15; ++y) EXPECT_TRUE(cellAt(20, y).visible) << y;
    for (int y = 16; y <= 30; ++y) EXPECT_FALSE(cellAt(20, y).visible) << y;
}

// A door in a wall row three rows above the viewer, or in a wall column three columns to his right.
TEST(Sight, DoorInAWallRun) {
    const struct {
        bool upDownWall;
        int doorBeforeJoining, doorAfterJoining;
        bool seesBeyond;
    } cases[] = {
        {false, Terrain::DoorClosed, 38, false},       {false, Terrain::DoorOpen, 39, true},
        {false, Terrain::SecretDoorClosed, 42, false}, {false, Terrain::SecretDoorOpen, 43, true},
        {true, Terrain::DoorClosed, 36, false},        {true, Terrain::DoorOpen, 37, true},
        {true, Terrain::SecretDoorClosed, 40, false},  {true, Terrain::SecretDoorOpen, 41, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.doorBeforeJoining << (c.upDownWall ? " up-down" : " left-right"));
        resetGameGlobals(41, 41);
        const Point door = c.upDownWall ? Point{23, 20} : Point{20, 23};
        const Point along = c.upDownWall ? Point{0, 1} : Point{1, 0};
        const Point onward = c.upDownWall ? Point{1, 0} : Point{0, 1};
        wallRun({door.x * onward.x, door.y * onward.y}, along, 41);
        cellAt(door).terrain = c.doorBeforeJoining;
        joinWalls();
        ASSERT_EQ(cellAt(door).terrain, c.doorAfterJoining);
        updateSight(20, 20);
        EXPECT_TRUE(cellAt(door).visible);
        int beyond = 0;
        for (int x = 0; x < map.width; ++x)
            for (int y = 0; y < map.height; ++y)
                beyond += cellAt(x, y).visible && (x - door.x) * onward.x + (y - door.y) * onward.y > 0;
        EXPECT_EQ(beyond > 0, c.seesBeyond);
        EXPECT_EQ(cellAt(door.x + 3 * onward.x, door.y + 3 * onward.y).visible, c.seesBeyond);
    }
}

TEST(Sight, SeeThroughTerrainsHideNothing) {
    const int terrains[] = {Terrain::Bush,         Terrain::Water,
                            Terrain::Grille,       Terrain::PortcullisClosed,
                            Terrain::WindowClosed, 34,
                            Terrain::LampLit,      Terrain::Table};
    for (int t : terrains) {
        resetGameGlobals(41, 41);
        for (int x = 0; x < map.width; ++x) cellAt(x, 23).terrain = t;
        updateSight(20, 20);
        EXPECT_EQ(countVisible(), 1257) << "terrain " << t;
    }
}

TEST(Sight, VisibleIsRebuiltAndSeenIsKept) {
    resetGameGlobals(80, 21);
    updateSight(10, 10);
    ASSERT_TRUE(cellAt(12, 10).visible);
    ASSERT_FALSE(cellAt(45, 10).visible);
    updateSight(60, 10);
    EXPECT_FALSE(cellAt(12, 10).visible);
    EXPECT_TRUE(cellAt(12, 10).seen);
    EXPECT_FALSE(cellAt(10, 10).visible);
    EXPECT_TRUE(cellAt(10, 10).seen);
    EXPECT_TRUE(cellAt(45, 10).visible);
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y) {
            const bool first = inRange(x, y, {10, 10});
            const bool second = inRange(x, y, {60, 10});
            EXPECT_EQ(cellAt(x, y).visible, second) << x << ", " << y;
            EXPECT_EQ(cellAt(x, y).seen, first || second) << x << ", " << y;
        }
}

// The city is mirrored at random, so sight must mirror with it. Walls come in runs of two or more
// (a lone pillar is not shaped symmetrically), a viewer off the centre lines, the map seen as drawn
// and mirrored left-right, top-bottom and both.
TEST(Sight, MirroredMapSeesMirrored) {
    constexpr int w = 31, h = 25;
    std::vector<int> terrain(w * h, Terrain::Ground);
    uint32_t r = 777;
    for (int x = 0; x + 1 < w; ++x)
        for (int y = 0; y < h; ++y) {
            r = r * 1103515245u + 12345u;
            if (int(r >> 16) % 9 == 0) terrain[x * h + y] = terrain[(x + 1) * h + y] = Terrain::Wall;
            if (int(r >> 16) % 9 == 1) terrain[x * h + y] = Terrain::DoorClosed;
        }
    const Point v{12, 9};
    terrain[v.x * h + v.y] = Terrain::Ground;
    std::vector<bool> plain;
    for (int mirror = 0; mirror < 4; ++mirror) {
        SCOPED_TRACE(mirror);
        const bool mx = mirror & 1, my = mirror & 2;
        layMirrored(terrain, w, h, mx, my);
        updateSight(mirrored(v.x, w, mx), mirrored(v.y, h, my));
        if (mirror == 0) {
            for (const Cell& c : map.cells) plain.push_back(c.visible);
            continue;
        }
        expectVisibleWhere(
            [&](int x, int y) { return bool(plain[mirrored(x, w, mx) * h + mirrored(y, h, my)]); });
    }
}
