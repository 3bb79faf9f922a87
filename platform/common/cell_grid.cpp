/*
 * Turns a batch of drawn glyphs back into rows and columns of 16-pixel cells.
 */
#include "platform/common/cell_grid.h"

// Floor division, as pixel positions left of or below the window are negative.
static int cellOf(int pixel) { return pixel >= -8 ? (pixel + 8) / 16 : -((-pixel - 8 + 15) / 16); }

void readGrid(CellGrid& grid, const std::vector<GlyphVertex>& vertices, int width, int height) {
    grid.columns = width / 16;
    grid.rows = height / 16;
    grid.cells.assign(std::size_t(grid.columns) * std::size_t(grid.rows), GridCell{});
    // Eight vertices make one cell; a shorter tail is ignored.
    for (std::size_t i = 0; i + 8 <= vertices.size(); i += 8) {
        const DrawnCell cell = readCell(&vertices[i]);
        const int column = cellOf(cell.x), rowUp = cellOf(cell.y);
        if (column < 0 || column >= grid.columns || rowUp < 0 || rowUp >= grid.rows) continue;
        // Pixel rows count upward, grid rows downward: of 25 rows, rowUp 0 lands in row 24.
        grid.at(column, grid.rows - 1 - rowUp) = {uint8_t(cell.glyph),
                                                  uint8_t(cell.attribute < 0 ? 0 : cell.attribute)};
    }
}
