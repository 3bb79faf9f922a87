#pragma once
// Glyph cells: the palette, the vertex batch and the cell-coordinate layer every drawing uses.
#include <cstdint>
#include <vector>

#include "console/point.h"

struct Colour {
    uint8_t r, g, b, a;
};
extern const Colour palette[16];

// One vertex of the batch, laid out as GL_T2F_C4UB_V3F.
struct GlyphVertex {
    float u, v;
    Colour colour;
    float x, y, z;
};
static_assert(sizeof(GlyphVertex) == 24, "GlyphVertex must pack to 24 bytes");

// Cleared at the start of every paint; the front end draws it as quads.
extern std::vector<GlyphVertex> vertexBatch;
constexpr int vertexBatchReserve = 8000;

struct CellView {
    Point cellSize;
    Point origin;
    Point firstCell;
    Point endCell;
};

void drawGlyph(int x, int y, uint8_t attribute, uint8_t glyph);
void setupCellView(CellView& view, int originX, int originY, int width, int height);
bool cellInView(const CellView& view, int x, int y);
inline bool cellInView(const CellView& view, Point p) { return cellInView(view, p.x, p.y); }
void drawCell(const CellView& view, int x, int y, uint8_t attribute, uint8_t glyph);
void drawText(const CellView& view, int x, int y, uint8_t attribute, const char* text);

// One drawn cell read back from its eight vertices in the batch, for tests and the headless state.
// attribute is -1 when a quad's colour is not a palette entry.
struct DrawnCell {
    int x, y;  // pixel position of the lower-left corner
    int glyph;
    int attribute;
};
DrawnCell readCell(const GlyphVertex* vertices);
