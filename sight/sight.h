#pragma once
// Light, sight and paths.
#include <array>
#include <cstdint>

#include "console/point.h"

// Light reaches squares with 4 * (dx * dx + dy * dy) <= range, measured in half squares.
constexpr int32_t lampLightRange = 313;
constexpr int32_t torchLightRange = 85;
// The player sees squares with dx * dx + dy * dy <= sightRange, in whole squares.
constexpr int32_t sightRange = 400;

// Recomputes `lit` on every square from the lit lamps and torches.
void relight();
// A light's casts are remembered with whether the squares they lit stopped light, and cast again
// from memory while that holds, which lights the same squares; this forgets them, for measuring.
void forgetCasts();
// Rebuilds `visible` for a viewer standing on (px, py) and adds what he sees to `seen`. Nothing
// else writes `visible`: each call clears only the squares the one before marked, and the whole
// map when the map is another.
void updateSight(int px, int py);
// Views are remembered with the terrain they were walked over and marked again while it holds,
// which marks the same squares; this forgets them, for measuring the walk.
void forgetViews();
// For a map whose `visible` marks were written over (a restored copy of the game): the next
// updateSight clears the whole map instead of where the last call marked.
void forgetSightMarks();
// U.y * V.x < U.x * V.y: V lies strictly counter-clockwise of U.
inline bool ccw(Point u, Point v) { return u.y * v.x < u.x * v.y; }

// How sight passes through a square: rings of four edges around its open areas, in units where a
// square runs from -4 to 4 across and -8 to 8 up. An edge leads from its vertex to `next`.
enum PortalLink : int16_t {
    LinkSolid = -1,
    LinkUp = -2,
    LinkDown = -3,
    LinkRight = -4,
    LinkLeft = -5,
};

struct PortalEdge {
    int16_t x, y;
    int16_t next;  // index into portalEdges
    int16_t link;  // a PortalLink, or the index into portalEdges of the twin edge of another ring
};

// Entry slots: the edge a walk enters by when coming from above, below, the right, the left.
enum PortalEntry { FromAbove = 0, FromBelow = 1, FromRight = 2, FromLeft = 3 };

struct PortalSet {
    int16_t firstEdge, edgeCount;  // the set's edges are portalEdges[firstEdge, firstEdge + edgeCount)
    int16_t entry[4];
};

constexpr int portalSetCount = 13;
constexpr int portalEdgeCount = 260;
extern const std::array<PortalEdge, portalEdgeCount> portalEdges;
extern const std::array<PortalSet, portalSetCount> portalSets;
