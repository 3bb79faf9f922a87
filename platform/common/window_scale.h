#pragma once
// The whole scale the windows draw the game at: each of its pixels a square of scale x scale
// screen pixels, so cells stay sharp.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The window the game opens at 1x, 64 x 48 cells.
constexpr int startWidth = 1024, startHeight = 768;
// No zoom leaves the game fewer pixels than this, 40 x 30 cells.
constexpr int smallestWidth = 640, smallestHeight = 480;

// The scale at start: the largest at which the start window fits the screen's usable area.
inline int startScale(int screenWidth, int screenHeight) {
    return std::max(1, std::min(screenWidth / startWidth, screenHeight / startHeight));
}

// The scale for a drawable of width x height: chosen, or the largest below it that still leaves
// the game its smallest size; 1 at least.
inline int fittingScale(int chosen, int width, int height) {
    const int largest = std::min(width / smallestWidth, height / smallestHeight);
    return std::max(1, std::min(chosen, largest));
}

// Where the game goes in a drawable of width x height at the scale chosen: its pixels fill the
// top left, each an exact square of scale pixels; what is left over at the right and the bottom,
// less than one of them, stays black.
struct GameArea {
    int scale = 1;
    int width = 0, height = 0;  // in the game's pixels
    int bottom = 0;             // the screen row, from the bottom, where the game's start
};

inline GameArea gameArea(int chosen, int width, int height) {
    GameArea area;
    area.scale = fittingScale(chosen, width, height);
    area.width = width / area.scale;
    area.height = height / area.scale;
    area.bottom = height - area.height * area.scale;
    return area;
}

// The game's pixels of a frame read back from the screen, one from the centre of each square:
// screen holds the area's rows bottom first, rowBytes apart, three bytes a pixel, red first when
// rgb, else blue first. The result is a bitmap file's rows: bottom first, blue-green-red, each
// padded with zeroes to a multiple of 4 bytes.
inline std::vector<uint8_t> gamePixels(const uint8_t* screen, std::size_t rowBytes, const GameArea& area,
                                       bool rgb) {
    const std::size_t w = std::size_t(area.width), h = std::size_t(area.height), s = std::size_t(area.scale);
    const std::size_t rowSize = (w * 3 + 3) / 4 * 4;
    const int red = rgb ? 0 : 2, blue = rgb ? 2 : 0;
    std::vector<uint8_t> pixels(rowSize * h);
    for (std::size_t row = 0; row < h; ++row) {
        const uint8_t* from = screen + (row * s + s / 2) * rowBytes + (s / 2) * 3;
        uint8_t* to = pixels.data() + row * rowSize;
        for (std::size_t x = 0; x < w; ++x, from += s * 3, to += 3) {
            to[0] = from[blue];
            to[1] = from[1];
            to[2] = from[red];
        }
    }
    return pixels;
}
