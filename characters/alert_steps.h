#pragma once
// The steps a guard and the Captain take alike, written once for both records.
#include <cstdlib>

#include "actions/actions.h"
#include "characters/characters_local.h"
#include "console/cells.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

// 2 to 5 turns of watching, listening or investigating.
inline int32_t alertTurns() { return randomBelow(4) + 2; }

template <typename Walker>
void advanceWaypointAtTarget(Walker& w) {
    if (w.position != w.target) return;
    w.routeIndex = (w.routeIndex + 1) % int32_t(w.route.size());
    w.target = w.route[std::size_t(w.routeIndex)];
}

// Back to the route, heading for the waypoint it left it for.
template <typename Walker>
void giveUp(Walker& w, PhraseGroup* group) {
    w.state = GuardState::Patrolling;
    w.target = w.route[std::size_t(w.routeIndex)];
    if (group) say(w, nextLine(*group));
}

template <typename Walker>
void hearAgain(Walker& w) {
    w.state = GuardState::Investigating;
    w.counter = alertTurns();
    w.target = game.player;
    say(w, nextLine(heardAgainLines));
}

// Patrolling, a changed square in view sends the walker to put it right.
template <typename Walker>
bool startFixing(Walker& w) {
    const int32_t index = noticeChange(w.position, w.lastStep, w.watchList);
    if (index < 0) return false;
    const WatchEntry& entry = w.watchList->entries[std::size_t(index)];
    w.watchIndex = index;
    w.state = GuardState::Fixing;
    w.counter = searchTurns;
    w.target = fixTarget(entry.position);
    if (const char* line = changedSquareLine(entry.expectedTerrain)) say(w, line);
    return true;
}

// Fixing: beside or on the target the walker puts the square right, if it still needs it, and
// goes back to its route; otherwise it walks on, counting the turns it could not.
template <typename Walker>
void fixOrWalk(Walker& w) {
    if (std::abs(w.target.x - w.position.x) <= 1 && std::abs(w.target.y - w.position.y) <= 1) {
        const WatchEntry& entry = w.watchList->entries[std::size_t(w.watchIndex)];
        if (cellAt(entry.position).terrain != entry.expectedTerrain) {
            toggleSquare(w.target);
            notePutRight(w, w.target);
            say(w, nextLine(fixedLines));
        }
        giveUp(w, nullptr);
    } else if (!walkTowardTarget(w)) {
        --w.counter;
    }
}

// Shows the line near the player (or with everything shown) and remembers it was said.
template <typename Walker>
void speak(Walker& w, const char* text, PopupKind kind) {
    if (squaredDistanceToPlayer(w.position) < speechRange || game.showAll) addPopup(kind, w.position, text);
    w.spoke = true;
    linesSaidThisTurn.push_back({w.position, text});
}

// Drawn on remembered squares, dim when calm in the dark, bright when lit, alert or speaking.
template <typename Walker>
void drawWalker(const CellView& view, const Walker& w, uint8_t brightColour) {
    if (!inBounds(w.position)) return;
    const Cell& cell = cellAt(w.position);
    if (!cell.seen && !game.showAll) return;
    uint8_t colour = brightColour;
    if (game.visibleOnly && !cell.visible)
        colour = 0x08;
    else if (w.state == GuardState::Patrolling && !w.spoke && !game.allLit && !cell.lit)
        colour = 0x01;
    uint8_t glyph = 2;
    if (w.state == GuardState::Chasing)
        glyph = '!';
    else if (w.state != GuardState::Patrolling && w.state != GuardState::Fixing)
        glyph = '?';
    drawCell(view, w.position.x, w.position.y, colour, glyph);
}
