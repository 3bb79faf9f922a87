/*
 * Turns two hand-written tables into the flat edge and set arrays that the sight sweep plans its
 * quadrants from. Each table row describes part of a square as convex four-cornered pieces, and
 * links inside a set are written relative to that set. The compiler first finds where each set's
 * rows start, checks the row order, and then rewrites the relative labels as indices into one
 * array shared by all the sets. Everything happens during compilation, so a row out of place stops
 * the build and nothing is computed at run time.
 */
#include <array>

#include "sight/sight.h"

// The portal sets written ring by ring, each ring's vertices in counter-clockwise order with the
// link of the edge from that vertex to the next (vertex 3 leads back to vertex 0). A link is a
// neighbour side, solid, or a vertex label of the twin edge in another ring of the same set.
namespace {

// The values count from 0 because rowsInOrder compares them with a row's distance from the first
// row of its set.
enum Ring : int16_t { A, B, C, D, E, F, G, H };
// clang-format off
enum Label : int16_t {
    // A label is its ring times four plus its vertex, so C2 is 2 * 4 + 2 = 10. The names must stay
    // in this order, four to a ring, for edgeIndex to work. Labels are never negative, which is
    // how buildEdges tells them from the side and solid links.
    A0, A1, A2, A3,  B0, B1, B2, B3,  C0, C1, C2, C3,  D0, D1, D2, D3,
    E0, E1, E2, E3,  F0, F1, F2, F3,  G0, G1, G2, G3,  H0, H1, H2, H3,
};
// clang-format on

constexpr int16_t solid = LinkSolid, up = LinkUp, down = LinkDown, right = LinkRight, left = LinkLeft;

// Coordinates are measured from the square's centre, x from -4 to 4 and y from -8 to 8 with up
// positive. The link belongs to the edge that starts here, not to the corner itself.
struct Vertex {
    int16_t x, y, link;
};
// Twin edges must name each other: in set 1, A1 links to B3 and B3 back to A1, so changing one end
// means changing the other. A ring may be flat, as ring A of set 3 is, with all its vertices at y
// = -8; it still joins the lower side to the rings left and right of the wall.
struct RingRow {
    int16_t set;
    Ring ring;
    Vertex vertex[4];
};
// Each label names the edge lying on the side a ray comes in through, so its ring is the one the
// ray enters first. In set 6, fromAbove is E0, the edge whose own link is up.
struct EntryRow {
    int16_t set;
    Label fromAbove, fromBelow, fromRight, fromLeft;
};

// clang-format off
constexpr RingRow ringRows[] = {
//  set ring   vertex 0           vertex 1           vertex 2           vertex 3
    { 0, A, {{-4, -8, down }, { 4, -8, right}, { 4,  8, up   }, {-4,  8, left }}},
    { 1, A, {{-4, -8, down }, { 4, -8, B3   }, { 2, -3, solid}, {-3, -3, D1   }}},
    { 1, B, {{ 4, -8, right}, { 4,  8, C3   }, { 2,  2, solid}, { 2, -3, A1   }}},
    { 1, C, {{ 4,  8, up   }, {-4,  8, D3   }, {-3,  2, solid}, { 2,  2, B1   }}},
    { 1, D, {{-4,  8, left }, {-4, -8, A3   }, {-3, -3, solid}, {-3,  2, C1   }}},
    { 2, A, {{-4, -8, down }, { 4, -8, B3   }, { 4, -2, solid}, {-4, -2, D1   }}},
    { 2, B, {{ 4, -8, right}, { 4,  8, C3   }, { 4,  2, solid}, { 4, -2, A1   }}},
    { 2, C, {{ 4,  8, up   }, {-4,  8, D3   }, {-4,  2, solid}, { 4,  2, B1   }}},
    { 2, D, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, C1   }}},
    { 3, A, {{-4, -8, down }, { 4, -8, B3   }, { 2, -8, solid}, {-2, -8, D1   }}},
    { 3, B, {{ 4, -8, right}, { 4,  8, C3   }, { 2,  8, solid}, { 2, -8, A1   }}},
    { 3, C, {{ 4,  8, up   }, {-4,  8, D3   }, {-2,  8, solid}, { 2,  8, B1   }}},
    { 3, D, {{-4,  8, left }, {-4, -8, A3   }, {-2, -8, solid}, {-2,  8, C1   }}},
    { 4, A, {{-4, -8, down }, { 4, -8, B3   }, { 4, -2, solid}, {-2, -2, E1   }}},
    { 4, B, {{ 4, -8, right}, { 4,  8, D3   }, { 4,  2, solid}, { 4, -2, A1   }}},
    { 4, C, {{ 4,  8, up   }, {-4,  8, E3   }, {-2,  8, solid}, { 2,  8, D0   }}},
    { 4, D, {{ 4,  8, C3   }, { 2,  8, solid}, { 2,  2, solid}, { 4,  2, B1   }}},
    { 4, E, {{-4,  8, left }, {-4, -8, A3   }, {-2, -2, solid}, {-2,  8, C1   }}},
    { 5, A, {{-4, -8, down }, { 4, -8, B3   }, { 2, -2, solid}, {-4, -2, E1   }}},
    { 5, B, {{ 4, -8, right}, { 4,  8, C3   }, { 2,  8, solid}, { 2, -2, A1   }}},
    { 5, C, {{ 4,  8, up   }, {-4,  8, D3   }, {-2,  8, solid}, { 2,  8, B1   }}},
    { 5, D, {{-4,  8, E3   }, {-4,  2, solid}, {-2,  2, solid}, {-2,  8, C1   }}},
    { 5, E, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, D0   }}},
    { 6, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2,  2, E1   }, {-4,  8, left }}},
    { 6, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    { 6, C, {{ 4, -8, D3   }, { 4, -2, solid}, { 2, -2, solid}, { 2, -8, B1   }}},
    { 6, D, {{ 4, -8, right}, { 4,  8, E3   }, { 4,  2, solid}, { 4, -2, C0   }}},
    { 6, E, {{ 4,  8, up   }, {-4,  8, A2   }, {-2,  2, solid}, { 4,  2, D1   }}},
    { 7, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2, -2, solid}, {-4, -2, E1   }}},
    { 7, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    { 7, C, {{ 4, -8, right}, { 4,  8, D3   }, { 2,  2, solid}, { 2, -8, B1   }}},
    { 7, D, {{ 4,  8, up   }, {-4,  8, E3   }, {-4,  2, solid}, { 2,  2, C1   }}},
    { 7, E, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, D1   }}},
    { 8, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2,  8, F1   }, {-4,  8, left }}},
    { 8, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    { 8, C, {{ 4, -8, D3   }, { 4, -2, solid}, { 2, -2, solid}, { 2, -8, B1   }}},
    { 8, D, {{ 4, -8, right}, { 4,  8, E3   }, { 4,  2, solid}, { 4, -2, C0   }}},
    { 8, E, {{ 4,  8, F3   }, { 2,  8, solid}, { 2,  2, solid}, { 4,  2, D1   }}},
    { 8, F, {{ 4,  8, up   }, {-4,  8, A2   }, {-2,  8, solid}, { 2,  8, E0   }}},
    { 9, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2, -2, solid}, {-4, -2, F1   }}},
    { 9, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    { 9, C, {{ 4, -8, right}, { 4,  8, D3   }, { 2,  8, solid}, { 2, -8, B1   }}},
    { 9, D, {{ 4,  8, up   }, {-4,  8, E3   }, {-2,  8, solid}, { 2,  8, C1   }}},
    { 9, E, {{-4,  8, F3   }, {-4,  2, solid}, {-2,  2, solid}, {-2,  8, D1   }}},
    { 9, F, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, E0   }}},
    {10, A, {{-4, -8, down }, { 4, -8, B3   }, { 4, -2, solid}, {-4, -2, F1   }}},
    {10, B, {{ 4, -8, right}, { 4,  8, C3   }, { 4,  2, solid}, { 4, -2, A1   }}},
    {10, C, {{ 4,  8, D3   }, { 2,  8, solid}, { 2,  2, solid}, { 4,  2, B1   }}},
    {10, D, {{ 4,  8, up   }, {-4,  8, E3   }, {-2,  8, solid}, { 2,  8, C0   }}},
    {10, E, {{-4,  8, F3   }, {-4,  2, solid}, {-2,  2, solid}, {-2,  8, D1   }}},
    {10, F, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, E0   }}},
    {11, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2, -2, solid}, {-4, -2, F1   }}},
    {11, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    {11, C, {{ 4, -8, D3   }, { 4, -2, solid}, { 2, -2, solid}, { 2, -8, B1   }}},
    {11, D, {{ 4, -8, right}, { 4,  8, E3   }, { 4,  2, solid}, { 4, -2, C0   }}},
    {11, E, {{ 4,  8, up   }, {-4,  8, F3   }, {-4,  2, solid}, { 4,  2, D1   }}},
    {11, F, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, E1   }}},
    {12, A, {{-4, -8, B3   }, {-2, -8, solid}, {-2, -2, solid}, {-4, -2, H1   }}},
    {12, B, {{-4, -8, down }, { 4, -8, C3   }, { 2, -8, solid}, {-2, -8, A0   }}},
    {12, C, {{ 4, -8, D3   }, { 4, -2, solid}, { 2, -2, solid}, { 2, -8, B1   }}},
    {12, D, {{ 4, -8, right}, { 4,  8, E3   }, { 4,  2, solid}, { 4, -2, C0   }}},
    {12, E, {{ 4,  8, F3   }, { 2,  8, solid}, { 2,  2, solid}, { 4,  2, D1   }}},
    {12, F, {{ 4,  8, up   }, {-4,  8, G3   }, {-2,  8, solid}, { 2,  8, E0   }}},
    {12, G, {{-4,  8, H3   }, {-4,  2, solid}, {-2,  2, solid}, {-2,  8, F1   }}},
    {12, H, {{-4,  8, left }, {-4, -8, A3   }, {-4, -2, solid}, {-4,  2, G0   }}},
};

// The explicit size matters: with a row missing, the last one would be filled with zeros, and its
// set number 0 would fail rowsInOrder.
constexpr EntryRow entryRows[portalSetCount] = {
//  set  above below right left     solid part
    { 0,  A2,   A0,   A1,   A3},  // none (open square)
    { 1,  C0,   A0,   B0,   D0},  // pillar, block x -3..2, y -3..2
    { 2,  C0,   A0,   B0,   D0},  // arms left and right
    { 3,  C0,   A0,   B0,   D0},  // arms up and down
    { 4,  C0,   A0,   B0,   E0},  // arms up, right
    { 5,  C0,   A0,   B0,   E0},  // arms up, left
    { 6,  E0,   B0,   D0,   A3},  // arms right, down
    { 7,  D0,   B0,   C0,   E0},  // arms left, down
    { 8,  F0,   B0,   D0,   A3},  // arms up, down, right
    { 9,  D0,   B0,   C0,   F0},  // arms up, down, left
    {10,  D0,   A0,   B0,   F0},  // arms up, left, right
    {11,  E0,   B0,   D0,   F0},  // arms down, left, right
    {12,  F0,   B0,   D0,   H0},  // arms up, down, left, right
};
// clang-format on

constexpr int ringCount = int(sizeof ringRows / sizeof ringRows[0]);
// Every ring has exactly four edges, and planSet also divides by four to get from an edge to its
// ring. The 65 rows here make 260 edges, so adding or removing a ring means changing
// portalEdgeCount too.
static_assert(ringCount * 4 == portalEdgeCount);

// Index of the first ring of each set; the rows run set by set, rings A, B, ... in order.
constexpr std::array<int16_t, portalSetCount + 1> firstRings() {
    std::array<int16_t, portalSetCount + 1> first{};
    // The loop goes one past the last set, so the extra slot holds ringCount and every set's
    // length is the difference of two neighbours: set 12 has 65 - 57 = 8 rings. The row counter is
    // never reset, which is enough because set numbers only rise.
    for (int s = 0, r = 0; s <= portalSetCount; ++s) {
        while (r < ringCount && ringRows[r].set < s) ++r;
        first[s] = int16_t(r);
    }
    return first;
}
constexpr auto firstRing = firstRings();

// Label arithmetic is right only if a ring's letter matches its place in its set. Ring D of set 1
// is row 4 and the set starts at row 1, so 4 - 1 = 3, the value of D.
constexpr bool rowsInOrder() {
    for (int r = 0; r < ringCount; ++r) {
        const int s = ringRows[r].set;
        // The range tests come first because s is used as an index into firstRing in the last one.
        if (s < 0 || s >= portalSetCount || ringRows[r].ring != r - firstRing[s]) return false;
    }
    // buildSets looks entries up by position, so row s must be the row for set s.
    for (int s = 0; s < portalSetCount; ++s)
        if (entryRows[s].set != s) return false;
    return true;
}
static_assert(rowsInOrder());

// Label B3 of set 1 is 7 and the set's rings start at row 1, giving edge 1 * 4 + 7 = 11.
constexpr int16_t edgeIndex(int set, int label) { return int16_t(firstRing[set] * 4 + label); }

constexpr std::array<PortalEdge, portalEdgeCount> buildEdges() {
    std::array<PortalEdge, portalEdgeCount> edges{};
    for (int r = 0; r < ringCount; ++r)
        for (int v = 0; v < 4; ++v) {
            const Vertex& vx = ringRows[r].vertex[v];
            // The next edge wraps within the ring, so edge 7 leads back to edge 4. Negative links
            // are kept as they are, since they mean the same in every set; only labels are moved
            // to the set's place in the array.
            edges[r * 4 + v] = {vx.x, vx.y, int16_t(r * 4 + (v + 1) % 4),
                                vx.link < 0 ? vx.link : edgeIndex(ringRows[r].set, vx.link)};
        }
    return edges;
}

constexpr std::array<PortalSet, portalSetCount> buildSets() {
    std::array<PortalSet, portalSetCount> sets{};
    for (int s = 0; s < portalSetCount; ++s) {
        const EntryRow& e = entryRows[s];
        // Set 4 starts at ring 13 and has five rings, so it gets first edge 52 and edge count 20,
        // and its entry from the left, E0, becomes 52 + 16 = 68. The entries must stay in the
        // order of the From names that planSet indexes them with.
        sets[s] = {int16_t(firstRing[s] * 4),
                   int16_t((firstRing[s + 1] - firstRing[s]) * 4),
                   {edgeIndex(s, e.fromAbove), edgeIndex(s, e.fromBelow), edgeIndex(s, e.fromRight),
                    edgeIndex(s, e.fromLeft)}};
    }
    return sets;
}

}  // namespace

// The plans in sight.cpp are built from both arrays during program start-up. Being initialised at
// compile time, the arrays are complete by then, whatever order the source files' globals are set
// up in.
constinit const std::array<PortalEdge, portalEdgeCount> portalEdges = buildEdges();
constinit const std::array<PortalSet, portalSetCount> portalSets = buildSets();
