/*
 * Loads a level under one random mirroring that the grid and the placements share.
 */
#include "world/level.h"

#include "world/population.h"
#include "world/random.h"

const Level levels[1] = {{cityWidth, cityHeight, cityText}};

MirrorTransform mirrorFromDraw(uint32_t r, int32_t width, int32_t height) {
    // Bits 1 and 3 decide: a draw of 2 flips x alone, 10 flips both axes.
    return {width, height, (r & 2) != 0, (r & 8) != 0};
}

void loadLevel(int32_t levelIndex) {
    const Level& level = levels[levelIndex];
    const MirrorTransform mirror = mirrorFromDraw(randomNext(), level.width, level.height);
    buildLevelGrid(level.text, level.width, level.height, mirror);
    populateLevel(mirror);
}
