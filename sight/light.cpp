#include "sight/sight.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

// A square in half-square units: corners at (+-1, +-1). Each side runs from its left end to its
// right end as seen from the centre, with the step to the square behind it.
struct Side {
    Point first, second, step;
};

// clang-format off
constexpr Side sides[4] = {
//    first     second    step
    {{-1, -1}, {-1,  1}, {-1,  0}},  // left
    {{-1,  1}, { 1,  1}, { 0,  1}},  // top
    {{ 1,  1}, { 1, -1}, { 1,  0}},  // right
    {{ 1, -1}, {-1, -1}, { 0, -1}},  // bottom
};
// clang-format on

// Lights c and carries the wedge a..b (left to right, seen from the light) on through c's sides.
// No visited set: lighting twice is harmless, and the side a wedge came in by narrows it to nothing.
void castLight(Point light, Point c, Point a, Point b, int32_t range) {
    if (!inBounds(c)) return;
    const Point d{2 * (c.x - light.x), 2 * (c.y - light.y)};
    if (d.x * d.x + d.y * d.y > range) return;
    Cell& cell = cellAt(c);
    cell.lit = true;
    if (terrainType(cell.terrain).blocksLight) return;
    for (const Side& side : sides) {
        const Point p0 = d + side.first, p1 = d + side.second;
        const Point l = ccw(a, p0) ? a : p0;
        const Point r = ccw(b, p1) ? p1 : b;
        if (ccw(r, l)) castLight(light, c + side.step, l, r, range);
    }
}

void castFrom(Point light, int32_t range) {
    for (const Side& side : sides) castLight(light, light, side.first, side.second, range);
}

}  // namespace

void relight() {
    for (Cell& cell : map.cells) cell.lit = false;
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            const int32_t t = cellAt(x, y).terrain;
            if (t == Terrain::LampLit) castFrom({x, y}, lampLightRange);
            if (t == Terrain::TorchLit) castFrom({x, y}, torchLightRange);
        }
}
