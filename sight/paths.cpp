#include "sight/paths.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "sight/aged.h"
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

// A search works on its own copy of the grid with a border of impassable squares around it, so
// that the neighbours of any square can be read without asking where the map ends. Squares are
// numbered column by column, (x + 1) * (height + 2) + y + 1, so the numbers still run in (x, y)
// order.
//
// best[] says where each square stands in the search: not reached yet, closed, or open at that
// cost; parent[] and ties[] are its node's. terrain[] is each square's cost to step onto for this
// search: the terrain's path cost, and for a square someone stands on his surcharge on top,
// occupiedFlag, and in the facing bits the direction he last stepped in plus one (0 for none).
// Keeping who faces where in the same word saves the search reading a third grid.
constexpr int32_t unreached = INT32_MAX, closed = -1;
constexpr int32_t occupiedFlag = 1 << 30, facingShift = 26, facingBits = 0xF << facingShift,
                  costBits = (1 << facingShift) - 1;

// Kept between searches so that a search allocates nothing once the map's size is known.
struct Search {
    int32_t width = -1, height = -1, stride = 0;
    std::vector<int32_t> terrain, best, parent, ties;
    struct Square {
        int16_t x, y;
    };
    std::vector<Square> where;     // each number's square, so that no search divides
    std::vector<int32_t> touched;  // the squares whose best[] the last search set
    std::size_t touchedCount = 0;
    // Every square can be offered a lower cost at most eight times, the start once more; a pop
    // reads up to twice as far as the heap reaches.
    std::vector<OpenEntry> open;
    std::vector<StandingOccupant> occupants;
    std::vector<uint64_t> occupiedColumns;  // a bit for each column someone stands in
};
Search search;

// A search depends on nothing but its two squares and what it read: the terrain around every
// square it expanded, and who stood there facing where. Walkers ask the same questions lap after
// lap of their routes, mostly with nothing changed near the path, so each search is kept with
// what it read and the parents it offered. While all it read is still the same, it is made again
// by offering those parents and drawing those ties in the same order, which leaves the generator
// and the first step as the search itself would.
//
// A remembered search is a run of words: the squares read, each its cell index and terrain; the
// ones someone stood on, each its cell index and his facing; then the offers in the order made,
// each the square offered, the direction back to the parent and the tie count (0 for a lower
// cost, which always takes the parent). Whoever stands elsewhere in the box of the squares read
// is checked against a bit a square.
struct RememberedSearch {
    int32_t reached = -1;  // the node the first step is traced back from, or -1 for none
    int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;  // the box of the squares read
    uint32_t cells = 0, marks = 0;  // how many words of each come first
    std::vector<uint32_t> words;
    // A bit for each square of the box, in columns: set where it read a square that can be walked,
    // so where someone standing would have counted.
    std::vector<uint64_t> standable;
    // A search that expanded many squares, a flood above all, is kept with the terrain of every
    // column it read instead, a byte a square from column x0 on, and no squares in `words`: far
    // cheaper to keep and to check, and someone standing in those columns where it read nothing
    // only costs a search.
    std::vector<uint8_t> columns;
};
constexpr uint32_t wordOf(int32_t index, int32_t low) { return uint32_t(index) << 8 | uint32_t(low); }
constexpr int32_t indexOf(uint32_t word) { return int32_t(word >> 8); }
constexpr int32_t lowOf(uint32_t word) { return int32_t(word & 0xFF); }

// The searches from one square toward one, the latest first.
struct Question {
    Point to;
    std::vector<RememberedSearch> answers;
};
struct SearchMemory {
    std::vector<AgedSlot<Question>> byStart;  // by the start's cell, the latest asked first
    uint32_t age = 1;                         // forgetting them all makes the memory older
    std::size_t words = 0;                    // all they hold, to bound the memory
    // What the search being made records: the squares it expanded and the offers it made.
    std::vector<int32_t> expanded;
    std::vector<uint32_t> offers;
    std::vector<uint32_t> stamp;  // marks each square read once while a search is remembered
    uint32_t stampNow = 0;
    std::vector<uint32_t> marks;  // who stood on the squares read, while a search is remembered
    std::vector<Point> read;      // the squares read, in the order of its words
};
SearchMemory memory;
// Searches up to this many expanded squares are kept with the squares they read, larger ones with
// the columns they read.
constexpr std::size_t mostExpandedSquareBySquare = 512;
// A square keeps up to this many questions, each with up to this many different surroundings.
constexpr std::size_t mostQuestionsPerStart = 8, mostAnswersPerQuestion = 16;
constexpr std::size_t mostWordsRemembered = std::size_t(1) << 23;
// A word holds a square's index above eight bits of terrain, facing or offer.
constexpr std::size_t mostIndexRemembered = std::size_t(1) << 24;
static_assert(terrainCount <= 256);

int32_t squareIndex(Point p) { return (p.x + 1) * search.stride + p.y + 1; }
Point squareAt(int32_t i) { return {search.where[std::size_t(i)].x, search.where[std::size_t(i)].y}; }

void prepareSearch() {
    if (search.width != map.width || search.height != map.height) {
        search.width = map.width;
        search.height = map.height;
        search.stride = map.height + 2;
        // One more square at the end: the neighbourhood reads below run one row past the last.
        const std::size_t size = std::size_t(map.width + 2) * std::size_t(search.stride) + 1;
        search.terrain.assign(size, impassable);
        search.best.assign(size, unreached);
        search.parent.assign(size, -1);
        search.ties.assign(size, 0);
        search.where.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            search.where[i] = {int16_t(int32_t(i) / search.stride - 1),
                               int16_t(int32_t(i) % search.stride - 1)};
        // Every square once, and a slot past them for the write the search keeps only for a new one.
        search.touched.assign(map.cells.size() + 1, 0);
        search.touchedCount = 0;
        search.open.assign(2 * (8 * map.cells.size() + 1) + 1, OpenEntry{});
        search.occupiedColumns.assign(std::size_t(map.width + 63) / 64, 0);
        memory.byStart.assign(map.cells.size(), {});
        memory.words = 0;
        memory.expanded.assign(map.cells.size() + 1, 0);
        memory.offers.assign(8 * map.cells.size() + 8, 0);
        memory.stamp.assign(size, 0);
        memory.stampNow = 0;
    }
    for (std::size_t i = 0; i < search.touchedCount; ++i)
        search.best[std::size_t(search.touched[i])] = unreached;
    search.touchedCount = 0;
    listOccupants(search.occupants);
}

// The columns someone stands in, for a search that is made rather than remembered.
void markOccupiedColumns() {
    std::fill(search.occupiedColumns.begin(), search.occupiedColumns.end(), 0);
    for (const StandingOccupant& o : search.occupants)
        if (o.square.x >= 0 && o.square.x < map.width)
            search.occupiedColumns[std::size_t(o.square.x) / 64] |= uint64_t(1) << (o.square.x % 64);
}

// The eight steps in the order the search offers them: the straight ones first, then the
// diagonal ones.
constexpr Point directions[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// The facing bits of someone who last stepped `step`: his direction plus one, 0 if he stood still.
constexpr int32_t facingCode(Point step) {
    for (int32_t d = 0; d < 8; ++d)
        if (step == directions[d]) return (d + 1) << facingShift;
    return 0;
}

// A column's terrain[] is copied from the map when the search first comes near it: a short
// search reads a few columns of the city, and copying them all would cost it more than its own
// work. The border columns are never copied and stay impassable.
void copyColumn(int32_t x) {
    const int32_t height = map.height;
    int32_t* const column = search.terrain.data() + std::size_t((x + 1) * search.stride + 1);
    const Cell* const source = map.cells.data() + std::size_t(x) * std::size_t(height);
    for (int32_t y = 0; y < height; ++y) column[y] = terrainTable[source[y].terrain].pathCost;
    if (!(search.occupiedColumns[std::size_t(x) / 64] >> (x % 64) & 1u)) return;
    // The first listed on a square is the one who counts. Nobody stands in the way on a square
    // that is impassable already, and its cost must stay the impassable value.
    for (const StandingOccupant& o : search.occupants) {
        if (o.square.x != x || o.square.y < 0 || o.square.y >= height) continue;
        int32_t& cost = column[o.square.y];
        if (cost == impassable || (cost & occupiedFlag)) continue;
        cost = (cost + occupiedSurcharge) | occupiedFlag | facingCode(o.lastStep);
    }
}

// Someone on the neighbour in direction d walks straight at the square expanded when he last
// stepped the opposite way: the flag and facing bits of such a neighbour, by direction.
struct FacingTable {
    int32_t bits[8];
};
constexpr FacingTable facingBack = [] {
    FacingTable t{};
    for (int d = 0; d < 8; ++d) t.bits[d] = occupiedFlag | facingCode(Point{0, 0} - directions[d]);
    return t;
}();
// A diagonal step needs both squares beside it passable. By which of the four straight
// neighbours are passable (bits by direction), the diagonal ones that may be passed to.
struct CornerTable {
    uint8_t diagonals[16];
};
constexpr CornerTable cornerTable = [] {
    CornerTable t{};
    for (unsigned s = 0; s < 16; ++s)
        for (unsigned d = 4; d < 8; ++d) {
            const Point step = directions[d];
            const unsigned across = step.x > 0 ? 0 : 1, along = step.y > 0 ? 2 : 3;  // east/west, north/south
            if ((s >> across & 1u) && (s >> along & 1u)) t.diagonals[s] |= uint8_t(1u << d);
        }
    return t;
}();
unsigned withoutCutCorners(unsigned passable) {
    return passable & (0xFu | cornerTable.diagonals[passable & 0xFu]);
}

// What expanding the square n, reached at `cost`, offers its neighbours, as bits by direction:
// lower (a new square, or an open one offered less than its cost), tie (an open square offered
// exactly its cost) and, among the lower, fresh (reached for the first time); and by direction
// the cost offered and the key, that cost plus the estimate to the target. Steps that cut a
// corner or walk into someone coming straight at n are left out.
struct Offers {
    unsigned lower, tie, fresh;
    int32_t cost[8], key[8];
};

// Fills in the offers' bits from each neighbour's, as bits by direction: impassable, holding
// someone who walks straight at n, offered less than, offered exactly, and never reached.
void keepAllowed(Offers& r, unsigned blocked, unsigned facingN, unsigned lower, unsigned tie,
                 unsigned fresh) {
    const unsigned allowed = withoutCutCorners(~blocked & 0xFFu) & ~facingN;
    r.lower = lower & allowed;
    r.tie = tie & allowed;
    r.fresh = fresh & r.lower;
}

#if defined(__SSE2__) || defined(_M_X64)
// abs and max of 32-bit lanes are not in SSE2.
inline __m128i absolute(__m128i v) {
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}
inline __m128i larger(__m128i a, __m128i b) {
    const __m128i aLarger = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(aLarger, a), _mm_andnot_si128(aLarger, b));
}
inline unsigned laneBits(__m128i v) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(v))); }
inline __m128i load(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The neighbours of square i in one of the per-square arrays, in the order of the directions:
// east, west, north, south; then north-east, north-west, south-west, south-east. Each column is
// read from the row below to two rows above, the last unused.
struct Around {
    __m128i straight, diagonal;
};
inline Around around(const int32_t* a, int32_t i, int32_t stride) {
    const __m128i west = load(a + i - stride - 1);        // south-west, west, north-west
    const __m128i own = load(a + i - 1);                  // south, the square itself, north
    const __m128i east = load(a + i + stride - 1);        // south-east, east, north-east
    const __m128i low = _mm_unpacklo_epi32(east, west);   // SE SW E W
    const __m128i high = _mm_unpackhi_epi32(east, west);  // NE NW
    const __m128i northSouth = _mm_shuffle_epi32(own, _MM_SHUFFLE(0, 2, 0, 0));          // - - N S
    const __m128i southwestSoutheast = _mm_shuffle_epi32(low, _MM_SHUFFLE(0, 0, 0, 1));  // SW SE
    return {_mm_unpackhi_epi64(low, northSouth), _mm_unpacklo_epi64(high, southwestSoutheast)};
}

Offers expand(int32_t n, Point at, int32_t cost, Point to) {
    const int32_t stride = search.stride;
    const Around terrain = around(search.terrain.data(), n, stride);
    const Around best = around(search.best.data(), n, stride);
    const __m128i bits = _mm_set1_epi32(costBits), who = _mm_set1_epi32(occupiedFlag | facingBits);
    const __m128i none = _mm_set1_epi32(impassable);
    const __m128i fromX = _mm_set1_epi32(at.x - to.x), fromY = _mm_set1_epi32(at.y - to.y);
    struct Half {
        __m128i terrain, best, facingBack, dx, dy;
        int32_t extra;
    };
    const Half halves[2] = {
        {terrain.straight, best.straight, load(facingBack.bits), _mm_setr_epi32(1, -1, 0, 0),
         _mm_setr_epi32(0, 0, 1, -1), 2},
        {terrain.diagonal, best.diagonal, load(facingBack.bits + 4), _mm_setr_epi32(1, -1, -1, 1),
         _mm_setr_epi32(1, 1, -1, -1), 3},
    };
    Offers r;
    unsigned blocked = 0, facingN = 0, lower = 0, tie = 0, fresh = 0;
    for (int h = 0; h < 2; ++h) {
        const Half& v = halves[h];
        const __m128i g = _mm_add_epi32(_mm_set1_epi32(cost + v.extra), _mm_and_si128(v.terrain, bits));
        // The estimate from each neighbour: min + 2 max = dx + dy + max.
        const __m128i dx = absolute(_mm_add_epi32(fromX, v.dx)), dy = absolute(_mm_add_epi32(fromY, v.dy));
        const __m128i estimate = _mm_add_epi32(_mm_add_epi32(dx, dy), larger(dx, dy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.cost + 4 * h), g);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.key + 4 * h), _mm_add_epi32(g, estimate));
        const int shift = 4 * h;
        blocked |= laneBits(_mm_cmpeq_epi32(v.terrain, none)) << shift;
        facingN |= laneBits(_mm_cmpeq_epi32(_mm_and_si128(v.terrain, who), v.facingBack)) << shift;
        lower |= laneBits(_mm_cmpgt_epi32(v.best, g)) << shift;
        tie |= laneBits(_mm_cmpeq_epi32(v.best, g)) << shift;
        fresh |= laneBits(_mm_cmpeq_epi32(v.best, none)) << shift;
    }
    keepAllowed(r, blocked, facingN, lower, tie, fresh);
    return r;
}
#else
Offers expand(int32_t n, Point at, int32_t cost, Point to) {
    const int32_t stride = search.stride;
    const int32_t offsets[8] = {stride, -stride, 1, -1, stride + 1, -stride + 1, -stride - 1, stride - 1};
    Offers r;
    unsigned blocked = 0, facingN = 0, lower = 0, tie = 0, fresh = 0;
    for (int d = 0; d < 8; ++d) {
        const std::size_t i = std::size_t(n + offsets[d]);
        const int32_t t = search.terrain[i], b = search.best[i];
        r.cost[d] = cost + (d < 4 ? 2 : 3) + (t & costBits);
        r.key[d] = r.cost[d] + costEstimate(at + directions[d], to);
        blocked |= unsigned(t == impassable) << d;
        facingN |= unsigned((t & (occupiedFlag | facingBits)) == facingBack.bits[d]) << d;
        lower |= unsigned(r.cost[d] < b) << d;
        tie |= unsigned(r.cost[d] == b) << d;
        fresh |= unsigned(b == unreached) << d;
    }
    keepAllowed(r, blocked, facingN, lower, tie, fresh);
    return r;
}
#endif

// Square p's bit in r's box.
std::size_t boxBit(const RememberedSearch& r, Point p) {
    return std::size_t(p.x - r.x0) * std::size_t(r.y1 - r.y0 + 1) + std::size_t(p.y - r.y0);
}

// Whoever stands on a square `r` read that can be walked stands there facing the same way as then,
// and nobody else does. Two on one square never match, which only costs a search.
bool sameStanding(const RememberedSearch& r) {
    const uint32_t* const marks = r.words.data() + r.cells;
    uint32_t matched = 0;
    for (const StandingOccupant& o : search.occupants) {
        if (o.square.x < r.x0 || o.square.x > r.x1 || o.square.y < r.y0 || o.square.y > r.y1) continue;
        const std::size_t bit = boxBit(r, o.square);
        if (!(r.standable[bit / 64] >> (bit % 64) & 1u)) continue;
        if (std::find(marks, marks + r.marks,
                      wordOf(int32_t(cellIndex(o.square)), facingCode(o.lastStep) >> facingShift)) ==
            marks + r.marks)
            return false;
        ++matched;
    }
    return matched == r.marks;
}

bool stillHolds(const RememberedSearch& r) {
    if (!sameStanding(r)) return false;
    const Cell* const cells = map.cells.data();
    for (uint32_t i = 0; i < r.cells; ++i)
        if (cells[indexOf(r.words[i])].terrain != lowOf(r.words[i])) return false;
    const Cell* const columns = cells + std::ptrdiff_t(r.x0) * map.height;
    for (std::size_t i = 0; i < r.columns.size(); ++i)
        if (columns[i].terrain != r.columns[i]) return false;
    return true;
}

std::size_t wordsHeld(const RememberedSearch& r) {
    return r.words.size() + r.columns.size() / 4 + r.standable.size() * 2 + sizeof(RememberedSearch) / 4;
}
std::size_t wordsHeld(const Question& q) {
    std::size_t words = sizeof(Question) / 4;
    for (const RememberedSearch& r : q.answers) words += wordsHeld(r);
    return words;
}

std::vector<Question>& knownFrom(int32_t startCell) {
    return itemsNow(memory.byStart[std::size_t(startCell)], memory.age,
                    [](const Question& q) { memory.words -= wordsHeld(q); });
}

// Moves item i of v to the front, keeping the order of the rest.
template <typename T>
T& toFront(std::vector<T>& v, std::size_t i) {
    std::rotate(v.begin(), v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(i) + 1);
    return v[0];
}

const RememberedSearch* recall(int32_t startCell, Point to) {
    std::vector<Question>& known = knownFrom(startCell);
    for (std::size_t q = 0; q < known.size(); ++q) {
        if (known[q].to != to) continue;
        std::vector<RememberedSearch>& answers = known[q].answers;
        for (std::size_t i = 0; i < answers.size(); ++i)
            if (stillHolds(answers[i])) return &toFront(toFront(known, q).answers, i);
        return nullptr;
    }
    return nullptr;
}

// Offers the parents again and draws the ties again. Returns the node reached.
int32_t repeat(const RememberedSearch& r, const int32_t offsets[8]) {
    int32_t* const parent = search.parent.data();
    const uint32_t* const offers = r.words.data() + r.cells + r.marks;
    const uint32_t* const end = r.words.data() + r.words.size();
    for (const uint32_t* w = offers; w != end; ++w) {
        const int32_t ties = *w & 0xF;
        if (ties == 0 || randomBelow(ties) == 0) parent[indexOf(*w)] = indexOf(*w) - offsets[*w >> 4 & 7];
    }
    return r.reached;
}

void forgetAll() {
    for (AgedSlot<Question>& known : memory.byStart) known.items.clear();
    memory.words = 0;
}

// Room for a search from startCell toward `to`, the latest of those from there, with nothing in it.
RememberedSearch& newMemory(int32_t startCell, Point to, int32_t reached) {
    std::vector<Question>& known = knownFrom(startCell);
    std::size_t q = 0;
    while (q < known.size() && known[q].to != to) ++q;
    if (q == known.size()) {
        if (known.size() >= mostQuestionsPerStart) {
            memory.words -= wordsHeld(known.back());
            known.pop_back();
            q = known.size();
        }
        known.push_back({to, {}});
        memory.words += sizeof(Question) / 4;
    }
    std::vector<RememberedSearch>& answers = toFront(known, q).answers;
    if (answers.size() >= mostAnswersPerQuestion) {
        memory.words -= wordsHeld(answers.back());
        answers.pop_back();
    }
    answers.insert(answers.begin(), RememberedSearch{});
    answers[0].reached = reached;
    return answers[0];
}

void clearStandable(RememberedSearch& r) {
    r.standable.assign((std::size_t(r.x1 - r.x0 + 1) * std::size_t(r.y1 - r.y0 + 1) + 63) / 64, 0);
}
void setStandable(RememberedSearch& r, std::size_t bit, int32_t terrain) {
    if (terrainTable[terrain].pathCost != impassable) r.standable[bit / 64] |= uint64_t(1) << (bit % 64);
}

// Ends a search being kept: the squares read are in `words`, the box and what can be walked set.
void keep(RememberedSearch& r, const std::vector<uint32_t>& marks, std::size_t offerCount) {
    r.cells = uint32_t(r.words.size());
    r.marks = uint32_t(marks.size());
    r.words.insert(r.words.end(), marks.begin(), marks.end());
    r.words.insert(r.words.end(), memory.offers.begin(), memory.offers.begin() + std::ptrdiff_t(offerCount));
    memory.words += wordsHeld(r);
    if (memory.words > mostWordsRemembered) forgetAll();
}

// Whether someone the search counted stands on square i of its grid, and his facing bits.
bool standsOn(int32_t i, int32_t& facing) {
    const int32_t word = search.terrain[std::size_t(i)];
    facing = (word & facingBits) >> facingShift;
    return word != impassable && (word & occupiedFlag);
}

// Keeps the search just made: the squares around those it expanded, who stood on them, and its
// offers.
void remember(int32_t startCell, Point to, std::size_t expandedCount, std::size_t offerCount,
              int32_t reached) {
    RememberedSearch& r = newMemory(startCell, to, reached);
    if (++memory.stampNow == 0) {
        std::fill(memory.stamp.begin(), memory.stamp.end(), 0);
        memory.stampNow = 1;
    }
    std::vector<uint32_t>& marks = memory.marks;
    std::vector<Point>& read = memory.read;
    marks.clear();
    read.clear();
    const int32_t stride = search.stride;
    for (std::size_t e = 0; e < expandedCount; ++e)
        for (const int32_t i :
             {-stride - 1, -stride, -stride + 1, -1, 0, 1, stride - 1, stride, stride + 1}) {
            const int32_t n = memory.expanded[e] + i;
            if (memory.stamp[std::size_t(n)] == memory.stampNow) continue;
            memory.stamp[std::size_t(n)] = memory.stampNow;
            const Point p = squareAt(n);
            if (!inBounds(p)) continue;  // the border: impassable in every search of this map's size
            const int32_t cell = int32_t(cellIndex(p));
            r.words.push_back(wordOf(cell, map.cells[std::size_t(cell)].terrain));
            read.push_back(p);
            if (int32_t facing; standsOn(n, facing)) marks.push_back(wordOf(cell, facing));
            r.x0 = std::min(r.x0, p.x);
            r.x1 = std::max(r.x1, p.x);
            r.y0 = std::min(r.y0, p.y);
            r.y1 = std::max(r.y1, p.y);
        }
    clearStandable(r);
    for (std::size_t i = 0; i < read.size(); ++i) setStandable(r, boxBit(r, read[i]), lowOf(r.words[i]));
    keep(r, marks, offerCount);
}

// The same for a search that expanded many squares, with the columns from x0 to x1 it read.
void rememberColumns(int32_t startCell, Point to, int32_t x0, int32_t x1, std::size_t offerCount,
                     int32_t reached) {
    RememberedSearch& r = newMemory(startCell, to, reached);
    r.x0 = x0;
    r.x1 = x1;
    r.y0 = 0;
    r.y1 = map.height - 1;
    std::vector<uint32_t>& marks = memory.marks;
    marks.clear();
    r.columns.resize(std::size_t(x1 - x0 + 1) * std::size_t(map.height));
    clearStandable(r);
    // Cells and the box's bits both run column by column from (x0, 0).
    const Cell* const cells = map.cells.data() + std::ptrdiff_t(x0) * map.height;
    std::size_t i = 0;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = 0; y < map.height; ++y, ++i) {
            r.columns[i] = uint8_t(cells[i].terrain);
            setStandable(r, i, cells[i].terrain);
            if (int32_t facing; standsOn(squareIndex({x, y}), facing))
                marks.push_back(wordOf(int32_t(cellIndex(x, y)), facing));
        }
    keep(r, marks, offerCount);
}

// The first step on the way back from the node reached; none when someone stands there.
Point firstStep(int32_t reached, int32_t start, Point from) {
    if (reached < 0) return {0, 0};
    int32_t first = reached;
    while (search.parent[std::size_t(first)] != start) first = search.parent[std::size_t(first)];
    const Point step = squareAt(first);
    for (const StandingOccupant& o : search.occupants)
        if (o.square == step) return {0, 0};
    return step - from;
}

}  // namespace

// What was kept is let go as each square is next searched from.
void forgetSearches() { ++memory.age; }

Point stepToward(Point from, Point to) {
    // Walkers stand on the map; the search numbers only its squares.
    if (from == to || !inBounds(from)) return {0, 0};
    prepareSearch();
    int32_t* const best = search.best.data();
    int32_t* const parent = search.parent.data();
    int32_t* const ties = search.ties.data();
    int32_t* const touched = search.touched.data();
    std::size_t touchedCount = 0;
    OpenList open = {search.open.data(), 0};
    const int32_t stride = search.stride;
    const int32_t offsets[8] = {stride, -stride, 1, -1, stride + 1, -stride + 1, -stride - 1, stride - 1};

    const int32_t start = squareIndex(from);
    const int32_t startCell = int32_t(cellIndex(from));
    if (const RememberedSearch* known = recall(startCell, to))
        return firstStep(repeat(*known, offsets), start, from);

    markOccupiedColumns();
    const int32_t target = inBounds(to) ? squareIndex(to) : -1;
    int32_t* const expanded = memory.expanded.data();
    uint32_t* const offersMade = memory.offers.data();
    std::size_t expandedCount = 0, offerCount = 0;
    best[start] = 0;
    parent[start] = -1;
    ties[start] = 1;
    touched[touchedCount++] = start;
    pushOpen(open, {costEstimate(from, to), start});
    // Every square the search expands is next to one expanded before, so the columns it has read
    // are a run, which grows by one when a square at either end of it is expanded.
    int32_t firstColumn = from.x, lastColumn = from.x;
    copyColumn(from.x);

    // When the target cannot be reached, every node is closed before the search ends, each with
    // its final cost; so the nearest, cheapest, first one can be kept track of as they close.
    int32_t nearest = start, nearestEstimate = costEstimate(from, to), nearestCost = 0;
    int32_t reached = -1;
    while (open.size != 0) {
        const OpenEntry e = popOpen(open);
        const int32_t n = e.node;
        const int32_t cost = best[n];
        if (cost == closed) continue;
        best[n] = closed;
        if (n == target) {
            reached = n;
            break;
        }
        // A node's first entry off the list is its latest, made at its present cost.
        const int32_t estimate = e.key - cost;
        if (estimate < nearestEstimate ||
            (estimate == nearestEstimate && (cost < nearestCost || (cost == nearestCost && n < nearest)))) {
            nearest = n;
            nearestEstimate = estimate;
            nearestCost = cost;
        }
        expanded[expandedCount++] = n;
        const Point at = squareAt(n);
        if (at.x == firstColumn && at.x > 0) copyColumn(--firstColumn);
        if (at.x == lastColumn && at.x + 1 < map.width) copyColumn(++lastColumn);
        const Offers offers = expand(n, at, cost, to);
        // The offers go on the open list, and ties draw, each in the order of the directions.
        for (unsigned bits = offers.lower; bits != 0; bits &= bits - 1) {
            const int d = std::countr_zero(bits);
            const int32_t p = n + offsets[d];
            best[p] = offers.cost[d];
            parent[p] = n;
            ties[p] = 1;
            touched[touchedCount] = p;
            touchedCount += (offers.fresh >> d) & 1u;
            pushOpen(open, {offers.key[d], p});
            offersMade[offerCount++] = wordOf(p, d << 4);
        }
        for (unsigned bits = offers.tie; bits != 0; bits &= bits - 1) {
            const int d = std::countr_zero(bits);
            const int32_t p = n + offsets[d];
            offersMade[offerCount++] = wordOf(p, d << 4 | ++ties[p]);
            if (randomBelow(ties[p]) == 0) parent[p] = n;
        }
    }
    search.touchedCount = touchedCount;
    std::fill(open.entries, open.entries + open.size, OpenEntry{});

    if (reached < 0 && nearest != start) reached = nearest;
    if (search.terrain.size() <= mostIndexRemembered) {
        if (expandedCount <= mostExpandedSquareBySquare)
            remember(startCell, to, expandedCount, offerCount, reached);
        else
            rememberColumns(startCell, to, firstColumn, lastColumn, offerCount, reached);
    }
    return firstStep(reached, start, from);
}
