#include "sight/sight.h"

#include "world/map.h"
#include "world/terrain.h"

namespace {

// Viewer-relative positions: a square is 8 units wide and 16 tall, the eye at the viewer's centre.
constexpr int32_t unitsX = 8, unitsY = 16;

// Where each neighbour marker leads, by LinkUp - link: the step and the neighbour's entry slot.
struct Crossing {
    Point step;
    int slot;
};
// clang-format off
constexpr Crossing crossings[4] = {
    {{ 0,  1}, FromBelow},  // up
    {{ 0, -1}, FromAbove},  // down
    {{ 1,  0}, FromLeft},   // right
    {{-1,  0}, FromRight},  // left
};
// clang-format on

void traceSight(Point viewer, Point c, int32_t entry, Point a, Point b);

// Walks into the neighbour c through the side its entry slot names.
void enterSquare(Point viewer, Point c, int slot, Point a, Point b) {
    if (!inBounds(c)) return;  // nothing off the map has a shape to walk through
    traceSight(viewer, c, portalSets[terrainType(cellAt(c).terrain).portalSet].entry[slot], a, b);
}

// Marks c and carries the wedge a..b (left to right, seen from the viewer) through every open
// edge of the ring that holds the entry edge. No visited set: marking twice is harmless, and the
// edge a wedge came in by, met from behind, narrows it to nothing.
void traceSight(Point viewer, Point c, int32_t entry, Point a, Point b) {
    const Point d = c - viewer;
    if (d.x * d.x + d.y * d.y > sightRange) return;
    Cell& cell = cellAt(c);
    cell.visible = true;
    cell.seen = true;
    const Point o{unitsX * d.x, unitsY * d.y};
    int32_t i = entry;
    do {
        const PortalEdge& e = portalEdges[i];
        const PortalEdge& n = portalEdges[e.next];
        if (e.link != LinkSolid) {
            const Point p1{o.x + e.x, o.y + e.y}, p2{o.x + n.x, o.y + n.y};
            const Point l = ccw(a, p2) ? a : p2;
            const Point r = ccw(b, p1) ? p1 : b;
            if (ccw(r, l)) {
                if (e.link >= 0) {
                    traceSight(viewer, c, e.link, l, r);
                } else {
                    const Crossing& x = crossings[LinkUp - e.link];
                    enterSquare(viewer, c + x.step, x.slot, l, r);
                }
            }
        }
        i = e.next;
    } while (i != entry);
}

}  // namespace

void updateSight(int px, int py) {
    for (Cell& cell : map.cells) cell.visible = false;
    const Point viewer{px, py};
    if (inBounds(viewer)) {
        Cell& cell = cellAt(viewer);
        cell.visible = true;
        cell.seen = true;
    }
    enterSquare(viewer, {px, py - 1}, FromAbove, {4, -8}, {-4, -8});
    enterSquare(viewer, {px, py + 1}, FromBelow, {-4, 8}, {4, 8});
    enterSquare(viewer, {px - 1, py}, FromRight, {-4, -8}, {-4, 8});
    enterSquare(viewer, {px + 1, py}, FromLeft, {4, 8}, {4, -8});
}
