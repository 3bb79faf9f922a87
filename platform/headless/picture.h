#pragma once
// The software picture of a painted frame, and the files it is written to.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// RGB, three bytes a pixel, rows from the top of the window down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Draws the frame's quads as the window's GL state does: every cell's background is opaque and
// its glyph's ink replaces it in the foreground colour.
Picture renderPicture(const Frame& frame);
// Blue, green, red, rows from the bottom up, each padded to a multiple of 4 bytes: a bitmap file's pixels.
std::vector<uint8_t> bitmapPixels(const Picture& picture);
bool writePng(const std::string& fileName, const Picture& picture);
