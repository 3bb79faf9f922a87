#pragma once
// The whole scale the windows draw the game at: each of its pixels a square of scale x scale
// screen pixels, so cells stay sharp.
#include <algorithm>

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
