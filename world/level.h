#pragma once
// The one level, the port city, and its loading.
#include <cstdint>

#include "world/map.h"

constexpr int32_t cityWidth = 98, cityHeight = 43;
extern const char cityText[cityWidth * cityHeight + 1];  // row after row, no line breaks

struct Level {
    int32_t width, height;
    const char* text;
};
extern const Level levels[1];

// Builds the grid of the level (mirrored by one random draw), joins its walls and populates it.
void loadLevel(int32_t levelIndex);
// The grid alone: a level text of width x height characters, row after row, copied through the
// mirroring and its walls joined.
void buildLevelGrid(const char* text, int32_t width, int32_t height, const MirrorTransform& mirror);
// The mirroring chosen by one draw of the generator.
MirrorTransform mirrorFromDraw(uint32_t r, int32_t width, int32_t height);
