/*
 * Turns cell drawing into textured quads in one shared batch. drawText goes through drawCell,
 * which drops cells outside the view and passes pixel positions to drawGlyph. Each glyph adds
 * eight vertices, background first, and readCell relies on that layout to recover the cell.
 */
#include "console/cells.h"

#include "console/console.h"

// The index is one half of an attribute byte, background high and foreground low, so it cannot
// pass 15.
const Colour palette[16] = {
    {0, 0, 0, 255},     {0, 0, 168, 255},    {0, 168, 0, 255},    {0, 168, 168, 255},
    {168, 0, 0, 255},   {168, 0, 168, 255},  {168, 84, 0, 255},   {168, 168, 168, 255},
    {84, 84, 84, 255},  {84, 84, 254, 255},  {84, 254, 84, 255},  {84, 254, 254, 255},
    {254, 84, 84, 255}, {254, 84, 254, 255}, {254, 254, 84, 255}, {254, 254, 254, 255},
};

std::vector<GlyphVertex> vertexBatch;

// One quad's four vertices, written in place.
static void writeQuad(GlyphVertex* v, int x, int y, Colour colour, float uLeft, float vBottom) {
    // One sixteenth of the texture each way is one glyph block. Vertex 0 is the lower-left corner,
    // which readCell depends on.
    const float uRight = uLeft + 0.0625f, vTop = vBottom + 0.0625f;
    const float left = float(x), bottom = float(y), right = float(x + 16), top = float(y + 16);
    v[0] = {uLeft, vBottom, colour, left, bottom, 0.0f};
    v[1] = {uRight, vBottom, colour, right, bottom, 0.0f};
    v[2] = {uRight, vTop, colour, right, top, 0.0f};
    v[3] = {uLeft, vTop, colour, left, top, 0.0f};
}

void drawGlyph(int x, int y, uint8_t attribute, uint8_t glyph) {
    // Grown once for the cell's eight vertices, as the batch is drawn every frame cell by cell.
    const std::size_t n = vertexBatch.size();
    vertexBatch.resize(n + 8);
    // The background is glyph 219, fully inked, in the background colour.
    writeQuad(&vertexBatch[n], x, y, palette[attribute >> 4], 11.0f / 16.0f, 13.0f / 16.0f);
    // Comes second so the ink lies over the background. Glyph 65 is in column 1, row 4, giving u =
    // 1/16 and v = 4/16.
    writeQuad(&vertexBatch[n + 4], x, y, palette[attribute & 15], float(glyph % 16) / 16.0f,
              float(glyph / 16) / 16.0f);
}

void setupCellView(CellView& view, int originX, int originY, int width, int height) {
    const int cw = cellWidth(), ch = cellHeight();
    view.cellSize = {cw, ch};
    view.origin = {originX, originY};
    // Truncation toward zero keeps partly visible cells at a negative origin only.
    view.firstCell = {-originX / cw, -originY / ch};
    // The end is exclusive and rounded up: width 100 at origin 0 gives 115 / 16 = 7, so cell 6,
    // partly visible, is still drawn.
    view.endCell = {(width + cw - originX - 1) / cw, (height + ch - originY - 1) / ch};
}

bool cellInView(const CellView& view, int x, int y) {
    return view.firstCell.x <= x && x < view.endCell.x && view.firstCell.y <= y && y < view.endCell.y;
}

void drawCell(const CellView& view, int x, int y, uint8_t attribute, uint8_t glyph) {
    if (cellInView(view, x, y))
        drawGlyph(x * view.cellSize.x + view.origin.x, y * view.cellSize.y + view.origin.y, attribute, glyph);
}

void drawText(const CellView& view, int x, int y, uint8_t attribute, const char* text) {
    // The cast keeps bytes above 127 from turning negative. A newline takes a cell like any other
    // byte and starts no new row.
    for (const char* p = text; *p; ++p, ++x) drawCell(view, x, y, attribute, uint8_t(*p));
}

static int paletteIndex(Colour c) {
    for (int i = 0; i < 16; ++i)
        if (palette[i].r == c.r && palette[i].g == c.g && palette[i].b == c.b && palette[i].a == c.a)
            return i;
    return -1;
}

DrawnCell readCell(const GlyphVertex* vertices) {
    const GlyphVertex& back = vertices[0];
    const GlyphVertex& fore = vertices[4];
    // Adding 0.5 rounds to the nearest block, so a small float error cannot pick the neighbouring
    // glyph.
    const int glyph = int(fore.u * 16.0f + 0.5f) + 16 * int(fore.v * 16.0f + 0.5f);
    const int b = paletteIndex(back.colour), f = paletteIndex(fore.colour);
    return {int(back.x), int(back.y), glyph, b < 0 || f < 0 ? -1 : b << 4 | f};
}
