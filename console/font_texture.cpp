/*
 * Unpacks the one-bit font into RGBA texels, clearing everything first so that only inked pixels
 * need writing.
 */
#include "console/font_texture.h"

#include <algorithm>

void buildFontTexels(std::vector<uint8_t>& texels, const uint8_t* bits) {
    texels.assign(4 * fontTextureSize * fontTextureSize, 0);
    for (int g = 0; g < fontGlyphCount; ++g)
        for (int r = 0; r < fontGlyphSize; ++r)
            for (int c = 0; c < fontGlyphSize; ++c) {
                if (!fontBit(bits, g, c, r)) continue;
                // Glyph 65, column 3, row 2 lands at x = 16 + 3 = 19, y = 64 + 2 = 66.
                const int x = 16 * (g % 16) + c, y = 16 * (g / 16) + r;
                uint8_t* texel = &texels[4 * (fontTextureSize * y + x)];
                std::fill(texel, texel + 4, uint8_t(255));
            }
}

const std::vector<uint8_t>& fontTexels() {
    // Built on the first call; later calls return the same vector.
    static const std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> t;
        buildFontTexels(t);
        return t;
    }();
    return texels;
}
