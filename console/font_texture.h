#pragma once
// The font as one 256 x 256 RGBA texture: glyph g in block column g % 16 and block row g / 16,
// each block's bottom glyph row in its first texel row. Ink is (255, 255, 255, 255), the rest 0.
// Texel (x, y) starts at byte 4 * (256 * y + x); row 0 is texture row 0 (v = 0).
#include <cstdint>
#include <vector>

#include "console/font.h"

constexpr int fontTextureSize = 256;

void buildFontTexels(std::vector<uint8_t>& texels, const uint8_t* bits = fontBits);
// Built once from the embedded font, for software drawing.
const std::vector<uint8_t>& fontTexels();
