#pragma once
// The one grid the game plays on, stored column-major (x * height + y); y grows upward.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/point.h"

struct Cell {
    int32_t terrain;
    bool visible, lit, seen, switchControlled, soundMark;
};

struct Map {
    int32_t width = 0, height = 0;
    std::vector<Cell> cells;
};
extern Map map;

void resize(int32_t width, int32_t height);
inline bool inBounds(int32_t x, int32_t y) { return 0 <= x && x < map.width && 0 <= y && y < map.height; }
inline bool inBounds(Point p) { return inBounds(p.x, p.y); }
// A square's place in the map's cells.
inline std::size_t cellIndex(int32_t x, int32_t y) {
    return std::size_t(x) * std::size_t(map.height) + std::size_t(y);
}
inline std::size_t cellIndex(Point p) { return cellIndex(p.x, p.y); }
inline Cell& cellAt(int32_t x, int32_t y) { return map.cells[cellIndex(x, y)]; }
inline Cell& cellAt(Point p) { return cellAt(p.x, p.y); }

int32_t wallMask(int32_t x, int32_t y);
void joinWalls();

// Design coordinates (row, column), counted from 1 at the level text's first line and column,
// carried onto the possibly mirrored map.
struct MirrorTransform {
    int32_t width, height;
    bool mirrorX, mirrorY;

    Point toMap(int32_t row, int32_t column) const {
        return {mirrorX ? width - column : column - 1, mirrorY ? row - 1 : height - row};
    }
    Point west() const { return {mirrorX ? 1 : -1, 0}; }
    Point east() const { return {mirrorX ? -1 : 1, 0}; }
    Point north() const { return {0, mirrorY ? -1 : 1}; }
    Point south() const { return {0, mirrorY ? 1 : -1}; }
};
