// Who can get where: the walkers along their routes, the player to every pile of gold, and which
// lamps stand outside the buildings.
#include <deque>
#include <span>

#include "sight/paths.h"
#include "tools/citycheck/citycheck_local.h"
#include "world/level.h"
#include "world/map.h"
#include "world/placements.h"
#include "world/terrain.h"

static const MirrorTransform unmirrored = {cityWidth, cityHeight, false, false};

static Point toMap(DesignSquare s) { return unmirrored.toMap(s.row, s.column); }

// The four straight steps must stay first, because straightSteps takes just that part of the
// array.
constexpr Point steps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// Without diagonals a flood cannot slip between two walls that touch only at their corners.
const std::span<const Point> straightSteps(steps, 4);

// Every square reachable from start by steps that canStep allows.
template <typename CanStep>
static std::vector<bool> flood(Point start, std::span<const Point> directions, CanStep canStep) {
    // A breadth-first search over the global map. The start is marked without asking canStep, so a
    // caller that cares whether the start itself is passable has to test it. Squares are marked
    // when queued, not when taken out, so none is queued twice.
    std::vector<bool> reached(map.cells.size(), false);
    std::deque<Point> open = {start};
    reached[cellIndex(start)] = true;
    while (!open.empty()) {
        const Point from = open.front();
        open.pop_front();
        for (Point d : directions) {
            const Point to = from + d;
            // The bounds test has to come first, since the index and the terrain lookup make sense
            // only for squares on the map.
            if (!inBounds(to) || reached[cellIndex(to)] || !canStep(from, to)) continue;
            reached[cellIndex(to)] = true;
            open.push_back(to);
        }
    }
    return reached;
}

static bool isReached(const std::vector<bool>& reached, Point p) { return reached[cellIndex(p)]; }

// Asks for path cost rather than blocksMovement: a closed door costs 0 and counts as passable,
// while a closed window does not.
static bool pathPassable(Point p) { return terrainType(cellAt(p).terrain).pathCost != impassable; }

// The walkers' rule, the path finder's own: no impassable square, and no cutting a corner past one.
static bool walkerCanStep(Point from, Point to) { return pathPassable(to) && !cutsCorner(from, to); }

// The player opens what is closed (unless a lever works it), picks locks and swims; a diagonal
// step needs only its target free.
static bool playerCanEnter(Point p) {
    const Cell& cell = cellAt(p);
    const int32_t t = cell.terrain;
    // Open squares pass at once. Of those that block, only closed openings can still be entered,
    // so a wall, a sign or a lever ends the search here.
    if (!terrainType(t).blocksMovement) return true;
    if (!isClosedOpening(t)) return false;
    // A closed window can be opened even if marked as switch-controlled; doors and portcullises
    // only when they are not.
    return isWindow(t) || !cell.switchControlled;
}

// The route needs at least one waypoint, as the first is the start of the flood. That one search
// answers for all the later waypoints.
static void checkRoute(const std::string& who, std::span<const DesignSquare> route, Problems& problems) {
    const Point start = toMap(route[0]);
    const std::vector<bool> reached = flood(start, steps, walkerCanStep);
    // The first waypoint is included: it always counts as reached, so only the passability test
    // can fail for it. That test comes first, so a waypoint on a wall is reported as impassable
    // and not also as unreachable.
    for (std::size_t i = 0; i < route.size(); ++i) {
        const DesignSquare w = route[i];
        const int32_t t = cellAt(toMap(w)).terrain;
        if (!pathPassable(toMap(w)))
            problems.at(w.row, w.column,
                        who + "'s waypoint " + std::to_string(i + 1) + " is on impassable " + terrainName(t));
        else if (!isReached(reached, toMap(w)))
            problems.at(w.row, w.column,
                        who + "'s waypoint " + std::to_string(i + 1) + " cannot be reached from its first, " +
                            squareName(route[0].row, route[0].column));
    }
}

static void checkRoutes(Problems& problems) {
    for (std::size_t i = 0; i < std::size(guardPlacements); ++i)
        checkRoute("guard " + std::to_string(i + 1), guardPlacements[i].route, problems);
    checkRoute("the Captain", captainPlacement.route, problems);
    checkRoute("the Phantom", phantomPlacement.route, problems);
}

static void checkLoot(Problems& problems) {
    // Uses the player's looser rule, so gold behind a closed door counts as reachable although
    // walkers and player move differently. The starting square is taken as given.
    const std::vector<bool> reached =
        flood(toMap(playerStart), steps, [](Point, Point to) { return playerCanEnter(to); });
    for (std::size_t i = 0; i < std::size(lootPlacements); ++i) {
        const DesignSquare s = lootPlacements[i].square;
        if (!isReached(reached, toMap(s)))
            problems.at(s.row, s.column,
                        "loot pile " + std::to_string(i + 1) +
                            " cannot be reached from the player's start, " +
                            squareName(playerStart.row, playerStart.column));
    }
}

// A square is outdoors when it connects to the edge of the map, in straight steps, without
// crossing anything that is part of a wall (walls, grilles, windows, doors, portcullises).
static std::vector<bool> outdoors() {
    std::vector<bool> out(map.cells.size(), false);
    // joinsWalls is the same for the open and closed forms of a door or window, so an open door
    // does not turn the room behind it into outdoors.
    auto open = [](Point p) { return !terrainType(cellAt(p).terrain).joinsWalls; };
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            const Point p = {x, y};
            const bool edge = x == 0 || y == 0 || x == map.width - 1 || y == map.height - 1;
            // An edge square already covered by an earlier flood is skipped, so each separate
            // outdoor region is flooded once.
            if (!edge || !open(p) || isReached(out, p)) continue;
            const std::vector<bool> region =
                flood(p, straightSteps, [&](Point, Point to) { return open(to); });
            // Each flood returns only its own region, so the results are merged.
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = out[i] || region[i];
        }
    return out;
}

// Works in both directions: an unlisted lamp outside and a listed lamp inside are each reported,
// so moving a wall or a lamp can show up as either.
static void checkOutdoorLamps(const CityText& text, Problems& problems) {
    const std::vector<bool> out = outdoors();
    auto listed = [](int32_t row, int32_t column) {
        for (DesignSquare s : outdoorLamps)
            if (s.row == row && s.column == column) return true;
        return false;
    };
    for (int32_t row = 1; row <= cityHeight; ++row)
        for (int32_t column = 1; column <= cityWidth; ++column) {
            if (text.at(row, column) != '!') continue;
            const bool outside = isReached(out, unmirrored.toMap(row, column));
            if (outside && !listed(row, column))
                problems.at(row, column,
                            "this lamp stands outside a building but is not one of the outdoor lamps");
            if (!outside && listed(row, column))
                problems.at(row, column, "this outdoor lamp stands inside a building");
        }
}

// Builds the grid afresh, so nothing left by an earlier check matters. The initial squares come
// before the routes because opening a window changes its path cost from impassable to 20. Fixtures
// must be placed before the routes and the loot are checked, since signs, notes and levers stand
// in the way.
void checkReachability(const CityText& text, Problems& problems) {
    buildCityMap(text);
    setInitialSquares();
    checkOutdoorLamps(text, problems);
    placeFixtures();
    checkRoutes(problems);
    checkLoot(problems);
}
