/*
 * Draws the bottom row of the window, which shows one of three things: the status message, the
 * lock prompt or the gauges. The message comes first when messages are on, so it hides the lock
 * prompt while it is set. Columns are cells of 16 pixels, and the gauges are spread by the
 * window's width while the prompt's pins have fixed columns.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/keylog.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/placements.h"
#include "world/population.h"
#include "world/terrain.h"

std::string statusMessage;

void setStatusMessage(const std::string& text) { statusMessage = text; }

int mapPercent() {
    const int64_t squares = int64_t(map.width) * map.height;
    if (squares == 0) return 0;  // no map before the first game
    int64_t seen = 0;
    for (const Cell& cell : map.cells) seen += cell.seen;
    // Rounds down, so 100 appears only when every square is seen: 3999 of 4000 gives 99.
    return int(seen * 100 / squares);
}

// The lock prompt's pins stand at the column of their digit, the last after the most pins.
constexpr int lockPinsColumn = 44;

int statusLineColumns() {
    const int mostPins = *std::max_element(std::begin(combinationPins), std::end(combinationPins));
    // Digits count from 0, so with at most 6 pins the last stands at column 54 and 55 columns are
    // needed.
    return lockPinsColumn + 2 * (mostPins - 1) + 1;
}

// Each digit sits at a column of its own value, so the row shows which pins are left.
static void drawLockPrompt(const CellView& view) {
    // Call only while a lock is being picked, as the pointer is not checked here.
    const std::vector<int32_t>& pins = game.lockBeingPicked->combination->pins;
    const int n = int(pins.size());
    char text[64];
    std::snprintf(text, sizeof text, "Pick lock by pressing 1-%d (Esc to cancel):", n);
    drawText(view, 1, 0, 0x07, text);
    for (int i = 0; i < n; ++i) {
        const int digit = pins[std::size_t(i)];
        // The loop runs in picking order but the column comes from the digit: digit 2 is shown as
        // 3 at column 48.
        drawCell(view, lockPinsColumn + 2 * digit, 0, i < game.pickProgress ? 0x0A : 0x08,
                 uint8_t('1' + digit));
    }
}

static void drawGauges(const CellView& view, int columns) {
    drawText(view, 1, 0, 0x04, "Life");
    for (int j = 0; j < game.maxLife; ++j) drawCell(view, 6 + j, 0, 0x04, j < game.life ? 3 : 7);

    if (inBounds(game.player) && cellAt(game.player).terrain == Terrain::Water && game.breath > 0) {
        const int x = columns / 4 - 1;
        drawText(view, x, 0, 0x0B, "Air");
        // Fills breath - 1 cells and pads to five: a breath of 4 gives three full and two empty,
        // and a breath of 1 gives five empty.
        for (int k = 0; k <= game.breath - 2; ++k) drawCell(view, x + 4 + k, 0, 0x0B, 10);
        for (int k = game.breath - 1; k <= 4; ++k) drawCell(view, x + 4 + k, 0, 0x03, 7);
    }

    char loot[32];
    std::snprintf(loot, sizeof loot, "Loot %d/%u", game.loot, totalLoot);
    drawText(view, columns - int(std::strlen(loot)) - 1, 0, 0x0E, loot);

    char percent[32];
    std::snprintf(percent, sizeof percent, "Map %d%%", mapPercent());
    drawText(view, (columns - int(std::strlen(percent))) / 2, 0, 0x08, percent);

    if (isPlayingBack()) drawText(view, columns * 5 / 8, 0, 0x0F, "PLAYBACK");
}

void drawStatusLine(int w, int) {
    CellView view;
    setupCellView(view, 0, 0, w, 16);
    // Blanks the old row first, rounding up to cover a cut-off cell: 650 pixels clear 41 cells
    // though only 40 columns are laid out.
    for (int i = 0; i < (w + 15) / 16; ++i) drawCell(view, i, 0, 0x00, 0);
    const int columns = w / 16;
    if (showMessages && !statusMessage.empty()) {
        drawText(view, 1, 0, 0x07, statusMessage.c_str());
    } else if (game.lockBeingPicked) {
        drawLockPrompt(view);
    } else {
        drawGauges(view, columns);
    }
}
