#pragma once
// The embedded 256-glyph font, 16 x 16 pixels per glyph, 32 bytes per glyph.
// Row 0 is a glyph's bottom row; in a row, byte 0 holds columns 0-7 and byte 1 columns 8-15,
// and column c is the bit 1 << (c % 8), so the lowest bit is the leftmost pixel.
#include <cstdint>

constexpr int fontGlyphSize = 16;
constexpr int fontGlyphBytes = 32;
constexpr int fontGlyphCount = 256;

extern const uint8_t fontBits[fontGlyphBytes * fontGlyphCount];

inline bool fontBit(const uint8_t* bits, int glyph, int column, int row) {
    return (bits[fontGlyphBytes * glyph + 2 * row + column / 8] >> (column % 8)) & 1;
}
