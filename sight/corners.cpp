// The corner rule on its own, so that the city check can hold the routes to it without taking in
// the search and the characters it asks.
#include "sight/paths.h"
#include "world/map.h"
#include "world/terrain.h"

static bool passable(Point p) { return inBounds(p) && terrainType(cellAt(p).terrain).pathCost != impassable; }

bool cutsCorner(Point from, Point to) {
    if (from.x == to.x || from.y == to.y) return false;
    return !passable({from.x, to.y}) || !passable({to.x, from.y});
}
