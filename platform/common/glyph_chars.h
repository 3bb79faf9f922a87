#pragma once
// What a text terminal shows for each of the font's glyphs.
#include <cstdint>

struct GlyphChar {
    char32_t unicode;  // one printable character of single width
    char ascii;        // a look-alike for terminals without UTF-8
};
extern const GlyphChar glyphChars[256];
