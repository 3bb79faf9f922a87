/*
 * The tests follow a character cell from its font bits to a bitmap on disk and check the result at
 * each stage. drawGlyph, drawCell and drawText append eight vertices per drawn cell to the global
 * vertexBatch, paintPicture and drawQuads turn vertices into a Picture, and captureFrame writes a
 * picture to a file. Expected glyph pixels come from fontBit and palette, so most raster tests do
 * not depend on the exact shape of a glyph. Because the batch is shared and grows, it is cleared
 * or reset before vertices are counted. Glyph, picture and bitmap rows all start at the bottom.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "console/capture.h"
#include "console/cells.h"
#include "console/font.h"
#include "console/font_texture.h"
#include "console/raster.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "tests/printers.h"
#include "tests/temp_dir.h"

namespace {

// Adds up the set bits of a 16 by 16 glyph, so the result runs from 0 for a blank to 256 for a
// full block.
int inkCount(int glyph) {
    int n = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) n += fontBit(fontBits, glyph, c, r);
    return n;
}

// The pixels along one edge of a glyph: the top or bottom row, the left or right column.
enum Side { Up, Down, Left, Right };
std::string edgeOf(int glyph, Side side) {
    std::string edge;
    for (int i = 0; i < 16; ++i) {
        const int c = side == Left ? 0 : side == Right ? 15 : i;
        // Row 0 is the bottom of a glyph, so Down reads row 0 and Up reads row 15. Up and Down
        // strings run left to right, Left and Right strings run bottom to top, which lets opposite
        // edges be compared directly.
        const int r = side == Down ? 0 : side == Up ? 15 : i;
        edge += fontBit(fontBits, glyph, c, r) ? '#' : '.';
    }
    return edge;
}

const std::string blankEdge(16, '.');

}  // namespace

TEST(Font, FixedGlyphs) {
    EXPECT_EQ(inkCount(219), 256);
    EXPECT_EQ(inkCount(0), 0);
    EXPECT_EQ(inkCount(32), 0);
}

TEST(Font, HalfBlocksSplitTheFullBlock) {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Unequal bits mean that a pixel belongs to exactly one half of each pair, so the
            // halves neither overlap nor leave a gap.
            EXPECT_NE(fontBit(fontBits, 220, c, r), fontBit(fontBits, 223, c, r)) << c << "," << r;
            EXPECT_NE(fontBit(fontBits, 221, c, r), fontBit(fontBits, 222, c, r)) << c << "," << r;
        }
    // The loop would also pass with the two halves of a pair swapped; these edges settle that 220
    // is the lower half and 221 the left one.
    EXPECT_EQ(edgeOf(220, Down), std::string(16, '#'));
    EXPECT_EQ(edgeOf(221, Left), std::string(16, '#'));
}

// A wall or box piece must meet its neighbour exactly: every side it joins carries the same
// stroke as the straight piece of its kind, and every other side is blank.
TEST(Font, LineGlyphsJoinAtTheCellEdges) {
    const struct {
        int glyph;
        // The first four flags name the sides the glyph must reach. twin picks the reference
        // stroke: 0 for that of glyphs 179 and 196, 1 for that of 186 and 205. Glyph 218, for
        // instance, reaches down and right with stroke 0, so its top and left edges must be blank.
        bool up, down, left, right, twin;
    } cases[] = {
        {179, 1, 1, 0, 0, 0}, {196, 0, 0, 1, 1, 0}, {218, 0, 1, 0, 1, 0}, {191, 0, 1, 1, 0, 0},
        {192, 1, 0, 0, 1, 0}, {217, 1, 0, 1, 0, 0}, {195, 1, 1, 0, 1, 0}, {180, 1, 1, 1, 0, 0},
        {193, 1, 0, 1, 1, 0}, {194, 0, 1, 1, 1, 0}, {197, 1, 1, 1, 1, 0}, {186, 1, 1, 0, 0, 1},
        {205, 0, 0, 1, 1, 1}, {187, 0, 1, 1, 0, 1}, {188, 1, 0, 1, 0, 1}, {200, 1, 0, 0, 1, 1},
        {201, 0, 1, 0, 1, 1}, {202, 1, 0, 1, 1, 1}, {203, 0, 1, 1, 1, 1}, {185, 1, 1, 1, 0, 1},
        {204, 1, 1, 0, 1, 1}, {206, 1, 1, 1, 1, 1},
    };
    // One end of each straight piece serves as the reference. The straight pieces are in the table
    // as well, so their other end is held to the same stroke.
    const std::string vertical[2] = {edgeOf(179, Up), edgeOf(186, Up)};
    const std::string horizontal[2] = {edgeOf(196, Left), edgeOf(205, Left)};
    for (int twin = 0; twin < 2; ++twin) {
        // Blank or identical references would let the comparisons below pass without proving
        // anything, so the test stops here in that case.
        ASSERT_NE(vertical[twin], blankEdge);
        ASSERT_NE(horizontal[twin], blankEdge);
    }
    ASSERT_NE(vertical[0], vertical[1]);
    ASSERT_NE(horizontal[0], horizontal[1]);
    for (auto c : cases) {
        EXPECT_EQ(edgeOf(c.glyph, Up), c.up ? vertical[c.twin] : blankEdge) << "glyph " << c.glyph << " up";
        EXPECT_EQ(edgeOf(c.glyph, Down), c.down ? vertical[c.twin] : blankEdge)
            << "glyph " << c.glyph << " down";
        EXPECT_EQ(edgeOf(c.glyph, Left), c.left ? horizontal[c.twin] : blankEdge)
            << "glyph " << c.glyph << " left";
        EXPECT_EQ(edgeOf(c.glyph, Right), c.right ? horizontal[c.twin] : blankEdge)
            << "glyph " << c.glyph << " right";
    }
}

TEST(Font, GamePicturesAreDrawnAndTellApart) {
    const int drawn[] = {1,   2,   3,   5,   7,   9,   10,  12,  13,  15,  22,  33,  47,  63,  92,  127,
                         141, 157, 161, 174, 175, 224, 225, 226, 227, 247, 249, 250, 251, 252, 253, 254};
    for (int g : drawn) EXPECT_GT(inkCount(g), 0) << "glyph " << g;
    // Pictures that could be mistaken for each other. A glyph takes 32 bytes, two for each of its
    // 16 rows, and one differing byte is enough to pass.
    const struct { int a, b; } pairs[] = {{1, 2}, {141, 161}, {224, 225}, {7, 10}, {250, 249}, {250, 251}};
    for (auto p : pairs)
        EXPECT_NE(std::vector<uint8_t>(fontBits + 32 * p.a, fontBits + 32 * p.a + 32),
                  std::vector<uint8_t>(fontBits + 32 * p.b, fontBits + 32 * p.b + 32))
            << p.a << " and " << p.b;
}

TEST(FontTexture, GlyphBitsLandInTheirBlocks) {
    // A font with one set bit per listed glyph, so a misplaced bit shows where it went.
    const struct {
        // The texture holds 16 glyphs across and 16 up, so a bit lands at x = 16 * (glyph % 16) +
        // column and y = 16 * (glyph / 16) + row. Glyph 0x41 is in block 1, 4: column 9, row 3
        // gives 25, 67.
        int glyph, column, row, texelX, texelY;
    } cases[] = {
        {0, 0, 0, 0, 0},      {1, 15, 0, 31, 0},       {16, 0, 15, 0, 31},
        {0x41, 9, 3, 25, 67}, {255, 15, 15, 255, 255}, {219, 8, 7, 184, 215},
    };
    std::vector<uint8_t> bits(8192, 0);
    // Within a row's two bytes the lowest bit is the leftmost column: column 9 is bit 1 of the
    // second byte.
    for (auto c : cases) bits[32 * c.glyph + 2 * c.row + c.column / 8] |= uint8_t(1 << (c.column % 8));
    std::vector<uint8_t> texels;
    buildFontTexels(texels, bits.data());
    ASSERT_EQ(texels.size(), 262144u);
    std::vector<uint8_t> expected(262144, 0);
    // A set bit becomes 255 in all four channels of its texel. The rest stays zero, and comparing
    // the whole array also catches a texel written in the wrong place.
    for (auto c : cases)
        for (int k = 0; k < 4; ++k) expected[4 * (256 * c.texelY + c.texelX) + k] = 255;
    EXPECT_EQ(texels, expected);
}

TEST(FontTexture, EmbeddedFullBlockIsOpaque) {
    // Glyph 219 sits in block 11, 13 of the texture, hence x from 176 and y from 208. Cell
    // backgrounds are drawn with this block, so a hole in it would show in any cell.
    const std::vector<uint8_t>& texels = fontTexels();
    for (int y = 208; y < 224; ++y)
        for (int x = 176; x < 192; ++x)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(texels[4 * (256 * y + x) + k], 255) << x << "," << y;
}

TEST(Cells, SetupCellViewRanges) {
    const struct {
        int ox, oy, w, h;
        // The first cell is the negated origin divided by 16 with the fraction dropped towards
        // zero; the end is rounded up and is itself outside. With origin 100 and width 1024 that
        // is -6.25 to -6 and 924 / 16 = 57.75 to 58.
        Point first, end;
    } cases[] = {
        {0, 0, 1024, 768, {0, 0}, {64, 48}},    {100, 0, 1024, 768, {-6, 0}, {58, 48}},
        {-100, 0, 1024, 768, {6, 0}, {71, 48}}, {-8, -8, 1023, 767, {0, 0}, {65, 49}},
        {0, 16, 1024, 768, {0, -1}, {64, 47}},  {0, 0, 0, 0, {0, 0}, {0, 0}},
    };
    for (auto c : cases) {
        CellView view;
        setupCellView(view, c.ox, c.oy, c.w, c.h);
        EXPECT_EQ(view.cellSize, (Point{16, 16}));
        EXPECT_EQ(view.origin, (Point{c.ox, c.oy}));
        EXPECT_EQ(view.firstCell, c.first) << c.ox << "," << c.oy;
        EXPECT_EQ(view.endCell, c.end) << c.ox << "," << c.oy;
    }
}

TEST(Cells, DrawGlyphAppendsBackgroundThenForegroundQuad) {
    resetGameGlobals();
    // Attribute 0x4E has background 4 in its high half and foreground 14 in its low half.
    drawGlyph(32, -16, 0x4E, 0x41);
    ASSERT_EQ(vertexBatch.size(), 8u);
    // Corners go round from the lower left: lower right, upper right, upper left. Both quads of a
    // cell use the same four positions.
    const float corners[4][2] = {{32, -16}, {48, -16}, {48, 0}, {32, 0}};
    // The background quad samples the full block, glyph 219 at column 11, row 13, so its colour
    // fills the cell. All coordinates are sixteenths, which a float holds exactly, so they can be
    // compared for equality.
    const float uvBack[4][2] = {
        {11 / 16.f, 13 / 16.f}, {12 / 16.f, 13 / 16.f}, {12 / 16.f, 14 / 16.f}, {11 / 16.f, 14 / 16.f}};
    const float uvFore[4][2] = {
        {1 / 16.f, 4 / 16.f}, {2 / 16.f, 4 / 16.f}, {2 / 16.f, 5 / 16.f}, {1 / 16.f, 5 / 16.f}};
    for (int i = 0; i < 8; ++i) {
        const GlyphVertex& v = vertexBatch[std::size_t(i)];
        // Vertices 0 to 3 are the background and 4 to 7 the glyph. This order matters, because
        // what is drawn later covers what came before.
        const Colour want = palette[i < 4 ? 4 : 14];
        const float(*uv)[2] = i < 4 ? uvBack : uvFore;
        EXPECT_EQ(v.x, corners[i % 4][0]) << i;
        EXPECT_EQ(v.y, corners[i % 4][1]) << i;
        EXPECT_EQ(v.z, 0.0f) << i;
        EXPECT_EQ(v.u, uv[i % 4][0]) << i;
        EXPECT_EQ(v.v, uv[i % 4][1]) << i;
        EXPECT_EQ(v.colour.r, want.r) << i;
        EXPECT_EQ(v.colour.g, want.g) << i;
        EXPECT_EQ(v.colour.b, want.b) << i;
        EXPECT_EQ(v.colour.a, 255) << i;
    }
}

TEST(Cells, OnlyCellsInsideTheViewAreDrawn) {
    CellView view;
    setupCellView(view, 100, -40, 320, 160);  // cells -6..13 by 2..12
    const struct {
        int x, y;
        bool drawn;
    } cases[] = {
        {-6, 2, true}, {-7, 2, false}, {13, 2, true}, {14, 2, false},
        {0, 2, true},  {0, 1, false},  {0, 12, true}, {0, 13, false},
    };
    ASSERT_EQ(view.firstCell, (Point{-6, 2}));
    ASSERT_EQ(view.endCell, (Point{14, 13}));
    for (auto c : cases) {
        // Without clearing, vertices of an earlier cell would be counted for this one.
        vertexBatch.clear();
        drawCell(view, c.x, c.y, 0x07, 'x');
        EXPECT_EQ(vertexBatch.size(), c.drawn ? 8u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(cellInView(view, c.x, c.y), c.drawn) << c.x << "," << c.y;
        if (c.drawn) {
            // Vertex 0 is the cell's lower-left corner: 16 pixels per cell plus the view's origin,
            // so cell -6 starts at -96 + 100 = 4.
            EXPECT_EQ(vertexBatch[0].x, float(16 * c.x + 100));
            EXPECT_EQ(vertexBatch[0].y, float(16 * c.y - 40));
        }
    }
}

TEST(Cells, DrawTextGlyphsAndClipping) {
    CellView view;
    setupCellView(view, 0, 0, 64, 16);  // four cells
    vertexBatch.clear();
    drawText(view, 0, 0, 0x07, "");
    EXPECT_TRUE(vertexBatch.empty());

    // The text starts in cell 2 of a view four cells wide, so 'a' and the line break are drawn and
    // the rest is cut off. The line break is drawn as glyph 10 and does not move to a new line.
    // The literal is split because b, c and d would otherwise be read as further hex digits.
    drawText(view, 2, 0, 0x07,
             "a\n\xAE"
             "bcd");  // runs past the right edge
    ASSERT_EQ(vertexBatch.size(), 16u);
    // The second division is between integers at first, so glyph 10 gives column 10 / 16 = 0.625
    // and row 0.
    const float newline = 10 % 16 / 16.0f, newlineRow = 10 / 16 / 16.0f;
    // Eight vertices per cell: 4 begins the glyph quad of 'a', 8 the background of the second cell
    // and 12 its glyph quad.
    EXPECT_EQ(vertexBatch[4].u, float('a' % 16) / 16.0f);
    EXPECT_EQ(vertexBatch[12].u, newline);
    EXPECT_EQ(vertexBatch[12].v, newlineRow);
    EXPECT_EQ(vertexBatch[8].x, 48.0f);

    vertexBatch.clear();
    // Cell -1 is left of the view and is skipped, yet the text moves on, so 'z' appears in cell 0.
    drawText(view, -1, 0, 0x07,
             "\xAE"
             "z");  // a byte above 127 is a glyph, not a negative index
    ASSERT_EQ(vertexBatch.size(), 8u);
    EXPECT_EQ(vertexBatch[4].u, float('z' % 16) / 16.0f);
}

namespace {

// A picture stores just red, green and blue, so the alpha is filled in as opaque.
Colour pixel(const Picture& p, int x, int y) {
    const uint8_t* c = pixelAt(p, x, y);
    return {c[0], c[1], c[2], 255};
}

bool sameColour(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// What a glyph cell at (x, y) must look like: ink in the foreground colour, the rest background;
// every pixel outside the listed cells black.
struct CellPicture {
    int x, y;
    uint8_t attribute, glyph;
};
// Works out each pixel from the font and palette without using the rasteriser. Cells are taken in
// list order and a later one overwrites want, the same way later quads cover earlier ones, so
// overlapping cells must be listed in the order they are drawn.
void expectCells(const Picture& picture, std::initializer_list<CellPicture> cells) {
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            Colour want = palette[0];
            for (const CellPicture& c : cells) {
                const int col = px - c.x, row = py - c.y;
                // This cell does not reach the pixel, so the colour found so far stands.
                if (col < 0 || col >= 16 || row < 0 || row >= 16) continue;
                want = palette[fontBit(fontBits, c.glyph, col, row) ? c.attribute & 15 : c.attribute >> 4];
            }
            // ASSERT ends this helper at the first wrong pixel, which avoids a message for each
            // pixel of a misplaced glyph.
            ASSERT_TRUE(sameColour(pixel(picture, px, py), want)) << "pixel " << px << "," << py;
        }
}

// Takes the same list as expectCells, so a test can pass one description to both. The batch is
// cleared first, since drawGlyph appends to it and paintPicture is given the whole of it.
Picture paintGlyphs(int width, int height, std::initializer_list<CellPicture> cells) {
    vertexBatch.clear();
    for (const CellPicture& c : cells) drawGlyph(c.x, c.y, c.attribute, c.glyph);
    Picture picture;
    paintPicture(picture, width, height, vertexBatch);
    return picture;
}

}  // namespace

TEST(Raster, GlyphCellIsBackgroundAndInk) {
    const CellPicture cases[] = {
        {0, 0, 0x1E, 'A'}, {7, 5, 0x70, 1}, {16, 16, 0x0F, 219}, {3, 9, 0x4F, 0}, {11, 2, 0xF0, 254},
    };
    for (const CellPicture& c : cases) {
        SCOPED_TRACE(int(c.glyph));
        expectCells(paintGlyphs(40, 36, {c}), {c});
    }
}

TEST(Raster, EqualNibblesDrawASolidBlock) {
    // With both halves of the attribute at 6, ink and background share a colour and the letter
    // must vanish without a trace at its outlines.
    const Picture picture = paintGlyphs(16, 16, {{0, 0, 0x66, 'W'}});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(sameColour(pixel(picture, x, y), palette[6])) << x << "," << y;
}

TEST(Raster, LaterCellsReplaceEarlierOnes) {
    // The third cell repeats the position of the first, so it must hide that one wholly and also
    // cover the part of the second that it overlaps.
    const Picture picture = paintGlyphs(48, 32, {{8, 4, 0x2E, 'M'}, {16, 8, 0x0D, '/'}, {8, 4, 0x70, 'o'}});
    expectCells(picture, {{8, 4, 0x2E, 'M'}, {16, 8, 0x0D, '/'}, {8, 4, 0x70, 'o'}});
}

TEST(Raster, CellsPartlyOutsideAreClipped) {
    // The first two cells are cut by the left and bottom edges and by the right edge. The last two
    // touch the picture from outside, at x = -16 and at y = 36 of 36, and must leave it black.
    const CellPicture cases[] = {
        {-5, -3, 0x1F, 'Q'}, {30, 20, 0x2F, 201}, {-16, 0, 0x4F, 'X'}, {0, 36, 0x4F, 'X'}};
    for (const CellPicture& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        expectCells(paintGlyphs(40, 36, {c}), {c});
    }
}

TEST(Raster, AdjacentCellsLeaveNoSeam) {
    // A crossing of double walls: on both sides of every cell boundary the strokes line up.
    const Picture picture = paintGlyphs(48, 48,
                                        {{0, 16, 0x07, 205},
                                         {16, 16, 0x07, 206},
                                         {32, 16, 0x07, 205},
                                         {16, 32, 0x07, 186},
                                         {16, 0, 0x07, 186}});
    // Attribute 0x07 draws in palette colour 7 on colour 0, so this tells strokes from background.
    auto ink = [&](int x, int y) { return sameColour(pixel(picture, x, y), palette[7]); };
    int across = 0, along = 0;
    // The middle cell covers pixels 16 to 31 both ways, so its borders lie between 15 and 16 and
    // between 31 and 32.
    for (int i = 16; i < 32; ++i) {
        EXPECT_EQ(ink(15, i), ink(16, i)) << "row " << i;
        EXPECT_EQ(ink(31, i), ink(32, i)) << "row " << i;
        EXPECT_EQ(ink(i, 15), ink(i, 16)) << "column " << i;
        EXPECT_EQ(ink(i, 31), ink(i, 32)) << "column " << i;
        across += ink(15, i) && ink(32, i);
        along += ink(i, 15) && ink(i, 32);
    }
    // Blank borders would agree with each other too, so some strokes must really cross the middle
    // cell from side to side and from bottom to top.
    EXPECT_GE(across, 2);
    EXPECT_GE(along, 4);
}

namespace {

// A texture of one colour, so coverage and blending show without a font.
std::vector<uint8_t> flatTexels(uint8_t value, uint8_t alpha) {
    std::vector<uint8_t> t(262144, value);
    // The alpha is the last of a texel's four bytes; the first three keep the value set above.
    for (std::size_t i = 3; i < t.size(); i += 4) t[i] = alpha;
    return t;
}

// Corners go round from the lower left, the order drawQuads is given throughout. By default the
// whole texture is spread over the quad.
std::vector<GlyphVertex> quad(float x0, float y0, float x1, float y1, Colour colour, float u0 = 0,
                              float v0 = 0, float u1 = 1, float v1 = 1) {
    return {{u0, v0, colour, x0, y0, 0},
            {u1, v0, colour, x1, y0, 0},
            {u1, v1, colour, x1, y1, 0},
            {u0, v1, colour, x0, y1, 0}};
}

// Looks at red alone, so it suits pictures drawn in a colour with red in it over black. Rows are
// stored bottom up and are therefore read from the last to the first.
std::string coverage(const Picture& p) {
    std::string rows;
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) rows += pixelAt(p, x, y)[0] ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

}  // namespace

TEST(Raster, CoversPixelsWhoseCentresAreInside) {
    // Printed top row first. Centres on the left or top edge are in, on the right or bottom edge out.
    const struct {
        float x0, y0, x1, y1;
        const char* covered;
    } cases[] = {
        {1, 1, 3, 2, "....\n....\n.##.\n....\n"},
        {0.5f, 0.5f, 2.5f, 2.5f, "....\n##..\n##..\n....\n"},
        {1.4f, 0.6f, 3.6f, 3.4f, "....\n.###\n.###\n....\n"},
        {-2, -2, 1.5f, 9, "#...\n#...\n#...\n#...\n"},
        {2, 1, 2.4f, 3, "....\n....\n....\n....\n"},
        // Snapped to 1/256 with halves away from zero: the left edge moves past the centre at 0.5.
        {0.5f + 0.5f / 256, 0, 2, 1, "....\n....\n....\n.#..\n"},
        {0.5f + 0.49f / 256, 0, 2, 1, "....\n....\n....\n##..\n"},
        // A corner that is not a number leaves the quad out.
        {std::numeric_limits<float>::quiet_NaN(), 0, 2, 1, "....\n....\n....\n....\n"},
    };
    const Colour white{255, 255, 255, 255};
    for (auto c : cases) {
        Picture picture;
        clearPicture(picture, 4, 4);
        const std::vector<GlyphVertex> q = quad(c.x0, c.y0, c.x1, c.y1, white);
        drawQuads(picture, q.data(), q.size(), flatTexels(255, 255));
        EXPECT_EQ(coverage(picture), c.covered) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

TEST(Raster, SharedEdgesAreBlendedOnce) {
    // Half-transparent grey over grey: a pixel drawn twice would come out brighter.
    const std::vector<uint8_t> texels = flatTexels(128, 128);
    const Colour grey{100, 100, 100, 255};
    std::vector<GlyphVertex> quads;
    // The edge at 7.5 runs through the centres of pixel column 7, where both neighbours have a
    // claim. The third quad lies on top of the other two along y = 16.
    for (auto q : {quad(0, 0, 7.5f, 16, grey), quad(7.5f, 0, 16, 16, grey), quad(0, 16, 16, 20.25f, grey)})
        quads.insert(quads.end(), q.begin(), q.end());
    // A tilted quad whose diagonal runs through pixel centres.
    const std::vector<GlyphVertex> tilted = {
        {0, 0, grey, 20, 2, 0}, {1, 0, grey, 30, 4, 0}, {1, 1, grey, 28, 14, 0}, {0, 1, grey, 18, 12, 0}};
    quads.insert(quads.end(), tilted.begin(), tilted.end());
    Picture picture;
    clearPicture(picture, 32, 24);
    drawQuads(picture, quads.data(), quads.size(), texels);
    // Once: 100 * 128 / 255 rounded = 50 over black.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            // A second layer would give 50 + 50 * 127 / 255, about 75, so any value other than 0
            // and 50 points to a pixel blended twice.
            const int v = pixelAt(picture, x, y)[0];
            ASSERT_TRUE(v == 0 || v == 50) << x << "," << y << " is " << v;
        }
    // Pixel 7 has its centre on the shared edge and must be drawn by one of the quads. Row 20 has
    // its centre at 20.5, above the upper edge at 20.25, and stays black.
    EXPECT_EQ(pixelAt(picture, 7, 3)[0], 50);
    EXPECT_EQ(pixelAt(picture, 15, 20)[0], 0);
    EXPECT_EQ(pixelAt(picture, 25, 8)[0], 50);
}

TEST(Raster, RectanglesMatchTheirTwoTriangles) {
    // Upright rectangles take a shortcut; it must give the pixels of the two triangles
    // (0, 1, 3) and (1, 2, 3), each drawn here as a quad with a repeated corner.
    const Colour tint{200, 150, 100, 255};
    const struct {
        float x0, y0, x1, y1, u0, v0, u1, v1;
    } cases[] = {
        {3, 2, 19, 18, 0.25f, 0.5f, 0.3125f, 0.5625f},    {-4.5f, 1.5f, 9.25f, 30, 0.5f, 0.0f, 0.6f, 0.2f},
        {20.5f, 7.5f, 33.5f, 40, 0.0f, 0.0f, 1.0f, 1.0f}, {30, 20, 2, 4, 0.6875f, 0.8125f, 0.75f, 0.875f},
        {0, 0, 32, 32, 0.125f, 0.25f, 0.1875f, 0.3125f},  {25, 3, 5.5f, 20, 0.25f, 0.0f, 0.3125f, 0.0625f},
    };
    const std::vector<uint8_t> seeThrough = flatTexels(96, 128);
    for (const std::vector<uint8_t>* t : {&fontTexels(), &seeThrough}) {
        for (auto c : cases) {
            const std::vector<GlyphVertex> q = quad(c.x0, c.y0, c.x1, c.y1, tint, c.u0, c.v0, c.u1, c.v1);
            // Repeating q[3] makes the second triangle of each of these quads empty. The first
            // four vertices leave triangle 0, 1, 3 and the last four leave 1, 2, 3.
            const std::vector<GlyphVertex> triangles = {q[0], q[1], q[3], q[3], q[1], q[2], q[3], q[3]};
            Picture whole, split;
            clearPicture(whole, 32, 24);
            clearPicture(split, 32, 24);
            drawQuads(whole, q.data(), q.size(), *t);
            drawQuads(split, triangles.data(), triangles.size(), *t);
            EXPECT_EQ(whole.rgb, split.rgb) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        }
    }
}

TEST(Raster, CellsDrawnWholeMatchTheirQuadsDrawnOneByOne) {
    // A background quad followed by a glyph quad over the same pixels is drawn as one span per
    // row; it must give what the two quads give drawn separately, in every shape such a pair takes.
    const Colour back{168, 84, 0, 255}, fore{84, 254, 254, 255}, faint{200, 100, 50, 128};
    // Glyph 219 is at column 11, row 13 of the texture and 'B', number 66, at column 2, row 4; g
    // is the width of one glyph in texture coordinates.
    const float g = 0.0625f, bu = 11 * g, bv = 13 * g, fu = 2 * g, fv = 4 * g;  // glyphs 219 and 'B'
    const struct {
        const char* name;
        float x0, y0, x1, y1;
        Colour backColour, foreColour;
        float foreU, foreV, foreSize;
    } cases[] = {
        {"a cell on the grid", 16, 16, 32, 32, back, fore, fu, fv, g},
        {"off the grid by fractions", 3.25f, 5.75f, 19.25f, 21.75f, back, fore, fu, fv, g},
        {"clipped at the lower left", -7, -9, 9, 7, back, fore, fu, fv, g},
        {"clipped at the upper right", 40, 26, 56, 42, back, fore, fu, fv, g},
        {"stretched twice", 4, 4, 36, 36, back, fore, fu, fv, g},
        {"sampling two glyphs", 8, 8, 24, 24, back, fore, fu + g / 2, fv + g / 2, g},
        {"wrapping round the texture", 0, 16, 16, 32, back, fore, fu - 1, fv + 2, g},
        {"see-through glyph colour", 16, 0, 32, 16, back, faint, fu, fv, g},
        {"see-through background", 16, 0, 32, 16, faint, fore, fu, fv, g},
        {"wider than a span", 0, 0, 70, 16, back, fore, fu, fv, g},
    };
    // These texels are half transparent, so with them even the background quad lets the old
    // picture show through.
    const std::vector<uint8_t> greys = flatTexels(96, 128);
    for (const std::vector<uint8_t>* t : {&fontTexels(), &greys})
        for (auto c : cases) {
            std::vector<GlyphVertex> quads =
                quad(c.x0, c.y0, c.x1, c.y1, c.backColour, bu, bv, bu + g, bv + g);
            const std::vector<GlyphVertex> glyph = quad(c.x0, c.y0, c.x1, c.y1, c.foreColour, c.foreU,
                                                        c.foreV, c.foreU + c.foreSize, c.foreV + c.foreSize);
            quads.insert(quads.end(), glyph.begin(), glyph.end());
            Picture whole, oneByOne;
            clearPicture(whole, 48, 40);
            clearPicture(oneByOne, 48, 40);
            for (Picture* p : {&whole, &oneByOne})
                for (std::size_t i = 0; i < p->rgb.size(); ++i) p->rgb[i] = uint8_t(i * 37 % 251);
            drawQuads(whole, quads.data(), quads.size(), *t);
            // Two separate calls with one quad each keep background and glyph from being handled
            // together, which gives the reference result.
            drawQuads(oneByOne, quads.data(), 4, *t);
            drawQuads(oneByOne, quads.data() + 4, 4, *t);
            EXPECT_EQ(whole.rgb, oneByOne.rgb) << c.name << (t == &greys ? ", grey texels" : ", font texels");
        }
}

TEST(Raster, BlendsOverWhatIsThere) {
    Picture picture;
    clearPicture(picture, 2, 1);
    const std::vector<GlyphVertex> under = quad(0, 0, 2, 1, {200, 100, 0, 255});
    drawQuads(picture, under.data(), under.size(), flatTexels(255, 255));
    const std::vector<GlyphVertex> over = quad(0, 0, 1, 1, {255, 255, 255, 255});
    // The texel colour is added as it is and the old colour is scaled by what the alpha leaves:
    // red is 51 + 200 * 0.8 = 211, green 51 + 100 * 0.8 = 131. The quad ends at x = 1, so the
    // second pixel keeps its 200.
    drawQuads(picture, over.data(), over.size(), flatTexels(51, 51));  // 20% white, 20% opaque
    EXPECT_EQ(pixel(picture, 0, 0).r, 51 + 160);
    EXPECT_EQ(pixel(picture, 0, 0).g, 51 + 80);
    EXPECT_EQ(pixel(picture, 0, 0).b, 51);
    EXPECT_EQ(pixel(picture, 1, 0).r, 200);
}

TEST(Raster, SamplesTheNearestTexelWithWrapping) {
    // Glyph 'B' stretched over 32 x 32 pixels: each texel covers a 2 x 2 block.
    const Colour white{255, 255, 255, 255};
    const float u0 = 2 / 16.0f, v0 = 4 / 16.0f;
    // Whole-number shifts move the coordinates to another repeat of the texture and must give the
    // same picture. u and v are shifted in opposite directions, so both signs are tried on both
    // axes.
    const struct { float shift; } cases[] = {{0.0f}, {1.0f}, {-3.0f}};
    for (auto c : cases) {
        Picture picture;
        clearPicture(picture, 32, 32);
        const std::vector<GlyphVertex> q = quad(0, 0, 32, 32, white, u0 + c.shift, v0 - c.shift,
                                                u0 + c.shift + 0.0625f, v0 - c.shift + 0.0625f);
        drawQuads(picture, q.data(), q.size(), fontTexels());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(pixelAt(picture, x, y)[0] != 0, fontBit(fontBits, 'B', x / 2, y / 2))
                    << "shift " << c.shift << " pixel " << x << "," << y;
    }
}

TEST(Raster, BitmapRowsAreBottomUpBgrPadded) {
    const struct {
        // Three bytes per pixel, rounded up to a multiple of four: width 5 needs 15 and takes 16,
        // width 1023 needs 3069 and takes 3072.
        int width;
        std::size_t rowSize;
    } sizes[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {1023, 3072}, {1024, 3072}};
    for (auto s : sizes) EXPECT_EQ(bitmapRowSize(s.width), s.rowSize) << s.width;

    Picture picture;
    clearPicture(picture, 3, 2);
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = uint8_t(i + 1);
    // Within a pixel the bytes change from red, green, blue to blue, green, red, so 1, 2, 3
    // becomes 3, 2, 1. Nine bytes of pixels are followed by three zeros. The rows keep their
    // order, because the picture is already stored bottom row first.
    const std::vector<uint8_t> want = {3,  2,  1,  6,  5,  4,  9,  8,  7,  0, 0, 0,
                                       12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
    EXPECT_EQ(bitmapRows(picture), want);
}

namespace {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes with the lowest first. The bytes are widened before shifting, since shifting a
// plain int by 24 could run into its sign bit. The caller makes sure that at + 3 is inside the
// data.
uint32_t le32(const std::vector<uint8_t>& d, std::size_t at) {
    return d[at] | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

}  // namespace

TEST(Capture, FileNamesCountOnAcrossToggles) {
    resetGameGlobals();
    toggleFrameCapture();
    EXPECT_TRUE(frameCaptureOn);
    EXPECT_EQ(nextCaptureFileName(), "dusklin0000.bmp");
    EXPECT_EQ(nextCaptureFileName(), "dusklin0001.bmp");
    EXPECT_EQ(nextCaptureFileName(), "dusklin0002.bmp");
    toggleFrameCapture();
    // Three toggles from off end at off again; the counter is untouched by them, so the next name
    // is 0003 and no earlier file is overwritten.
    toggleFrameCapture();
    toggleFrameCapture();
    EXPECT_FALSE(frameCaptureOn);
    toggleFrameCapture();
    EXPECT_EQ(nextCaptureFileName(), "dusklin0003.bmp");
    // The number is padded to at least four digits and simply grows longer from 10000 on.
    captureCounter = 9999;
    EXPECT_EQ(nextCaptureFileName(), "dusklin9999.bmp");
    EXPECT_EQ(nextCaptureFileName(), "dusklin10000.bmp");
    EXPECT_EQ(captureCounter, 10001);
    captureCounter = 2147483647;
    EXPECT_EQ(nextCaptureFileName(), "dusklin2147483647.bmp");
}

TEST(Capture, BitmapHeaderFields) {
    TempDir dir;
    const std::filesystem::path file = dir.path / "frame.bmp";
    // Two rows of two pixels: six bytes and two of padding each, 16 in all. With the 54 header
    // bytes the file size is 70.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    ASSERT_TRUE(writeBitmapFile(file.string().c_str(), 2, 2, pixels.data(), pixels.size()));
    const std::vector<uint8_t> d = fileBytes(file);
    // clang-format off
    const std::vector<uint8_t> header = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // type, file size, reserved, data offset
        40, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,            // info size, width, height
        1, 0,  24, 0,  0, 0, 0, 0,  16, 0, 0, 0,          // planes, bits, compression, data size
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  // resolutions, colours
    };
    // clang-format on
    ASSERT_EQ(d.size(), 70u);
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 54), header);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 54, d.end()), pixels);
}

TEST(Capture, StartSizeFrameFile) {
    TempDir dir;
    const struct {
        int width, height;
        uint32_t rowSize;
    } cases[] = {{1024, 768, 3072}, {1023, 768, 3072}, {5, 3, 16}};
    for (auto c : cases) {
        Picture picture;
        clearPicture(picture, c.width, c.height);
        picture.rgb[0] = 0xAA;  // the bottom-left pixel's red comes first in the file, as its third byte
        const std::filesystem::path file = dir.path / ("frame" + std::to_string(c.width) + ".bmp");
        ASSERT_TRUE(captureFrame(picture, file.string().c_str()));
        const std::vector<uint8_t> d = fileBytes(file);
        const uint32_t dataSize = c.rowSize * uint32_t(c.height);
        ASSERT_EQ(d.size(), 54 + dataSize) << c.width;
        // The offsets are those of the file size, width, height and data size. For 1024 by 768 the
        // data takes 3072 * 768 = 2359296 bytes and the file 2359350.
        EXPECT_EQ(le32(d, 2), 54 + dataSize);
        EXPECT_EQ(le32(d, 18), uint32_t(c.width));
        EXPECT_EQ(le32(d, 22), uint32_t(c.height));
        EXPECT_EQ(le32(d, 34), dataSize);
        EXPECT_EQ(d[54 + 2], 0xAA);
        EXPECT_EQ(d[54 + 1], 0);
    }
}

TEST(Capture, UncreatableFileIsSkipped) {
    TempDir dir;
    const std::vector<uint8_t> pixels(4, 0);
    // The folder "missing" is not created, so opening the file has to fail. The call must report
    // that by returning false.
    const std::filesystem::path file = dir.path / "missing" / "frame.bmp";
    EXPECT_FALSE(writeBitmapFile(file.string().c_str(), 1, 1, pixels.data(), pixels.size()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Cells, ReadingACellBackGivesWhatWasDrawn) {
    const struct {
        int x, y;
        uint8_t attribute, glyph;
    } cases[] = {
        {0, 0, 0x00, 0}, {16, 32, 0x0F, 'A'}, {-16, 48, 0x70, 255}, {1008, 752, 0xF0, 219}, {5, 7, 0x1E, 15}};
    for (auto c : cases) {
        vertexBatch.clear();
        drawGlyph(c.x, c.y, c.attribute, c.glyph);
        // readCell works backwards from the eight vertices of a cell to its position, glyph and
        // attribute, so it has to be kept in step with drawGlyph.
        const DrawnCell cell = readCell(vertexBatch.data());
        EXPECT_EQ(cell.x, c.x);
        EXPECT_EQ(cell.y, c.y);
        EXPECT_EQ(cell.glyph, c.glyph);
        EXPECT_EQ(cell.attribute, c.attribute);
    }
    // The batch still holds the last cell of the loop. Vertex 4 belongs to its glyph quad, so this
    // spoils the foreground colour, and an attribute that cannot be found is given as -1.
    vertexBatch[4].colour = {1, 2, 3, 255};
    EXPECT_EQ(readCell(vertexBatch.data()).attribute, -1) << "a colour outside the palette";
    // Leaves no altered vertices behind in the shared batch.
    vertexBatch.clear();
}

// ---- the calls every front end shares ------------------------------------------------------

TEST(ConsoleDefaults, DebugPrintFormatsCutsAndHandsOnOneLine) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Key 116 pressed\n", "Key 116 pressed\n"},
        {"", ""},
        {std::string(511, 'x'), std::string(511, 'x')},
        {std::string(512, 'x'), std::string(511, 'x')},  // the buffer keeps room for its end
        {std::string(2000, 'y'), std::string(511, 'y')},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        // The text goes in as an argument and not as the format, so what is measured is the length
        // of the formatted result. An empty text still has to arrive as one line.
        debugPrint("%s", c.text.c_str());
        ASSERT_EQ(fakeConsole.debugLines.size(), 1u) << c.text.size();
        EXPECT_EQ(fakeConsole.debugLines[0], c.expected) << c.text.size();
    }
    resetGameGlobals();
    debugPrint("Key Ctrl+%d pressed\n", 65);
    EXPECT_EQ(fakeConsole.debugLines, std::vector<std::string>{"Key Ctrl+65 pressed\n"});
}

TEST(ConsoleDefaults, CtrlIsTheControlKey) {
    for (bool down : {false, true}) {
        resetGameGlobals();
        // Set after the reset, so that the reset cannot undo it; isCtrlDown must then follow the
        // console's key state both ways.
        fakeConsole.ctrlDown = down;
        EXPECT_EQ(isCtrlDown(), down);
    }
}
