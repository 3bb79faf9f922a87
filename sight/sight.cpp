#include "sight/sight.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "sight/aged.h"
#include "world/map.h"
#include "world/terrain.h"

// Sight is the union of the rays from the eye that pass the open edges of the squares' portal
// sets. Rays never turn back, so every ray stays in one quadrant and crosses only sides that
// lead away from the viewer in x or in y. Each quadrant is swept row by row, farther from the
// viewer's row each time, and square by square along the row: a square's wedges can only come
// from the square before it in the row and the one before it in the column, so by the time it
// is reached all of them are known. Wedges that meet end to end are joined into one and every
// square is walked once, instead of once for every piece a corner split off on the way.
//
// Leaving out the rays along the axes, or joining two wedges across the one ray they share,
// loses nothing: every test is strict, so a wedge that passes anything is a whole open fan of
// rays, never a single one.
namespace {

// Viewer-relative positions: a square is 8 units wide and 16 tall, the eye at the viewer's centre.
constexpr int32_t unitsX = 8, unitsY = 16;
// The farthest whole-square offset along an axis that sightRange allows.
constexpr int32_t sightReach = 20;
static_assert(sightReach * sightReach <= sightRange && (sightReach + 1) * (sightReach + 1) > sightRange);

// The farthest offset along a row that sightRange allows, row by row across.
constexpr std::array<int32_t, sightReach + 1> rowReaches() {
    std::array<int32_t, sightReach + 1> reach{};
    for (int32_t j = 0; j <= sightReach; ++j) {
        int32_t i = sightReach;
        while (i * i + j * j > sightRange) --i;
        reach[std::size_t(j)] = i;
    }
    return reach;
}
constexpr auto rowReach = rowReaches();

// Every direction turning clockwise from l to r, both bounds left out.
struct Wedge {
    Point l, r;
};

bool isOpen(const Wedge& w) { return ccw(w.r, w.l); }

// What of the wedge passes the edge from p1 to p2. Exact as long as everything lies within half a
// turn as seen from the eye, which holds inside any square but the viewer's.
Wedge narrowed(const Wedge& w, Point p1, Point p2) {
    return {ccw(w.l, p2) ? w.l : p2, ccw(w.r, p1) ? p1 : w.r};
}

bool touch(const Wedge& a, const Wedge& b) { return !ccw(a.l, b.r) && !ccw(b.l, a.r); }
Wedge joined(const Wedge& a, const Wedge& b) {
    return {ccw(a.l, b.l) ? b.l : a.l, ccw(a.r, b.r) ? a.r : b.r};
}

// How one portal set passes rays of one quadrant: for each of its rings, in table order, the
// edges rays of this quadrant can leave it by.
constexpr int8_t toFarX = -1, toFarY = -2;  // out through the side away from the viewer in x, in y
constexpr int maxRings = 8;

struct Exit {
    Point p1, p2;  // the edge's end points in the square's own units
    int8_t to;     // a ring of this plan, toFarX or toFarY
};

struct SetPlan {
    int8_t nearX = 0, nearY = 0;  // the rings entered through the sides toward the viewer
    int8_t firstExit[maxRings + 1] = {};
    Exit exits[4 * maxRings] = {};
    // The most wedges one entering wedge can leave by: the rings are convex, so each ray follows
    // one way through, and the pieces are disjoint and part only at the set's corners.
    int8_t mostOut = 1;
};

struct QuadrantPlan {
    int32_t sx = 1, sy = 1;
    Wedge firstX, firstY;  // what leaves the viewer's own square toward (sx, 0) and (0, sy)
    SetPlan sets[portalSetCount];
};

// Whether rays heading into quadrant (sx, sy) can cross the edge from e to n: a ring runs
// counter-clockwise, so its inside lies left of every edge.
bool crossable(const PortalEdge& e, const PortalEdge& n, int sx, int sy) {
    switch (e.link) {
        case LinkSolid:
            return false;
        case LinkUp:
            return sy > 0;
        case LinkDown:
            return sy < 0;
        case LinkRight:
            return sx > 0;
        case LinkLeft:
            return sx < 0;
        default:
            break;
    }
    if (e.y == n.y) return n.x < e.x ? sy > 0 : sy < 0;
    if (e.x == n.x) return n.y > e.y ? sx > 0 : sx < 0;
    return true;  // a slanting edge: which way it is crossed depends on the square
}

// Whether the edge of `inner` lies on the edge of `outer`, so that every ray through the one
// passes the other.
bool holds(const Exit& outer, const Exit& inner) {
    const Point d = outer.p2 - outer.p1;
    const auto on = [&](Point p) {
        const Point q = p - outer.p1;
        const int32_t along = q.x * d.x + q.y * d.y;
        return q.x * d.y - q.y * d.x == 0 && along >= 0 && along <= d.x * d.x + d.y * d.y;
    };
    return on(inner.p1) && on(inner.p2);
}

SetPlan planSet(int s, int sx, int sy) {
    const PortalSet& set = portalSets[s];
    const int rings = set.edgeCount / 4;
    const int first = set.firstEdge;
    const auto ringOf = [&](int edge) { return (edge - first) / 4; };

    SetPlan plan;
    plan.nearX = int8_t(ringOf(set.entry[sx > 0 ? FromLeft : FromRight]));
    plan.nearY = int8_t(ringOf(set.entry[sy > 0 ? FromBelow : FromAbove]));
    int count = 0;
    for (int n = 0; n < rings; ++n) {
        plan.firstExit[n] = int8_t(count);
        for (int e = first + 4 * n; e < first + 4 * n + 4; ++e) {
            const PortalEdge& edge = portalEdges[e];
            const PortalEdge& next = portalEdges[edge.next];
            if (!crossable(edge, next, sx, sy)) continue;
            const int8_t to = edge.link >= 0                                    ? int8_t(ringOf(edge.link))
                              : edge.link == LinkLeft || edge.link == LinkRight ? toFarX
                                                                                : toFarY;
            plan.exits[count++] = {{edge.x, edge.y}, {next.x, next.y}, to};
        }
    }
    plan.firstExit[rings] = int8_t(count);
    plan.mostOut = int8_t(4 * rings + 1);

    // A ring that rays can leave only one way, by an edge on the line of the one they came in by
    // and holding it, passes them on untouched: the exit into it leads straight to where its
    // own exit goes. The strips along a side of the square are such rings.
    for (int pass = 0; pass < maxRings; ++pass)
        for (int e = 0; e < count; ++e) {
            Exit& exit = plan.exits[e];
            if (exit.to < 0 || plan.firstExit[exit.to + 1] - plan.firstExit[exit.to] != 1) continue;
            const Exit& onward = plan.exits[plan.firstExit[exit.to]];
            if (holds(onward, exit)) exit.to = onward.to;
        }
    return plan;
}

constexpr Point quadrantSigns[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

std::array<QuadrantPlan, 4> planQuadrants() {
    std::array<QuadrantPlan, 4> plans;
    for (int q = 0; q < 4; ++q) {
        QuadrantPlan& plan = plans[q];
        plan.sx = quadrantSigns[q].x;
        plan.sy = quadrantSigns[q].y;
        const Point alongX{plan.sx, 0}, alongY{0, plan.sy};
        const Wedge whole = ccw(alongX, alongY) ? Wedge{alongY, alongX} : Wedge{alongX, alongY};
        // The viewer's sides as the walk leaves them, cut to this quadrant.
        const Wedge sideX = plan.sx > 0 ? Wedge{{4, 8}, {4, -8}} : Wedge{{-4, -8}, {-4, 8}};
        const Wedge sideY = plan.sy > 0 ? Wedge{{-4, 8}, {4, 8}} : Wedge{{4, -8}, {-4, -8}};
        plan.firstX = narrowed(sideX, whole.r, whole.l);
        plan.firstY = narrowed(sideY, whole.r, whole.l);
        for (int s = 0; s < portalSetCount; ++s) plan.sets[s] = planSet(s, plan.sx, plan.sy);
    }
    return plans;
}

const std::array<QuadrantPlan, 4> quadrantPlans = planQuadrants();

// A list of wedges held in locals while a quadrant is swept. Room for the most a square can add
// is made before the square, so that adding a wedge is a plain store; the storage is kept between
// calls, so that a walk allocates nothing once it has grown.
struct WedgeList {
    std::vector<Wedge>* store;
    Wedge *begin, *end, *cap;

    explicit WedgeList(std::vector<Wedge>& v)
        : store(&v), begin(v.data()), end(v.data()), cap(v.data() + v.size()) {}
    std::size_t size() const { return std::size_t(end - begin); }
    bool empty() const { return end == begin; }
    void makeRoom(std::size_t n) {
        if (std::size_t(cap - end) >= n) [[likely]]
            return;
        const std::size_t used = size();
        store->resize(std::max(2 * store->size(), used + n));
        begin = store->data();
        end = begin + used;
        cap = begin + store->size();
    }
    // The same, moving `keep`, a place in the list, along with the list.
    void makeRoom(std::size_t n, const Wedge*& keep) {
        if (std::size_t(cap - end) >= n) [[likely]]
            return;
        const std::size_t at = std::size_t(keep - begin);
        makeRoom(n);
        keep = begin + at;
    }
};

struct Scratch {
    std::vector<Wedge> rowIn, rowOut;  // wedges entering the current and the next row from behind
    std::vector<Wedge> alongX;         // passed from square to square along the row
};
Scratch scratch;

// The most squares one walk marks: each quadrant marks each of its squares at most once.
constexpr std::size_t mostMarked = 4 * (sightReach + 1) * (sightReach + 1);
// A marked square is kept as a word: its cell index above its terrain.
constexpr uint32_t markWord(std::size_t cell, int32_t terrain) {
    return uint32_t(cell) << 8 | uint32_t(terrain);
}
constexpr std::size_t markedCell(uint32_t word) { return word >> 8; }
constexpr int32_t markedTerrain(uint32_t word) { return int32_t(word & 0xFF); }
static_assert(terrainCount <= 256);

// The squares the last call marked besides the viewer's own, so that the next one clears only
// those. The whole map is cleared when the map is not the one that call saw.
struct MarkedView {
    const Cell* cells = nullptr;
    int32_t width = 0, height = 0;
    std::ptrdiff_t viewer = -1;  // the viewer's cell, -1 off the map
    std::array<uint32_t, mostMarked> marked;
    std::size_t count = 0;
};
MarkedView lastView;

void clearVisible(int px, int py) {
    if (lastView.cells != map.cells.data() || lastView.width != map.width || lastView.height != map.height) {
        for (Cell& cell : map.cells) cell.visible = false;
    } else {
        if (lastView.viewer >= 0) map.cells[std::size_t(lastView.viewer)].visible = false;
        for (std::size_t i = 0; i < lastView.count; ++i)
            map.cells[markedCell(lastView.marked[i])].visible = false;
    }
    lastView.cells = map.cells.data();
    lastView.width = map.width;
    lastView.height = map.height;
    lastView.viewer = inBounds(px, py) ? std::ptrdiff_t(cellIndex(px, py)) : -1;
    lastView.count = 0;
}

// An open square splits each wedge at its far corner k: what lies clockwise of k leaves by one
// far side, what lies counter-clockwise by the other. Both lists need room for one more.
inline void splitAtCorner(const Wedge& w, Point k, WedgeList& clockwise, WedgeList& counter) {
    const bool before = ccw(w.r, k), after = ccw(k, w.l);
    *clockwise.end = {after ? k : w.l, w.r};
    clockwise.end += before;
    *counter.end = {w.l, before ? k : w.r};
    counter.end += after;
}

// Appends w to the wedges that end at `end`, joined with the last of them when it lies at or
// after `first` and the two meet: pieces that a corner split and a later edge brings together
// again go on as one. Returns the new end.
inline Wedge* emit(Wedge* end, const Wedge* first, const Wedge& w) {
    if (end > first && touch(end[-1], w)) {
        end[-1] = joined(end[-1], w);
        return end;
    }
    *end = w;
    return end + 1;
}

struct Ends {
    Wedge *toX, *rowOut;
};

// Carries one wedge through ring `ring` of a walled square at offset o and on through every ring
// it can reach: out to the next square of the row after toX, into the next row after rowOut.
Ends carry(const SetPlan& plan, int ring, Point o, const Wedge& w, Ends ends, const Wedge* toXFirst,
           const Wedge* rowFirst) {
    for (int e = plan.firstExit[ring]; e < plan.firstExit[ring + 1]; ++e) {
        const Exit& exit = plan.exits[e];
        const Wedge n = narrowed(w, o + exit.p1, o + exit.p2);
        if (!isOpen(n)) continue;
        if (exit.to == toFarX)
            ends.toX = emit(ends.toX, toXFirst, n);
        else if (exit.to == toFarY)
            ends.rowOut = emit(ends.rowOut, rowFirst, n);
        else
            ends = carry(plan, exit.to, o, n, ends, toXFirst, rowFirst);
    }
    return ends;
}

// xCounter: seen from the eye, the near side in x lies counter-clockwise of the near corner, and
// the far side in x clockwise of the far corner; it holds when the quadrant's signs agree.
template <bool xCounter>
void sweepQuadrant(const QuadrantPlan& plan, int px, int py) {
    const int32_t sx = plan.sx, sy = plan.sy;
    // Offsets along the quadrant's axes that stay on the map.
    const int32_t iFirst = sx > 0 ? -px : px - (map.width - 1), iLast = sx > 0 ? map.width - 1 - px : px;
    const int32_t jFirst = sy > 0 ? -py : py - (map.height - 1), jLast = sy > 0 ? map.height - 1 - py : py;
    const int32_t jEnd = std::min(sightReach, jLast);
    const Point farCorner{sx * unitsX / 2, sy * unitsY / 2};
    const std::ptrdiff_t step = sx * std::ptrdiff_t(map.height);

    // What a square sends on to the next one in its row goes on the end of alongX, after what came
    // into it.
    WedgeList rowIn(scratch.rowIn), rowOut(scratch.rowOut), alongX(scratch.alongX);
    WedgeList& farClockwise = xCounter ? alongX : rowOut;
    WedgeList& farCounter = xCounter ? rowOut : alongX;
    // Where each square's wedges begin in rowIn and rowOut, for the squares before the one the
    // row stopped at; the squares from there on sent nothing.
    std::array<int32_t, sightReach + 2> starts[2];
    int32_t *rowInStart = starts[0].data(), *rowOutStart = starts[1].data();
    int32_t rowInStop = 0;

    // The viewer's own square sends its two sides' wedges on; the rest of his row and every row
    // after it take theirs from the squares before them.
    for (int32_t j = 0; j <= jEnd; ++j) {
        const int32_t iEnd = std::min(rowReach[std::size_t(j)], iLast);
        rowOut.end = rowOut.begin;
        alongX.end = alongX.begin;
        // Where the wedges entering the current square along the row begin, and those from behind.
        const Wedge* xFrom = alongX.begin;
        const Wedge* yFrom = rowIn.begin;
        const bool rowOnMap = j >= jFirst;
        // Index of the row's square at offset 0, whether that square is on the map or not.
        const std::ptrdiff_t rowStart = std::ptrdiff_t(px) * map.height + py + sy * j;
        int32_t i = 0;
        if (j == 0) {
            rowOutStart[0] = 0;
            alongX.makeRoom(1);
            xFrom = alongX.begin;
            *alongX.end++ = plan.firstX;
            rowOut.makeRoom(1);
            *rowOut.end++ = plan.firstY;
            i = 1;
        }
        for (; i <= iEnd; ++i) {
            rowOutStart[i] = int32_t(rowOut.size());
            const Wedge* yTo = i < rowInStop ? rowIn.begin + rowInStart[i + 1] : rowIn.end;
            // Nothing travels along the row and nothing comes in from behind from here on.
            if (xFrom == alongX.end && yFrom == rowIn.end) break;
            const Wedge* xOut = alongX.end;  // where this square's wedges along the row begin
            if (rowOnMap && i >= iFirst && (xFrom != xOut || yFrom != yTo)) {
                const std::size_t c = std::size_t(rowStart + step * i);
                Cell& cell = map.cells[c];
                cell.visible = true;
                cell.seen = true;
                lastView.marked[lastView.count++] = markWord(c, cell.terrain);
                const int set = terrainType(cell.terrain).portalSet;
                const Point o{unitsX * sx * i, unitsY * sy * j};
                const std::size_t entering = std::size_t(xOut - xFrom) + std::size_t(yTo - yFrom);
                if (set == 0) {
                    // Each wedge leaves by each far side at most once.
                    alongX.makeRoom(entering, xFrom);
                    rowOut.makeRoom(entering);
                    xOut = alongX.end;
                    // Wedges from the two near sides meet at most once, at the near corner. Those
                    // of a lie clockwise of it and those of b counter-clockwise, each within its
                    // side, so the last of a and the first of b touch when the one's left bound
                    // is not clockwise of the other's right, and join into b's left to a's right.
                    const Wedge *aFrom = yFrom, *aTo = yTo, *bFrom = xFrom, *bTo = xOut;
                    if constexpr (!xCounter) std::swap(aFrom, bFrom), std::swap(aTo, bTo);
                    const Point k = o + farCorner;
                    if (aFrom != aTo && bFrom != bTo && !ccw(aTo[-1].l, bFrom->r)) {
                        for (const Wedge* w = aFrom; w + 1 < aTo; ++w)
                            splitAtCorner(*w, k, farClockwise, farCounter);
                        splitAtCorner({bFrom->l, aTo[-1].r}, k, farClockwise, farCounter);
                        ++bFrom;
                    } else {
                        for (const Wedge* w = aFrom; w < aTo; ++w)
                            splitAtCorner(*w, k, farClockwise, farCounter);
                    }
                    for (const Wedge* w = bFrom; w < bTo; ++w) splitAtCorner(*w, k, farClockwise, farCounter);
                } else {
                    const SetPlan& rings = plan.sets[set];
                    alongX.makeRoom(entering * rings.mostOut, xFrom);
                    rowOut.makeRoom(entering * rings.mostOut);
                    xOut = alongX.end;
                    const Wedge* yOut = rowOut.end;
                    Ends ends{alongX.end, rowOut.end};
                    for (const Wedge* w = xFrom; w < xOut; ++w)
                        ends = carry(rings, rings.nearX, o, *w, ends, xOut, yOut);
                    for (const Wedge* w = yFrom; w < yTo; ++w)
                        ends = carry(rings, rings.nearY, o, *w, ends, xOut, yOut);
                    alongX.end = ends.toX;
                    rowOut.end = ends.rowOut;
                }
            }
            xFrom = xOut;
            yFrom = yTo;
        }
        rowOutStart[i] = int32_t(rowOut.size());
        if (rowOut.empty()) break;
        rowInStop = i;
        std::swap(rowIn, rowOut);
        std::swap(rowInStart, rowOutStart);
    }
}

// A view depends on nothing but where the viewer stands, the map's size and the portal sets of the
// squares it marks, since the walk reads no other square. Players wait where they stand and come
// back to where they stood, so each view is kept with the squares it marked and their terrain then,
// and while that terrain is still there the squares are marked again instead of walked to again.
//
// The views from one square are each a list of marked words as lastView keeps them.
using View = std::vector<uint32_t>;
struct ViewMemory {
    int32_t width = -1, height = -1;
    std::vector<AgedSlot<View>> byViewer;  // by the viewer's cell, the latest first
    uint32_t age = 1;                      // forgetting them all makes the memory older
    std::size_t words = 0;                 // all they hold, to bound the memory
};
ViewMemory views;
// Several views of a square: a restart comes back to the same city, a new game to another, and
// doors in sight open and shut.
constexpr std::size_t mostViewsPerSquare = 8;
constexpr std::size_t mostWordsRemembered = std::size_t(1) << 22;
constexpr std::size_t mostCellsRemembered = std::size_t(1) << 24;

void forgetAllViews() {
    for (AgedSlot<View>& known : views.byViewer) known.items.clear();
    views.words = 0;
}

std::vector<View>& knownFrom(std::size_t viewer) {
    return itemsNow(views.byViewer[viewer], views.age, [](const View& view) { views.words -= view.size(); });
}

bool stillShows(const View& view) {
    const Cell* const cells = map.cells.data();
    for (const uint32_t w : view)
        if (cells[markedCell(w)].terrain != markedTerrain(w)) return false;
    return true;
}

bool showAgain(std::size_t viewer) {
    std::vector<View>& known = knownFrom(viewer);
    for (std::size_t k = 0; k < known.size(); ++k) {
        const View& view = known[k];
        if (!stillShows(view)) continue;
        Cell* const cells = map.cells.data();
        for (const uint32_t w : view) {
            cells[markedCell(w)].visible = true;
            cells[markedCell(w)].seen = true;
        }
        std::copy(view.begin(), view.end(), lastView.marked.begin());
        lastView.count = view.size();
        if (k != 0) std::swap(known[0], known[k]);
        return true;
    }
    return false;
}

void rememberView(std::size_t viewer) {
    std::vector<View>& known = knownFrom(viewer);
    if (known.size() < mostViewsPerSquare) known.emplace_back();
    std::rotate(known.begin(), known.end() - 1, known.end());
    View& view = known[0];
    views.words -= view.size();
    view.assign(lastView.marked.begin(), lastView.marked.begin() + std::ptrdiff_t(lastView.count));
    views.words += view.size();
    if (views.words > mostWordsRemembered) forgetAllViews();
}

}  // namespace

void updateSight(int px, int py) {
    clearVisible(px, py);
    if (views.width != map.width || views.height != map.height) {
        views.width = map.width;
        views.height = map.height;
        views.byViewer.assign(map.cells.size() <= mostCellsRemembered ? map.cells.size() : 0, {});
        views.words = 0;
    }
    const bool onMap = inBounds(px, py);
    if (onMap) {
        Cell& cell = cellAt(px, py);
        cell.visible = true;
        cell.seen = true;
    }
    const std::size_t viewer = onMap ? cellIndex(px, py) : 0;
    const bool rememberable = onMap && viewer < views.byViewer.size();
    if (rememberable && showAgain(viewer)) return;
    for (const QuadrantPlan& plan : quadrantPlans) {
        if (plan.sx * plan.sy > 0)
            sweepQuadrant<true>(plan, px, py);
        else
            sweepQuadrant<false>(plan, px, py);
    }
    if (rememberable) rememberView(viewer);
}

void forgetSightMarks() { lastView.cells = nullptr; }

// What was kept is let go as each square is next looked from.
void forgetViews() { ++views.age; }
