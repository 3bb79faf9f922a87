// Apart from loading, so that tools can build a grid without the rest of the game.
#include "world/level.h"
#include "world/terrain.h"

void buildLevelGrid(const char* text, int32_t width, int32_t height, const MirrorTransform& mirror) {
    resize(width, height);
    for (int32_t i = 0; i < width; ++i)
        for (int32_t j = 0; j < height; ++j)
            cellAt(mirror.toMap(j + 1, i + 1)).terrain = terrainForChar(text[j * width + i]);
    joinWalls();
}
