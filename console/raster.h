#pragma once
// The software picture: the vertex batch drawn exactly as the window's fixed GL state draws it,
// for screenshots, golden pictures and front ends without OpenGL.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/cells.h"

// An RGB picture of the client area: 3 bytes per pixel (red, green, blue), rows packed without
// padding from the window's bottom row upward, as the y-up pixel projection sees them. Pixel
// (x, y) starts at byte 3 * (y * width + x); row 0 is the bottom row on screen.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline const uint8_t* pixelAt(const Picture& picture, int x, int y) {
    return &picture.rgb[3 * (std::size_t(y) * std::size_t(picture.width) + std::size_t(x))];
}

// Resizes the picture and clears it to black, the default clear colour.
void clearPicture(Picture& picture, int width, int height);

// Draws count / 4 quads over the picture the way the fixed state does: pixel projection
// (one unit a pixel, y up), pixels whose centres lie inside (top-left rule on shared edges),
// texture coordinates and colours interpolated at pixel centres, the nearest texel of the
// 256 x 256 RGBA texture with wrapping, texel times colour, then blended with
// (ONE, ONE_MINUS_SRC_ALPHA). Each quad is split into the triangles (0, 1, 3) and (1, 2, 3).
// Positions are snapped to 1/256 pixel and must stay within a million pixels of the origin.
void drawQuads(Picture& picture, const GlyphVertex* vertices, std::size_t count,
               const std::vector<uint8_t>& texels);

// A whole paint of a client of this size: cleared, then the batch drawn with the embedded font.
void paintPicture(Picture& picture, int width, int height, const std::vector<GlyphVertex>& batch);

// The rows a 24-bit bitmap file holds: bottom row first, each pixel blue, green, red, each row
// padded with zeroes to a multiple of 4 bytes.
inline std::size_t bitmapRowSize(int width) { return (3 * std::size_t(width) + 3) & ~std::size_t(3); }
std::vector<uint8_t> bitmapRows(const Picture& picture);
