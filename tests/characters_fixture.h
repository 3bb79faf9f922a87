#pragma once
// What the characters' tests share: the one reset of every game global, small maps drawn with
// the level legend, characters put down in a given state, and readers of what they
// said and drew.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "characters/characters_local.h"
#include "console/cells.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "tests/printers.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

// Room enough that references to listed characters survive adding the others of a test. Alert
// turns are drawn, and an unseeded generator would make every one of them 2.
inline void resetCharacterGlobals(int32_t width = 0, int32_t height = 0) {
    resetGameGlobals(width, height);
    guardList.reserve(16);
    captainList.reserve(4);
    phantomList.reserve(4);
    seedRandom(1);
}

// Plain unlit ground, the player at `player`.
inline void openGround(int32_t width, int32_t height, Point player) {
    resetCharacterGlobals(width, height);
    game.player = player;
}

// A map drawn with the level legend, top row first; '@' is the player on ground.
inline void drawnMap(const std::vector<std::string>& rows) {
    const int32_t height = int32_t(rows.size());
    const int32_t width = int32_t(rows[0].size());
    resetCharacterGlobals(width, height);
    int32_t y = height - 1;
    for (const std::string& row : rows) {
        for (int32_t x = 0; x < width; ++x) {
            if (row[std::size_t(x)] == '@')
                game.player = {x, y};
            else
                cellAt(x, y).terrain = terrainForChar(row[std::size_t(x)]);
        }
        --y;
    }
}

inline void lightEverything() {
    for (Cell& cell : map.cells) cell.lit = true;
}

// A guard standing on a one-point route, so a calm one stays put and draws nothing to walk.
inline Guard& putGuard(Point at, GuardState state = GuardState::Patrolling) {
    Guard guard;
    guard.position = at;
    guard.target = at;
    guard.state = state;
    guard.route = {at};
    guardList.push_back(guard);
    return guardList.back();
}

inline Captain& putCaptain(Point at, GuardState state = GuardState::Patrolling) {
    Captain captain;
    captain.position = at;
    captain.target = at;
    captain.state = state;
    captain.route = {at};
    captainList.push_back(captain);
    return captainList.back();
}

// The 2 to 5 turns the next draw would give an alert state, without drawing it.
inline int32_t nextAlertTurns() {
    const RandomGenerator copy = randomGenerator;
    const int32_t turns = randomBelow(4) + 2;
    randomGenerator = copy;
    return turns;
}

// Outputs taken from the generator since `before` (valid within its first 624 outputs).
inline int32_t drawsSince(const RandomGenerator& before) { return randomGenerator.index - before.index; }

// Texts of the popups of one kind, in the order they were added.
inline std::vector<std::string> popupTexts(PopupKind kind) {
    std::vector<std::string> texts;
    for (const Popup& popup : popupList)
        if (popup.kind == kind) texts.push_back(popup.text);
    return texts;
}

// A view with square (0, 0) at the window's corner, as big as the start window.
inline CellView cornerView() {
    CellView view;
    setupCellView(view, 0, 0, 1024, 768);
    return view;
}

// The last cell drawn on a square of cornerView(); glyph -1 when nothing was drawn there.
inline DrawnCell drawnAt(Point square) {
    DrawnCell found{16 * square.x, 16 * square.y, -1, -1};
    for (std::size_t i = 0; i + 8 <= vertexBatch.size(); i += 8) {
        const DrawnCell cell = readCell(&vertexBatch[i]);
        if (cell.x == 16 * square.x && cell.y == 16 * square.y) found = cell;
    }
    return found;
}
