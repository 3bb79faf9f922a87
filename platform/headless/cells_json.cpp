/*
 * Turns a painted frame into JSON text: readGrid recovers the character cells from the frame's
 * vertices, and formatCells writes them out row by row.
 */
#include "platform/headless/cells_json.h"

#include "platform/common/cell_grid.h"

std::string formatCells(const Frame& frame) {
    CellGrid grid;
    readGrid(grid, frame.vertices, frame.width, frame.height);
    // Appended piece by piece: GCC 12 at -O3 takes "text" + std::string for an overlapping copy.
    std::string out = "{\n  \"columns\": ";
    out += std::to_string(grid.columns) + ",\n  \"rows\": " + std::to_string(grid.rows) + ",\n  \"cells\": [";
    for (int row = 0; row < grid.rows; ++row) {
        out += row ? ",\n    [" : "\n    [";
        for (int column = 0; column < grid.columns; ++column) {
            const GridCell& cell = grid.at(column, row);
            if (column) out += ",";
            out += '[';
            // The attribute packs two palette indices, the foreground in the low four bits and the
            // background above them: 30 gives 14 and 1.
            out += std::to_string(cell.glyph) + "," + std::to_string(cell.attribute & 15) + "," +
                   std::to_string(cell.attribute >> 4) + "]";
        }
        out += "]";
    }
    // Without rows the bracket closes on the same line, giving "cells": [].
    return out + (grid.rows ? "\n  ]\n}\n" : "]\n}\n");
}
