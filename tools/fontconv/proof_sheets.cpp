/*
 * Paints two sample pictures through the console's own cell drawing: a chart of all 256 glyphs and
 * a small map scene with a speech bubble and status line. Each is a function that draws cells into
 * a view; paintCells runs it and turns the collected vertices into a Picture. The vertices go
 * through the shared vertexBatch, so whatever it held before is lost. zoomPicture enlarges a
 * finished picture without smoothing.
 */
#include "tools/fontconv/proof_sheets.h"

#include <cstring>

#include "console/cells.h"

namespace {

// The F2 chart: 35 x 18 cells, hexadecimal labels around 16 rows of 16 glyphs.
void chartCells(const CellView& view) {
    const char* digits = "0123456789abcdef";
    for (int d = 0; d < 16; ++d) {
        const uint8_t label = uint8_t(digits[d]);
        drawCell(view, 2 + 2 * d, 0, 0x09, label);
        drawCell(view, 2 + 2 * d, 17, 0x09, label);
        drawCell(view, 0, d + 1, 0x09, label);
        drawCell(view, 34, d + 1, 0x09, label);
        // The row gives the high hex digit and the column the low one: code 0x41 lands at column
        // 4, row 5. The odd columns stay empty, keeping neighbouring glyphs apart.
        for (int k = 0; k < 16; ++k) drawCell(view, 2 + 2 * k, d + 1, 0x0F, uint8_t(16 * d + k));
    }
}

// Level-text characters of the scene, top row first. 'X' walls join with walls, doors,
// windows, grilles and portcullises around them.
const char* const sceneRows[] = {
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXX", "X....!.X,,,,,,,,X;;;;;;;;;;X", "X.:::..-,,*,,~~,+;;t;;c;;;;X",
    "X.:@:..X,**,~~~,X;;;;;;;;?;X", "X......X,,,,~~~~X;;;$;;G;;;X", "XXX/XXXXXX{XXX#XXXXXXX\\XXXXX",
    "X======X......X.o..l..L..s.X", "X==t=c=-...X..X..n.........X", "X======X..X...+....XX..X...X",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXX",
};
// Must match sceneRows: sceneAt checks positions against these numbers only, so a shorter string
// would be read past its end.
constexpr int sceneWidth = 28, sceneHeight = 10;

char sceneAt(int x, int row) {
    // Outside the scene is a blank, which joins nothing, so the border walls get no arms pointing
    // outward.
    if (x < 0 || x >= sceneWidth || row < 0 || row >= sceneHeight) return ' ';
    return sceneRows[row][x];
}

bool joins(char c) { return std::strchr("X{#o+-/\\", c) != nullptr; }

// clang-format off
// Wall glyph by neighbour mask: 8 above, 4 below, 2 right, 1 left.
constexpr uint8_t wallGlyph[16] = { 9, 205, 205, 205, 186, 187, 201, 203, 186, 188, 200, 202, 186, 185, 204, 206 };
// clang-format on

void sceneCell(const CellView& view, int x, int row) {
    // Cell rows count upward while sceneRows runs downward: row 0 becomes y 9 and row 9 becomes y
    // 0.
    const int y = sceneHeight - 1 - row;
    const char c = sceneAt(x, row);
    const bool sideways = joins(sceneAt(x - 1, row)) || joins(sceneAt(x + 1, row));
    // What '.' is drawn with; cases that set only the glyph keep this attribute.
    uint8_t glyph = 250, attribute = 0x07;
    switch (c) {
        case 'X': {
            const int mask = (joins(sceneAt(x, row - 1)) ? 8 : 0) | (joins(sceneAt(x, row + 1)) ? 4 : 0) |
                             (joins(sceneAt(x + 1, row)) ? 2 : 0) | (joins(sceneAt(x - 1, row)) ? 1 : 0);
            glyph = wallGlyph[mask];
            break;
        }
        case ':':
            glyph = 251;
            break;
        case ',':
            glyph = 252, attribute = 0x02;
            break;
        case '~':
            glyph = 247, attribute = 0x09;
            break;
        case ';':
            glyph = 249, attribute = 0x03;
            break;
        case '=':
            glyph = 253, attribute = 0x06;
            break;
        case '*':
            glyph = 5, attribute = 0x02;
            break;
        case 't':
            glyph = 227, attribute = 0x06;
            break;
        case 'c':
            glyph = 22, attribute = 0x06;
            break;
        case '{':
            glyph = 127;
            break;
        case '#':
            glyph = 225;
            break;
        case 'o':
            glyph = 224;
            break;
        case '+':
            // The '+' in row 2 stands between ',' and ';', so it gets 179. The comma ends the
            // conditional, so the attribute is set either way.
            glyph = sideways ? 196 : 179, attribute = 0x0B;
            break;
        case '\\':
            glyph = 92, attribute = 0x0B;
            break;
        case '-':
            glyph = 254, attribute = 0x06;
            break;
        case '/':
            glyph = 47, attribute = 0x06;
            break;
        case '?':
            glyph = 157, attribute = 0x0E;
            break;
        case '!':
            glyph = 12, attribute = 0x0B;
            break;
        case 'l':
            glyph = 141;
            break;
        case 'L':
            glyph = 161;
            break;
        case 's':
            glyph = 226;
            break;
        case 'n':
            glyph = 13, attribute = 0x0F;
            break;
        case '$':
            glyph = 15, attribute = 0x0E;
            break;
        case '@':
            glyph = 1;
            break;
        case 'G':
            glyph = 2, attribute = 0x0D;
            break;
        default:
            break;
    }
    // Two rows up, leaving row 0 to the status line and row 1 empty.
    drawCell(view, x, y + 2, attribute, glyph);
}

Picture paintCells(int columns, int rows, void (*draw)(const CellView&)) {
    const int width = 16 * columns, height = 16 * rows;
    // Leftover vertices would be painted into this picture too; clearing again after painting
    // keeps this one's out of later drawing.
    vertexBatch.clear();
    CellView view;
    setupCellView(view, 0, 0, width, height);
    draw(view);
    Picture picture;
    paintPicture(picture, width, height, vertexBatch);
    vertexBatch.clear();
    return picture;
}

void sceneCells(const CellView& view) {
    for (int row = 0; row < sceneHeight; ++row)
        for (int x = 0; x < sceneWidth; ++x) sceneCell(view, x, row);
    // A speech bubble and a status line below the map.
    const int top = sceneHeight + 5;
    drawCell(view, 1, top, 0x0D, 218);
    for (int x = 2; x < 13; ++x) drawCell(view, x, top, 0x0D, 196);
    drawCell(view, 13, top, 0x0D, 191);
    drawCell(view, 1, top - 1, 0x0D, 179);
    // Exactly 11 characters, filling columns 2 to 12 between the side strokes; other text needs
    // the frame resized.
    drawText(view, 2, top - 1, 0x0F, "Who's there");
    drawCell(view, 13, top - 1, 0x0D, 179);
    drawCell(view, 1, top - 2, 0x0D, 192);
    for (int x = 2; x < 13; ++x) drawCell(view, x, top - 2, 0x0D, 196);
    drawCell(view, 13, top - 2, 0x0D, 217);
    // Octal escapes stop after three digits; a hexadecimal one would swallow the 'c' that follows.
    drawText(view, 15, top - 1, 0x0B, "\256creak\257");
    drawText(view, 1, 0, 0x04, "Life");
    // Sample values: three of five marks are full, here and for Air.
    for (int j = 0; j < 5; ++j) drawCell(view, 6 + j, 0, 0x04, j < 3 ? 3 : 7);
    drawText(view, 13, 0, 0x0B, "Air");
    for (int k = 0; k < 5; ++k) drawCell(view, 17 + k, 0, k < 3 ? 0x0B : 0x03, k < 3 ? 10 : 7);
    drawText(view, 23, 0, 0x0E, "Loot 3/90");
}

}  // namespace

Picture drawGlyphChart() { return paintCells(35, 18, chartCells); }

// The extra columns hold the status line, which runs to column 31, past the 28 of the map; the
// extra rows hold the status line, the bubble and the gaps.
Picture drawJoinScene() { return paintCells(sceneWidth + 5, sceneHeight + 6, sceneCells); }

Picture zoomPicture(const Picture& picture, int zoom) {
    Picture zoomed;
    clearPicture(zoomed, picture.width * zoom, picture.height * zoom);
    for (int y = 0; y < zoomed.height; ++y)
        for (int x = 0; x < zoomed.width; ++x)
            std::memcpy(&zoomed.rgb[3 * (std::size_t(y) * std::size_t(zoomed.width) + std::size_t(x))],
                        pixelAt(picture, x / zoom, y / zoom), 3);
    return zoomed;
}
