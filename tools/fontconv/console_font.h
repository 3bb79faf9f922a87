#pragma once
// Linux console fonts (PSF versions 1 and 2, plain or gzip-compressed) with their Unicode tables.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ConsoleFont {
    int width = 0, height = 0, bytesPerRow = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // rows top to bottom, leftmost pixel in the high bit
    std::map<uint32_t, int> glyphFor;          // Unicode character to its first glyph
};

bool readConsoleFont(const char* path, ConsoleFont& font, std::string& error);
bool consoleFontPixel(const ConsoleFont& font, int glyph, int column, int rowFromTop);
