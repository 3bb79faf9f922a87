#pragma once
// A painted frame as a grid of terminal cells, read back from the vertex batch.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/cells.h"

struct GridCell {
    uint8_t glyph = 0;
    uint8_t attribute = 0;  // an undrawn cell is glyph 0 in black on black, as the cleared window
    bool operator==(const GridCell&) const = default;
};

// Rows top first, as a terminal counts them.
struct CellGrid {
    int columns = 0, rows = 0;
    std::vector<GridCell> cells;
    GridCell& at(int column, int row) {
        return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }
    const GridCell& at(int column, int row) const {
        return cells[std::size_t(row) * std::size_t(columns) + std::size_t(column)];
    }
};

// The cells of a frame of width x height pixels, width / 16 columns and height / 16 rows. A
// cell drawn between two columns or rows (the map is centred to the pixel) takes the one its
// centre falls in, to the right and upward on a tie; later cells cover earlier ones.
void readGrid(CellGrid& grid, const std::vector<GlyphVertex>& vertices, int width, int height);
