#pragma once
// Lays a terrain grid (column-major, x * height + y) onto the map as drawn or mirrored, walls
// joined, for tests that light or see the same map in every mirroring.
#include <vector>

#include "tests/game_reset.h"
#include "world/map.h"

inline int mirrored(int v, int size, bool mirror) { return mirror ? size - 1 - v : v; }

inline void layMirrored(const std::vector<int>& terrain, int w, int h, bool mx, bool my) {
    resetGameGlobals(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            cellAt(mirrored(x, w, mx), mirrored(y, h, my)).terrain = terrain[x * h + y];
    joinWalls();
}
