// The path search written plainly: an ordered node map and a binary heap for the open list.
#include "sight/paths.h"

#include <cstddef>
#include <cstdlib>
#include <map>
#include <vector>

#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

namespace {
struct Node {
    Point position;
    Node* parent;
    int32_t cost, estimate, ties;
    bool closed;
};
struct OpenEntry {
    int32_t key;
    Node* node;
};
// The heap's order: an entry sinks below another with a smaller key; keys alone are compared.
bool sinksBelow(const OpenEntry& a, const OpenEntry& b) { return a.key > b.key; }

// Entries with equal keys come out in the order the heap's push and pop steps give them, and
// standard libraries differ there; these are libstdc++'s steps, written out so that the order,
// and with it every random draw of the search, is the same with all of them.
void sinkLastUp(std::vector<OpenEntry>& heap, std::size_t hole, OpenEntry entry) {
    while (hole > 0) {
        const std::size_t parent = (hole - 1) / 2;
        if (!sinksBelow(heap[parent], entry)) break;
        heap[hole] = heap[parent];
        hole = parent;
    }
    heap[hole] = entry;
}

void pushOpen(std::vector<OpenEntry>& heap, OpenEntry entry) {
    heap.push_back(entry);
    sinkLastUp(heap, heap.size() - 1, entry);
}

// Takes the top off: the hole it leaves goes down along the larger children to the bottom, and
// the last entry rises into it from there.
OpenEntry popOpen(std::vector<OpenEntry>& heap) {
    const OpenEntry top = heap.front(), last = heap.back();
    heap.pop_back();
    const std::size_t length = heap.size();
    if (length == 0) return top;
    std::size_t hole = 0, child = 0;
    while (child < (length - 1) / 2) {
        child = 2 * (child + 1);
        if (sinksBelow(heap[child], heap[child - 1])) --child;
        heap[hole] = heap[child];
        hole = child;
    }
    if (length % 2 == 0 && child == (length - 2) / 2) {
        child = 2 * (child + 1);
        heap[hole] = heap[child - 1];
        hole = child - 1;
    }
    sinkLastUp(heap, hole, last);
    return top;
}
struct Less {
    bool operator()(Point a, Point b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};
constexpr Point dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int32_t extra[8] = {2, 2, 2, 2, 3, 3, 3, 3};
int32_t pc(Point p) { return terrainType(cellAt(p).terrain).pathCost; }
}  // namespace

int32_t costEstimate(Point a, Point b) {
    const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return std::min(dx, dy) + 2 * std::max(dx, dy);
}
bool cutsCorner(Point from, Point to) {
    return from.x != to.x && from.y != to.y &&
           (pc({from.x, to.y}) == impassable || pc({to.x, from.y}) == impassable);
}
int32_t stepCost(Point from, Point to) {
    if (!inBounds(to)) return impassable;
    if (cutsCorner(from, to)) return impassable;
    int32_t cost = pc(to);
    if (cost == impassable) return impassable;
    const Occupant o = occupantAt(to);
    if (o.present) {
        if (to + o.lastStep == from) return impassable;
        cost += 3;
    }
    return cost;
}
Point stepToward(Point from, Point to) {
    if (from == to) return {0, 0};
    std::map<Point, Node, Less> nodes;
    std::vector<OpenEntry> open;
    Node* start = &nodes[from];
    *start = {from, nullptr, 0, costEstimate(from, to), 1, false};
    pushOpen(open, {start->estimate, start});
    Node* reached = nullptr;
    while (!open.empty()) {
        Node* n = popOpen(open).node;
        if (n->closed) continue;
        n->closed = true;
        if (n->position == to) {
            reached = n;
            break;
        }
        for (int i = 0; i < 8; ++i) {
            const Point p = n->position + dirs[i];
            const int32_t c = stepCost(n->position, p);
            if (c == impassable) continue;
            const int32_t g = n->cost + c + extra[i];
            auto it = nodes.find(p);
            if (it == nodes.end()) {
                Node* m = &nodes[p];
                *m = {p, n, g, costEstimate(p, to), 1, false};
                pushOpen(open, {m->cost + m->estimate, m});
            } else {
                Node* m = &it->second;
                if (m->closed) continue;
                if (g < m->cost) {
                    m->parent = n;
                    m->cost = g;
                    m->ties = 1;
                    pushOpen(open, {m->cost + m->estimate, m});
                } else if (g == m->cost) {
                    ++m->ties;
                    if (randomBelow(m->ties) == 0) m->parent = n;
                }
            }
        }
    }
    if (!reached) {
        Node* best = start;
        for (auto& [p, node] : nodes)
            if (node.estimate < best->estimate || (node.estimate == best->estimate && node.cost < best->cost))
                best = &node;
        if (best == start) return {0, 0};
        reached = best;
    }
    Node* s = reached;
    while (s->parent != start) s = s->parent;
    if (occupantAt(s->position).present) return {0, 0};
    return s->position - from;
}
