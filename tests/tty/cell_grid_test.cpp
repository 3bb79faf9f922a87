// The frame read back as terminal cells, as dusklin-tty shows it and dusklin-headless --cells
// writes it.
#include "platform/common/cell_grid.h"

#include <gtest/gtest.h>

#include "console/cells.h"

namespace {

CellGrid gridOf(int width, int height) {
    CellGrid grid;
    readGrid(grid, vertexBatch, width, height);
    vertexBatch.clear();
    return grid;
}

TEST(CellGrid, RowsCountFromTheTop) {
    vertexBatch.clear();
    drawGlyph(0, 0, 0x1E, 'a');    // bottom-left
    drawGlyph(48, 32, 0x70, 'b');  // column 3, third row from the bottom
    const CellGrid grid = gridOf(64, 48);
    ASSERT_EQ(grid.columns, 4);
    ASSERT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.at(0, 2), (GridCell{'a', 0x1E}));
    EXPECT_EQ(grid.at(3, 0), (GridCell{'b', 0x70}));
    EXPECT_EQ(grid.at(1, 1), GridCell{});  // undrawn: black, as the cleared window
}

TEST(CellGrid, ACellBetweenTwoTakesTheOneRightAndAbove) {
    struct Case {
        int x, y, column, row;  // row from the top of a 4 x 3 grid
    };
    const Case cases[] = {{8, 8, 1, 1},   {7, 7, 0, 2},   {24, 0, 2, 2},  {-8, 0, 0, 2},
                          {-9, 0, -1, 2}, {56, 0, -1, 2}, {0, 40, 0, -1}, {0, 39, 0, 0}};
    for (const Case& c : cases) {
        vertexBatch.clear();
        drawGlyph(c.x, c.y, 0x0F, 'x');
        const CellGrid grid = gridOf(64, 48);
        int found = 0;
        for (int row = 0; row < grid.rows; ++row)
            for (int column = 0; column < grid.columns; ++column)
                if (grid.at(column, row).glyph == 'x') {
                    ++found;
                    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
                    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
                }
        EXPECT_EQ(found, c.column < 0 || c.row < 0 ? 0 : 1) << c.x << "," << c.y;
    }
}

TEST(CellGrid, LaterCellsCoverEarlierOnes) {
    vertexBatch.clear();
    drawGlyph(16, 16, 0x07, 'a');
    drawGlyph(16, 16, 0x4E, 'b');
    EXPECT_EQ(gridOf(32, 32).at(1, 0), (GridCell{'b', 0x4E}));
}

}  // namespace
