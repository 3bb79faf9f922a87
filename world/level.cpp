#include "world/level.h"

#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

const Level levels[1] = {{cityWidth, cityHeight, cityText}};

MirrorTransform mirrorFromDraw(uint32_t r, int32_t width, int32_t height) {
    return {width, height, (r & 2) != 0, (r & 8) != 0};
}

void loadLevel(int32_t levelIndex) {
    const Level& level = levels[levelIndex];
    const MirrorTransform mirror = mirrorFromDraw(randomNext(), level.width, level.height);
    resize(level.width, level.height);
    for (int32_t i = 0; i < level.width; ++i)
        for (int32_t j = 0; j < level.height; ++j)
            cellAt(mirror.toMap(j + 1, i + 1)).terrain = terrainForChar(level.text[j * level.width + i]);
    joinWalls();
    populateLevel(mirror);
}
