#include "sight/paths.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "sight/paths_local.h"
#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

int32_t costEstimate(Point a, Point b) {
    const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return std::min(dx, dy) + 2 * std::max(dx, dy);
}

static int32_t pathCostAt(Point p) { return terrainType(cellAt(p).terrain).pathCost; }

// Walkers go around each other, and never into one coming straight at them.
constexpr int32_t occupiedSurcharge = 3;

int32_t stepCost(Point from, Point to) {
    if (!inBounds(to) || cutsCorner(from, to)) return impassable;
    const int32_t cost = pathCostAt(to);
    if (cost == impassable) return impassable;
    const Occupant occupant = occupantAt(to);
    if (!occupant.present) return cost;
    if (to + occupant.lastStep == from) return impassable;
    return cost + occupiedSurcharge;
}

namespace {

// The straight steps first, then the diagonal ones.
constexpr Point directions[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// A search works on its own copy of the grid with a border of impassable squares around it, so
// that the neighbours of any square can be read without asking where the map ends. Squares are
// numbered column by column, (x + 1) * (height + 2) + y + 1, so the numbers still run in (x, y)
// order.
//
// best[] says where each square stands in the search: not reached yet, closed, or open at that
// cost. terrain[] is the squares' path cost for this search; once a square's occupant is known,
// his surcharge is added to it and occupiedFlag set, which sends every step onto the square
// through the full test of whom he faces.
constexpr int32_t unreached = INT32_MAX, closed = -1;
constexpr int32_t occupiedFlag = 1 << 30, costBits = occupiedFlag - 1;

struct NodeInfo {
    int32_t parent;  // the square this one is best reached from; -1 for the start
    int32_t ties;
    int32_t estimate;
    int16_t x, y;
};

// Kept between searches so that a search allocates nothing once the map's size is known.
struct Search {
    int32_t width = -1, height = -1, stride = 0;
    std::vector<int32_t> terrain, best, facing;
    std::vector<NodeInfo> info;
    std::vector<int32_t> touched;  // the squares whose best[] the last search set
    std::size_t touchedCount = 0;
    std::vector<OpenEntry> open;  // every square can be offered a lower cost at most eight times
};
Search search;

int32_t squareIndex(Point p) { return (p.x + 1) * search.stride + p.y + 1; }

void prepareSearch() {
    if (search.width != map.width || search.height != map.height) {
        search.width = map.width;
        search.height = map.height;
        search.stride = map.height + 2;
        // One more square at the end: the neighbourhood reads below run one row past the last.
        const std::size_t size = std::size_t(map.width + 2) * std::size_t(search.stride) + 1;
        search.terrain.assign(size, impassable);
        search.best.assign(size, unreached);
        search.facing.assign(size, -1);
        search.info.assign(size, NodeInfo{});
        search.touched.assign(map.cells.size(), 0);
        search.touchedCount = 0;
        search.open.assign(8 * map.cells.size() + 1, OpenEntry{});
    }
    for (std::size_t i = 0; i < search.touchedCount; ++i)
        search.best[std::size_t(search.touched[i])] = unreached;
    search.touchedCount = 0;
    // Locals, so that the compiler need not fear that the copy overwrites the map's size.
    const Cell* const cells = map.cells.data();
    const int32_t width = map.width, height = map.height, stride = search.stride;
    int32_t* const terrain = search.terrain.data();
    for (int32_t x = 0; x < width; ++x) {
        int32_t* column = terrain + std::size_t((x + 1) * stride + 1);
        const Cell* source = cells + std::size_t(x) * std::size_t(height);
        for (int32_t y = 0; y < height; ++y) column[y] = terrainTable[source[y].terrain].pathCost;
    }
}

// A square's neighbourhood is read as three columns of four squares (from the row below it to
// two rows above, the last unused): west, its own, east. Lane l of column c is lane 4c + l.
constexpr int laneOf[8] = {9, 1, 6, 4, 10, 2, 0, 8};                     // by direction
constexpr int32_t laneExtra[12] = {3, 2, 3, 0, 2, 0, 2, 0, 3, 2, 3, 0};  // straight 2, diagonal 3

// The directions of a column's lanes, as bits by direction, for each set of lanes.
struct LaneDirections {
    uint8_t column[3][16];
};
constexpr LaneDirections makeLaneDirections() {
    LaneDirections t{};
    for (int d = 0; d < 8; ++d)
        for (int m = 0; m < 16; ++m)
            if (m & (1 << (laneOf[d] % 4))) t.column[laneOf[d] / 4][m] |= uint8_t(1u << d);
    return t;
}
constexpr LaneDirections laneDirections = makeLaneDirections();

unsigned directionBits(unsigned laneBits) {
    return laneDirections.column[0][laneBits & 15] | laneDirections.column[1][(laneBits >> 4) & 15] |
           laneDirections.column[2][laneBits >> 8];
}

// For the square n reached at `cost`: g, what each step to a neighbour would cost it (with what
// is known of the neighbour's occupant), and as bits by direction the neighbours that are
// passable and those worth a closer look: new, or open and offered a cost at most their own, or
// occupied. Closed squares are never worth it: their best[] is below any cost.
struct Neighbourhood {
    int32_t g[12];
    unsigned passable, worth;
};

#if defined(__SSE2__) || defined(_M_X64)
Neighbourhood lookAround(const int32_t* terrain, const int32_t* best, int32_t n, int32_t stride,
                         int32_t cost) {
    Neighbourhood r;
    const __m128i costs = _mm_set1_epi32(cost), bits = _mm_set1_epi32(costBits);
    const __m128i flag = _mm_set1_epi32(occupiedFlag), none = _mm_set1_epi32(impassable);
    unsigned blocked = 0, notWorth = 0;
    for (int c = 0; c < 3; ++c) {
        const int32_t first = n + (c - 1) * stride - 1;
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terrain + first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(best + first));
        const __m128i extra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(laneExtra + 4 * c));
        const __m128i g = _mm_add_epi32(_mm_add_epi32(costs, _mm_and_si128(t, bits)), extra);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.g + 4 * c), g);
        const __m128i occupied = _mm_cmpeq_epi32(_mm_and_si128(t, flag), flag);
        const __m128i dearer = _mm_andnot_si128(occupied, _mm_cmpgt_epi32(g, b));
        blocked |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(t, none)))) << (4 * c);
        notWorth |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(dearer))) << (4 * c);
    }
    r.passable = directionBits(~blocked & 0xFFFu);
    r.worth = directionBits(~notWorth & 0xFFFu);
    return r;
}
#else
Neighbourhood lookAround(const int32_t* terrain, const int32_t* best, int32_t n, int32_t stride,
                         int32_t cost) {
    Neighbourhood r;
    unsigned blocked = 0, notWorth = 0;
    for (int lane = 0; lane < 12; ++lane) {
        const int32_t i = n + (lane / 4 - 1) * stride + lane % 4 - 1;
        const int32_t t = terrain[i];
        r.g[lane] = cost + (t & costBits) + laneExtra[lane];
        blocked |= unsigned(t == impassable) << lane;
        notWorth |= unsigned(r.g[lane] > best[i] && !(t & occupiedFlag)) << lane;
    }
    r.passable = directionBits(~blocked & 0xFFFu);
    r.worth = directionBits(~notWorth & 0xFFFu);
    return r;
}
#endif

// A diagonal step needs both squares beside it passable.
unsigned withoutCutCorners(unsigned passable) {
    const unsigned s = passable;
    const unsigned corners = ((s & (s >> 2)) & 1u) << 4 | (((s >> 1) & (s >> 2)) & 1u) << 5 |
                             (((s >> 1) & (s >> 3)) & 1u) << 6 | ((s & (s >> 3)) & 1u) << 7;
    return passable & (0xFu | corners);
}

}  // namespace

Point stepToward(Point from, Point to) {
    if (from == to) return {0, 0};
    prepareSearch();
    int32_t* const terrain = search.terrain.data();
    int32_t* const best = search.best.data();
    int32_t* const facing = search.facing.data();
    NodeInfo* const info = search.info.data();
    int32_t* const touched = search.touched.data();
    std::size_t touchedCount = 0;
    OpenList open = {search.open.data(), 0};
    const int32_t stride = search.stride;
    const int32_t offsets[8] = {stride, -stride, 1, -1, stride + 1, -stride + 1, -stride - 1, stride - 1};

    const int32_t start = squareIndex(from);
    const int32_t target = inBounds(to) ? squareIndex(to) : -1;
    best[start] = 0;
    info[start] = {-1, 1, costEstimate(from, to), int16_t(from.x), int16_t(from.y)};
    touched[touchedCount++] = start;
    pushOpen(open, {info[start].estimate, start});

    // When the target cannot be reached, every node is closed before the search ends, each with
    // its final cost; so the nearest, cheapest, first one can be kept track of as they close.
    int32_t nearest = start, nearestEstimate = info[start].estimate, nearestCost = 0;
    int32_t reached = -1;
    while (open.size != 0) {
        const int32_t n = popOpen(open).node;
        const int32_t cost = best[n];
        if (cost == closed) continue;
        best[n] = closed;
        const NodeInfo& node = info[n];
        if (n == target) {
            reached = n;
            break;
        }
        if (node.estimate < nearestEstimate ||
            (node.estimate == nearestEstimate &&
             (cost < nearestCost || (cost == nearestCost && n < nearest)))) {
            nearest = n;
            nearestEstimate = node.estimate;
            nearestCost = cost;
        }
        Neighbourhood around = lookAround(terrain, best, n, stride, cost);
        for (unsigned worth = around.worth & withoutCutCorners(around.passable); worth != 0;
             worth &= worth - 1) {
            const int d = std::countr_zero(worth);
            const int32_t p = n + offsets[d];
            int32_t g = around.g[laneOf[d]];
            const int32_t known = best[p];
            if (known == closed) continue;
            if (known == unreached && !(terrain[p] & occupiedFlag)) {
                // First time this search reaches the square: ask who stands on it.
                const Point square = {node.x + directions[d].x, node.y + directions[d].y};
                const Occupant occupant = occupantAt(square);
                if (occupant.present) {
                    const Point faced = square + occupant.lastStep;
                    facing[p] = inBounds(faced) ? squareIndex(faced) : -1;
                    terrain[p] = (terrain[p] + occupiedSurcharge) | occupiedFlag;
                    g += occupiedSurcharge;
                }
            }
            // Never into someone walking straight at the square the step comes from.
            if ((terrain[p] & occupiedFlag) && facing[p] == n) continue;
            NodeInfo& next = info[p];
            if (known == unreached) {
                const Point square = {node.x + directions[d].x, node.y + directions[d].y};
                best[p] = g;
                next = {n, 1, costEstimate(square, to), int16_t(square.x), int16_t(square.y)};
                touched[touchedCount++] = p;
                pushOpen(open, {g + next.estimate, p});
            } else if (g < known) {
                best[p] = g;
                next.parent = n;
                next.ties = 1;
                pushOpen(open, {g + next.estimate, p});
            } else if (g == known) {
                ++next.ties;
                if (randomBelow(next.ties) == 0) next.parent = n;
            }
        }
    }
    search.touchedCount = touchedCount;

    if (reached < 0) {
        if (nearest == start) return {0, 0};
        reached = nearest;
    }
    int32_t first = reached;
    while (info[first].parent != start) first = info[first].parent;
    const Point square = {info[first].x, info[first].y};
    if (occupantAt(square).present) return {0, 0};
    return square - from;
}
