// The sight walk as first written: every wedge carried on its own from square to square, no
// record of what was walked, so a square is often walked many times over.
#include "tests/reference_sight.h"

#include "sight/sight.h"
#include "world/map.h"
#include "world/terrain.h"

namespace reference {
namespace {

// A square measures 8 by 16 units with its centre as origin, so its corners lie at 4 and 8 units
// either way.
constexpr int32_t unitsX = 8, unitsY = 16;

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

std::vector<bool>* visible = nullptr;

void traceSight(Point viewer, Point c, int32_t entry, Point a, Point b);

// The wedge ends at the map's edge. Otherwise the square's terrain and the side it is entered from
// choose the portal edge to start at.
void enterSquare(Point viewer, Point c, int slot, Point a, Point b) {
    if (!inBounds(c)) return;
    traceSight(viewer, c, portalSets[terrainType(cellAt(c).terrain).portalSet].entry[slot], a, b);
}

// Follows the ring of edges from entry back to entry, narrowing the wedge between a and b to each
// open edge and passing on what is left.
void traceSight(Point viewer, Point c, int32_t entry, Point a, Point b) {
    const Point d = c - viewer;
    // sightRange is held against the squared distance, so no root is taken.
    if (d.x * d.x + d.y * d.y > sightRange) return;
    (*visible)[std::size_t(c.x) * std::size_t(map.height) + std::size_t(c.y)] = true;
    const Point o{unitsX * d.x, unitsY * d.y};
    int32_t i = entry;
    do {
        const PortalEdge& e = portalEdges[i];
        const PortalEdge& n = portalEdges[e.next];
        if (e.link != LinkSolid) {
            const Point p1{o.x + e.x, o.y + e.y}, p2{o.x + n.x, o.y + n.y};
            const Point l = ccw(a, p2) ? a : p2;
            const Point r = ccw(b, p1) ? p1 : b;
            // Fails when the edge lies outside the wedge and nothing is left to see through it.
            if (ccw(r, l)) {
                if (e.link >= 0) {
                    traceSight(viewer, c, e.link, l, r);
                } else {
                    // Link codes count down from LinkUp in the order of the crossings table, so
                    // reordering either one breaks the lookup.
                    const Crossing& x = crossings[LinkUp - e.link];
                    enterSquare(viewer, c + x.step, x.slot, l, r);
                }
            }
        }
        i = e.next;
    } while (i != entry);
}

}  // namespace

std::vector<bool> visibleFrom(int px, int py) {
    std::vector<bool> result(map.cells.size(), false);
    // The recursion writes through this shared pointer, so two calls must not overlap.
    visible = &result;
    const Point viewer{px, py};
    if (inBounds(viewer)) result[std::size_t(px) * std::size_t(map.height) + std::size_t(py)] = true;
    // Each side of the viewer's square opens a wedge through its two corners; the portals of that
    // square itself are not consulted.
    enterSquare(viewer, {px, py - 1}, FromAbove, {4, -8}, {-4, -8});
    enterSquare(viewer, {px, py + 1}, FromBelow, {-4, 8}, {4, 8});
    enterSquare(viewer, {px - 1, py}, FromRight, {-4, -8}, {-4, 8});
    enterSquare(viewer, {px + 1, py}, FromLeft, {4, 8}, {4, -8});
    visible = nullptr;
    return result;
}

}  // namespace reference
