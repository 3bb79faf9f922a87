/*
 * Turns a console font file into glyph bitmaps plus a map from Unicode characters to glyph
 * numbers, and looks up single pixels in the result. readConsoleFont loads the whole file, tells
 * the two header forms apart by their first bytes and reduces both to the same offsets and sizes,
 * so one check covers them before glyphs are copied. The character table, if the header flags one,
 * starts right after the last glyph and is read in that version's encoding.
 */
#include "tools/fontconv/console_font.h"

#include <zlib.h>

namespace {

bool readWholeFile(const char* path, std::vector<uint8_t>& data) {
    gzFile file = gzopen(path, "rb");  // also reads files that are not compressed
    if (!file) return false;
    uint8_t buffer[65536];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    // gzread gives 0 at the end of the data and a negative number on an error, so a broken stream
    // fails here even after some bytes arrived.
    const bool ok = n == 0;
    gzclose(file);
    return ok;
}

uint32_t le32(const std::vector<uint8_t>& d, std::size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Version 1: 16-bit entries per glyph, 0xFFFE starts sequences (skipped), 0xFFFF ends the glyph.
void readTable1(const std::vector<uint8_t>& d, std::size_t at, ConsoleFont& font) {
    int glyph = 0;
    bool inSequence = false;
    while (glyph < int(font.glyphs.size()) && at + 1 < d.size()) {
        const uint32_t v = d[at] | uint32_t(d[at + 1]) << 8;
        at += 2;
        if (v == 0xFFFF) {
            ++glyph;
            inSequence = false;
        } else if (v == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence) {
            // emplace leaves an existing entry alone: a character listed under glyphs 5 and 9
            // stays with 5.
            font.glyphFor.emplace(v, glyph);
        }
    }
}

// Version 2: UTF-8 per glyph, 0xFE starts sequences (skipped), 0xFF ends the glyph.
void readTable2(const std::vector<uint8_t>& d, std::size_t at, ConsoleFont& font) {
    int glyph = 0;
    bool inSequence = false;
    while (glyph < int(font.glyphs.size()) && at < d.size()) {
        const uint8_t b = d[at];
        if (b == 0xFF) {
            ++glyph;
            inSequence = false;
            ++at;
            continue;
        }
        if (b == 0xFE) {
            inSequence = true;
            ++at;
            continue;
        }
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // An invalid lead byte or a character cut off by the end of the data stops the table;
        // entries read so far stay and the font still loads.
        if (length == 0 || at + length > d.size()) return;
        // Keeps the lead byte's payload bits: for length 2 the mask is 0x1F, so C3 A9 gives 3,
        // then 3 << 6 | 0x29 = 0xE9.
        uint32_t v = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) v = v << 6 | (d[at + k] & 0x3F);
        at += length;
        if (!inSequence) font.glyphFor.emplace(v, glyph);
    }
}

}  // namespace

bool readConsoleFont(const char* path, ConsoleFont& font, std::string& error) {
    std::vector<uint8_t> d;
    if (!readWholeFile(path, d)) {
        error = std::string("cannot read ") + path;
        return false;
    }
    font = ConsoleFont{};
    std::size_t glyphsAt = 0, count = 0, charSize = 0;
    bool hasTable = false, version2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 1) ? 512 : 256;
        hasTable = (d[2] & 6) != 0;
        charSize = d[3];
        font.width = 8;
        font.height = int(charSize);
        glyphsAt = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        version2 = true;
        glyphsAt = le32(d, 8);
        hasTable = le32(d, 12) & 1;
        count = le32(d, 16);
        charSize = le32(d, 20);
        font.height = int(le32(d, 24));
        font.width = int(le32(d, 28));
    } else {
        error = std::string(path) + " is not a console font";
        return false;
    }
    // Rows are padded to whole bytes: a width of 9 takes 2.
    font.bytesPerRow = (font.width + 7) / 8;
    if (font.width <= 0 || font.height <= 0 || count > 65536 ||
        charSize != std::size_t(font.bytesPerRow * font.height) || glyphsAt + count * charSize > d.size()) {
        error = std::string(path) + " is damaged";
        return false;
    }
    for (std::size_t g = 0; g < count; ++g) {
        const auto first = d.begin() + std::ptrdiff_t(glyphsAt + g * charSize);
        font.glyphs.emplace_back(first, first + std::ptrdiff_t(charSize));
    }
    if (hasTable) {
        const std::size_t tableAt = glyphsAt + count * charSize;
        version2 ? readTable2(d, tableAt, font) : readTable1(d, tableAt, font);
    }
    return true;
}

bool consoleFontPixel(const ConsoleFont& font, int glyph, int column, int rowFromTop) {
    // Column 10 is in the row's second byte, at bit 7 - 2 = 5.
    const uint8_t byte =
        font.glyphs[std::size_t(glyph)][std::size_t(rowFromTop * font.bytesPerRow + column / 8)];
    return (byte >> (7 - column % 8)) & 1;
}
