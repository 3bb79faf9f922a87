/*
 * Holds the grid and turns plain wall ids into joined shapes; resize comes first, since it resets
 * the cells to ground, and joinWalls runs once the terrain is filled in.
 */
#include "world/map.h"

#include "world/terrain.h"

Map map;

void resize(int32_t width, int32_t height) {
    map.width = width;
    map.height = height;
    map.cells.assign(std::size_t(width) * std::size_t(height), Cell{});
}

static bool joins(int32_t x, int32_t y) { return terrainType(cellAt(x, y).terrain).joinsWalls; }

int32_t wallMask(int32_t x, int32_t y) {
    // A neighbour off the map adds nothing. Joiners below and to the left give 4 + 1 = 5, so a
    // wall becomes 10 + 5 = 15.
    int32_t mask = 0;
    if (y < map.height - 1 && joins(x, y + 1)) mask += 8;
    if (y > 0 && joins(x, y - 1)) mask += 4;
    if (x < map.width - 1 && joins(x + 1, y)) mask += 2;
    if (x > 0 && joins(x - 1, y)) mask += 1;
    return mask;
}

// Every id written joins walls exactly as the id it replaces, so one in-place pass is enough.
void joinWalls() {
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            int32_t& t = cellAt(x, y).terrain;
            if (t == Terrain::Wall) {
                t = Terrain::Wall + wallMask(x, y);
            } else if (t == Terrain::WindowClosed || t == Terrain::DoorClosed || t == Terrain::DoorOpen ||
                       t == Terrain::SecretDoorClosed || t == Terrain::SecretDoorOpen) {
                // A joiner to the left or right selects the left-right form: 36 becomes 38.
                if (wallMask(x, y) & 3) t += 2;
            }
        }
}
