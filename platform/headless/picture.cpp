/*
 * Turns a frame's glyph quads into an RGB buffer in plain memory and encodes that buffer for
 * files. renderPicture paints the quads in batch order through fillCell, so a later quad covers an
 * earlier one. Frame coordinates count y up from the bottom while the buffer stores the top row
 * first: fillCell makes that flip, bitmapPixels undoes it, and writePng keeps the stored order.
 */
#include "platform/headless/picture.h"

#include <png.h>

#include <cmath>
#include <cstdio>

// Until the game's font is in the library only fully inked cells show their glyph colour.
static bool ink(int glyph, int, int) { return glyph == 219; }

static void fillCell(Picture& p, int x, int y, Colour colour, int glyph) {
    for (int row = 0; row < 16; ++row) {
        const int py = y + row;
        if (py < 0 || py >= p.height) continue;
        // Frame y 0 is the last stored row: with height 32, py 0 lands in row 31 and py 31 in row
        // 0.
        uint8_t* line = &p.rgb[std::size_t(p.height - 1 - py) * std::size_t(p.width) * 3];
        for (int column = 0; column < 16; ++column) {
            const int px = x + column;
            if (px < 0 || px >= p.width || !ink(glyph, column, row)) continue;
            line[px * 3] = colour.r;
            line[px * 3 + 1] = colour.g;
            line[px * 3 + 2] = colour.b;
        }
    }
}

// Every quad of the batch is one glyph's 16 x 16 texture block at a whole pixel position; the
// glyph is read back from the block's lower-left texture corner.
Picture renderPicture(const Frame& frame) {
    Picture p;
    p.width = frame.width;
    p.height = frame.height;
    p.rgb.assign(std::size_t(p.width) * std::size_t(p.height) * 3, 0);
    for (std::size_t i = 0; i + 4 <= frame.vertices.size(); i += 4) {
        const GlyphVertex& v = frame.vertices[i];
        // u gives the column and v the row in a 16 by 16 grid of glyphs: u = 11/16 and v = 13/16
        // give 11 + 16 * 13 = 219.
        const int glyph = int(std::lround(v.u * 16.0f)) + 16 * int(std::lround(v.v * 16.0f));
        fillCell(p, int(std::lround(v.x)), int(std::lround(v.y)), v.colour, glyph & 255);
    }
    return p;
}

std::vector<uint8_t> bitmapPixels(const Picture& picture) {
    // Width 5 needs 15 bytes and gets 16; the spare byte stays zero.
    const std::size_t rowSize = (std::size_t(picture.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> pixels(rowSize * std::size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* from =
            &picture.rgb[std::size_t(picture.height - 1 - y) * std::size_t(picture.width) * 3];
        uint8_t* to = &pixels[std::size_t(y) * rowSize];
        for (int x = 0; x < picture.width; ++x) {
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    return pixels;
}

bool writePng(const std::string& fileName, const Picture& picture) {
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so one branch cleans up after failed
    // creation and after a failure in the calls below. Testing info first keeps png_jmpbuf away
    // from a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, &picture.rgb[std::size_t(y) * std::size_t(picture.width) * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    return std::fclose(file) == 0;
}
