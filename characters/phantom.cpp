#include "characters/characters.h"
#include "characters/characters_local.h"
#include "console/cells.h"
#include "game/state.h"
#include "sight/paths.h"
#include "world/map.h"

std::vector<Phantom> phantomList;

void addPhantom(const std::vector<Point>& route) {
    Phantom phantom;
    phantom.position = route[0];
    phantom.target = route[0];
    phantom.route = route;
    phantomList.push_back(phantom);
}

// It never waits or reacts; when no step is found it simply stays that turn.
void updatePhantoms() {
    for (Phantom& phantom : phantomList) {
        if (phantom.position == phantom.target) {
            phantom.routeIndex = (phantom.routeIndex + 1) % int32_t(phantom.route.size());
            phantom.target = phantom.route[std::size_t(phantom.routeIndex)];
        }
        phantom.position += stepToward(phantom.position, phantom.target);
    }
}

// Glimpsed only over the shoulder: on a dark remembered square behind the step the player just
// made, and never right beside him.
static bool phantomGlimpsed(const CellView& view, const Phantom& phantom) {
    if (!inBounds(phantom.position)) return false;
    const Cell& cell = cellAt(phantom.position);
    const bool behind = dot(game.lastMove, phantom.position - game.player) < 0;
    if (!game.showAll && !(cell.seen && !cell.lit && !game.allLit && behind)) return false;
    if (squaredDistanceToPlayer(phantom.position) < 3) return false;
    return cellInView(view, phantom.position);
}

void drawPhantoms(const CellView& view) {
    for (const Phantom& phantom : phantomList)
        if (phantomGlimpsed(view, phantom)) drawCell(view, phantom.position.x, phantom.position.y, 0x08, 2);
}
