// The path search written plainly, kept as the reference the game's search must equal: an
// ordered node map, the standard priority queue, one allocation per node.
#include "tests/reference_paths.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <queue>

#include "world/map.h"
#include "world/random.h"
#include "world/terrain.h"

namespace reference {
namespace {
struct Node {
    Point position;
    Node* parent;
    int32_t cost, estimate, ties;
    bool closed;
};
struct Key {
    bool operator()(const std::pair<int32_t, Node*>& a, const std::pair<int32_t, Node*>& b) const {
        return a.first > b.first;
    }
};
struct Less {
    bool operator()(Point a, Point b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};
constexpr Point dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int32_t extra[8] = {2, 2, 2, 2, 3, 3, 3, 3};
int32_t pc(Point p) { return terrainType(cellAt(p).terrain).pathCost; }
}  // namespace

static int32_t plainEstimate(Point a, Point b) {
    const int32_t dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    return std::min(dx, dy) + 2 * std::max(dx, dy);
}
static bool plainCutsCorner(Point from, Point to) {
    return from.x != to.x && from.y != to.y &&
           (pc({from.x, to.y}) == impassable || pc({to.x, from.y}) == impassable);
}
static int32_t plainStepCost(Point from, Point to) {
    if (!inBounds(to)) return impassable;
    if (plainCutsCorner(from, to)) return impassable;
    int32_t cost = pc(to);
    if (cost == impassable) return impassable;
    const Occupant o = occupantAt(to);
    if (o.present) {
        if (to + o.lastStep == from) return impassable;
        cost += 3;
    }
    return cost;
}
Point stepToward(Point from, Point to, std::vector<int32_t>* openListLog) {
    if (from == to) return {0, 0};
    std::map<Point, Node, Less> nodes;
    std::priority_queue<std::pair<int32_t, Node*>, std::vector<std::pair<int32_t, Node*>>, Key> open;
    const auto push = [&](int32_t key, Node* node) {
        open.push({key, node});
        if (openListLog) openListLog->push_back(key);
    };
    Node* start = &nodes[from];
    *start = {from, nullptr, 0, plainEstimate(from, to), 1, false};
    push(start->estimate, start);
    Node* reached = nullptr;
    while (!open.empty()) {
        Node* n = open.top().second;
        open.pop();
        if (openListLog) openListLog->push_back(popMark);
        if (n->closed) continue;
        n->closed = true;
        if (n->position == to) {
            reached = n;
            break;
        }
        for (int i = 0; i < 8; ++i) {
            const Point p = n->position + dirs[i];
            const int32_t c = plainStepCost(n->position, p);
            if (c == impassable) continue;
            const int32_t g = n->cost + c + extra[i];
            auto it = nodes.find(p);
            if (it == nodes.end()) {
                Node* m = &nodes[p];
                *m = {p, n, g, plainEstimate(p, to), 1, false};
                push(m->cost + m->estimate, m);
            } else {
                Node* m = &it->second;
                if (m->closed) continue;
                if (g < m->cost) {
                    m->parent = n;
                    m->cost = g;
                    m->ties = 1;
                    push(m->cost + m->estimate, m);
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

}  // namespace reference
