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
// cost. terrain[] is each square's cost to step onto for this search: the terrain's path cost,
// and for a square someone stands on his surcharge on top and occupiedFlag, with facing[] the
// square he walks at.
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
    std::vector<StandingOccupant> occupants;
    // A column's terrain[] is copied from the map when the search first comes near it: a short
    // search reads a few columns of the city, and copying them all would cost it more than its
    // own work. columnSearch[x + 1] is the number of the search that last copied column x.
    std::vector<uint32_t> columnSearch;
    uint32_t number = 0;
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
        search.columnSearch.assign(std::size_t(map.width + 2), 0);
        search.number = 0;
    }
    for (std::size_t i = 0; i < search.touchedCount; ++i)
        search.best[std::size_t(search.touched[i])] = unreached;
    search.touchedCount = 0;
    if (++search.number == 0) {
        std::fill(search.columnSearch.begin(), search.columnSearch.end(), 0);
        search.number = 1;
    }
    // The border columns stay impassable: every search counts them as copied.
    search.columnSearch.front() = search.columnSearch.back() = search.number;
    listOccupants(search.occupants);
}

void copyColumn(int32_t x) {
    search.columnSearch[std::size_t(x + 1)] = search.number;
    const int32_t height = map.height;
    int32_t* const column = search.terrain.data() + std::size_t((x + 1) * search.stride + 1);
    const Cell* const source = map.cells.data() + std::size_t(x) * std::size_t(height);
    for (int32_t y = 0; y < height; ++y) column[y] = terrainTable[source[y].terrain].pathCost;
    // The first listed on a square is the one who counts. Nobody stands in the way on a square
    // that is impassable already, and its cost must stay the impassable value.
    for (const StandingOccupant& o : search.occupants) {
        if (o.square.x != x || o.square.y < 0 || o.square.y >= height) continue;
        int32_t& cost = column[o.square.y];
        if (cost == impassable || (cost & occupiedFlag)) continue;
        cost = (cost + occupiedSurcharge) | occupiedFlag;
        const Point faced = o.square + o.lastStep;
        search.facing[std::size_t(squareIndex(o.square))] = inBounds(faced) ? squareIndex(faced) : -1;
    }
}

// Before a square's neighbours are read.
inline void copyColumnsAround(int32_t x) {
    const uint32_t* const copied = search.columnSearch.data() + x;  // columns x - 1 to x + 1
    for (int32_t c = 0; c < 3; ++c)
        if (copied[c] != search.number) copyColumn(x - 1 + c);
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

// For the square n reached at `cost`: g, what each step to a neighbour would cost it, and as
// bits by direction the neighbours that are passable and those worth a closer look: new, or open
// and offered a cost at most their own. Closed squares never are: their best[] is below any cost.
struct Neighbourhood {
    int32_t g[12];
    unsigned passable, worth;
};

#if defined(__SSE2__) || defined(_M_X64)
Neighbourhood lookAround(const int32_t* terrain, const int32_t* best, int32_t n, int32_t stride,
                         int32_t cost) {
    Neighbourhood r;
    const __m128i costs = _mm_set1_epi32(cost), bits = _mm_set1_epi32(costBits);
    const __m128i none = _mm_set1_epi32(impassable);
    unsigned blocked = 0, notWorth = 0;
    for (int c = 0; c < 3; ++c) {
        const int32_t first = n + (c - 1) * stride - 1;
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terrain + first));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(best + first));
        const __m128i extra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(laneExtra + 4 * c));
        const __m128i g = _mm_add_epi32(_mm_add_epi32(costs, _mm_and_si128(t, bits)), extra);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.g + 4 * c), g);
        const __m128i dearer = _mm_cmpgt_epi32(g, b);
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
        notWorth |= unsigned(r.g[lane] > best[i]) << lane;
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
    // Walkers stand on the map; the search numbers only its squares.
    if (from == to || !inBounds(from)) return {0, 0};
    prepareSearch();
    int32_t* const terrain = search.terrain.data();
    int32_t* const best = search.best.data();
    const int32_t* const facing = search.facing.data();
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
        copyColumnsAround(node.x);
        const Neighbourhood around = lookAround(terrain, best, n, stride, cost);
        for (unsigned worth = around.worth & withoutCutCorners(around.passable); worth != 0;
             worth &= worth - 1) {
            const int d = std::countr_zero(worth);
            const int32_t p = n + offsets[d];
            // Never into someone walking straight at the square the step comes from.
            if ((terrain[p] & occupiedFlag) && facing[p] == n) continue;
            const int32_t g = around.g[laneOf[d]];
            const int32_t known = best[p];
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
            } else {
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
    if (terrain[first] & occupiedFlag) return {0, 0};
    return Point{info[first].x, info[first].y} - from;
}
