/*
 * Draws one frame of the game: the camera is worked out from the window size and the player's
 * square, and the terrain, loot, characters, popups and status line are then drawn in that order,
 * later ones over earlier ones. The camera's cell ranges serve both the terrain loop and the popup
 * placement. A character chart can take the place of the whole frame.
 */
#include <algorithm>

#include "characters/characters.h"
#include "game/state.h"
#include "sight/sight.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

bool showCharacterChart = false;

static void drawTerrain(const CellView& view, Point first, Point last) {
    for (int32_t x = first.x; x < last.x; ++x)
        for (int32_t y = first.y; y < last.y; ++y) {
            const Cell& cell = cellAt(x, y);
            const TerrainType& t = terrainType(cell.terrain);
            uint8_t glyph = t.glyph, attribute = t.attribute;
            // The order of the tests matters: an unseen square is blank whatever its light, and a
            // remembered one is grey before its lighting is considered.
            if (!cell.seen && !game.showAll) {
                glyph = 32;
                attribute = 0x01;
            } else if (game.visibleOnly && !cell.visible) {
                attribute = 0x08;
                // Remembered open ground is blanked, only its walls and fixtures stay.
                if (cell.terrain < Terrain::Wall) glyph = 32;
            } else if (!game.allLit && !cell.lit && !t.keepsColourUnlit) {
                // An attribute above 15 has a background colour, and that is what stays: 0x70
                // becomes 0x10, while 0x07 becomes 0x01.
                attribute = t.attribute > 15 ? 0x10 : 0x01;
            }
            drawCell(view, x, y, attribute, glyph);
        }
}

static void drawPlayer(const CellView& view) {
    if (isPlayerHidden() || !cellInView(view, game.player)) return;
    const uint8_t attribute = game.madeNoise ? 0x0B : isPlayerLit() ? 0x07 : 0x09;
    drawCell(view, game.player.x, game.player.y, attribute, 1);
}

MapCamera placeCamera(int w, int h) {
    const int cw = 16, ch = 16;
    const int mapW = map.width * cw, mapH = map.height * ch;
    MapCamera camera;
    Point& o = camera.origin;

    // The bottom row belongs to the status line. A map larger than the window follows the
    // player but never shows space beyond its edges; a smaller one is centred.
    if (mapW <= w) {
        o.x = (w - mapW) / 2;
    } else {
        // Puts the middle of the player's cell at the middle of the window, then clamps. With w =
        // 640 and a map 60 cells (960 pixels) wide, a player at x = 10 gives 152, clamped to 0,
        // and one at x = 50 gives -488, clamped to -320.
        o.x = w / 2 - (game.player.x * cw + cw / 2);
        o.x = std::max(std::min(o.x, 0), w - mapW);
    }
    if (mapH + ch <= h) {
        o.y = (h - (mapH + ch)) / 2 + ch;
    } else {
        // The same vertically, in the space above the status row: the map's lower edge may rise no
        // higher than ch, so row 0 can always be shown clear of that line.
        o.y = (h - ch) / 2 + ch - (game.player.y * ch + ch / 2);
        o.y = std::max(std::min(o.y, ch), h - mapH);
    }

    // Division truncates toward zero, so beside a positive origin the range loses a cell.
    // Popups keep off the rows below the map.
    camera.lowest = {(15 - o.x) / cw, std::max((15 - o.y) / ch, 0)};
    // Rounded down, so a cell cut by the edge is left out; `last` below adds 15 to round up and
    // take it in. With w = 640 and o.x = -20, end.x is 41 and last.x 42, as cell 41 covers pixels
    // 636 to 651.
    camera.end = {(w - o.x) / cw, (h - o.y) / ch};
    camera.first = {std::max(0, -o.x / cw), std::max(0, -o.y / ch)};
    camera.last = {std::min(map.width, (w - o.x + 15) / cw), std::min(map.height, (h - o.y + 15) / ch)};
    return camera;
}

void drawMapView(int w, int h) {
    if (showCharacterChart) {
        drawCharacterChart(w, h);
        return;
    }
    const MapCamera camera = placeCamera(w, h);
    CellView view;
    setupCellView(view, camera.origin.x, camera.origin.y, w, h);
    // Placed every frame, shown or not, so boxes follow the camera.
    placePopups(camera.lowest, camera.end, game.player);
    updateSight(game.player.x, game.player.y);
    drawTerrain(view, camera.first, camera.last);
    drawLoot(view);
    drawPhantoms(view);
    drawPlayer(view);
    drawGuards(view);
    drawCaptains(view);
    if (showMessages) drawPopups(view);
    drawStatusLine(w, h);
}

void drawCharacterChart(int w, int h) {
    CellView view;
    // 35 columns hold a label at each side and sixteen glyphs with gaps between; 18 rows hold
    // sixteen glyph rows between two label rows.
    setupCellView(view, (w - 16 * 35) / 2, (h - 16 * 18) / 2, w, h);
    const char* const digits = "0123456789abcdef";
    for (int d = 0; d < 16; ++d) {
        const uint8_t label = uint8_t(digits[d]);
        drawCell(view, 2 + 2 * d, 0, 0x09, label);
        drawCell(view, 2 + 2 * d, 17, 0x09, label);
    }
    for (int r = 0; r < 16; ++r) {
        const uint8_t label = uint8_t(digits[r]);
        drawCell(view, 0, r + 1, 0x09, label);
        drawCell(view, 34, r + 1, 0x09, label);
        // The row gives the high hex digit and the column the low one: row 4, column 1 is glyph
        // 65.
        for (int k = 0; k < 16; ++k) drawCell(view, 2 + 2 * k, r + 1, 0x0F, uint8_t(16 * r + k));
    }
}

void drawLoot(const CellView& view) {
    for (const Loot& pile : lootList) {
        // Must come before cellAt, which is given the pile's own position.
        if (!inBounds(pile.position)) continue;
        const Cell& cell = cellAt(pile.position);
        if (!game.showAll && !cell.seen) continue;
        if (!cellInView(view, pile.position)) continue;
        uint8_t attribute = 0x0E;
        if (game.visibleOnly && !cell.visible)
            attribute = 0x08;
        else if (!game.allLit && !cell.lit)
            attribute = 0x01;
        drawCell(view, pile.position.x, pile.position.y, attribute, 15);
    }
}
