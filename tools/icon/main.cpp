// dusklin-icon SIZE OUT.png: the program's icon, the thief's glyph as the game draws him in the
// light, each of its pixels a square of SIZE / 16 pixels.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cells.h"
#include "console/raster.h"
#include "platform/common/png_file.h"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size % 16 != 0) {
        std::fprintf(stderr, "usage: dusklin-icon SIZE OUT.png (SIZE a multiple of 16)\n");
        return 2;
    }
    // One cell, drawn by the game's own code into the game's own picture.
    vertexBatch.clear();
    CellView view;
    setupCellView(view, 0, 0, 16, 16);
    drawCell(view, 0, 0, 0x07, 1);
    Picture cell;
    paintPicture(cell, 16, 16, vertexBatch);

    const int scale = size / 16;
    Picture icon;
    clearPicture(icon, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint8_t* from = pixelAt(cell, x / scale, y / scale);
            uint8_t* to = &icon.rgb[3 * (std::size_t(y) * std::size_t(size) + std::size_t(x))];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    if (const PngResult result = writePng(argv[2], icon); result != PngResult::Ok) {
        std::fprintf(stderr, "dusklin-icon: cannot write '%s' (%s)\n", argv[2], pngResultText(result));
        return 1;
    }
    return 0;
}
