#pragma once
// Hand-drawn 16 x 16 glyphs: "glyph <code> <name>" and then 16 rows, top row first, of 16
// characters each, '#' for ink and '.' for none. Lines starting with ';' and blank lines are skipped.
#include <array>
#include <string>
#include <vector>

struct GlyphPicture {
    int code = 0;
    std::string name;
    std::array<std::string, 16> rows;
};

bool readGlyphPictures(const char* path, std::vector<GlyphPicture>& pictures, std::string& error);
