/*
 * Reads a text file of drawn glyphs line by line, with rowsLeft deciding whether a line is a
 * picture row or may be a header, comment or blank. Pictures are appended to the caller's vector,
 * and on an error those already added stay there, the last perhaps incomplete.
 */
#include "tools/fontconv/glyph_pictures.h"

#include <fstream>
#include <sstream>

bool readGlyphPictures(const char* path, std::vector<GlyphPicture>& pictures, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    auto fail = [&](int line, const std::string& what) {
        error = std::string(path) + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    std::string line;
    int lineNumber = 0, rowsLeft = 0;
    bool seen[256] = {};
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before the blank and ';' skip, so neither kind of line may stand inside a
        // picture.
        if (rowsLeft > 0) {
            if (line.size() != 16 || line.find_first_not_of("#.") != std::string::npos)
                return fail(lineNumber, "a row must be 16 of '#' and '.'");
            // rowsLeft runs from 16 down to 1, filling rows 0 to 15.
            pictures.back().rows[std::size_t(16 - rowsLeft)] = line;
            --rowsLeft;
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string keyword;
        int code = -1;
        words >> keyword >> code;
        if (keyword != "glyph" || !words || code < 0 || code > 255)
            return fail(lineNumber, "expected \"glyph <code 0-255> <name>\"");
        if (seen[code]) return fail(lineNumber, "glyph " + std::to_string(code) + " drawn twice");
        seen[code] = true;
        GlyphPicture picture;
        picture.code = code;
        // A header without a name is accepted and leaves it empty.
        std::getline(words >> std::ws, picture.name);
        pictures.push_back(picture);
        rowsLeft = 16;
    }
    if (rowsLeft > 0) return fail(lineNumber, "the last picture has fewer than 16 rows");
    return true;
}
