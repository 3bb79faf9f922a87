// The path search written plainly, kept as the reference the game's search must equal: an
// ordered node map, the standard priority queue, one allocation per node. The cost of a step is
// the game's own stepCost, which the path tests hold to its rule case by case.
#include "tests/reference_paths.h"

#include <map>
#include <queue>

#include "world/random.h"
#include "world/terrain.h"

namespace reference {
namespace {
// Parents and queue entries point at nodes inside the std::map, whose elements stay put as others
// are added. ties counts the equally cheap parents met so far.
struct Node {
    Point position;
    Node* parent;
    int32_t cost, estimate, ties;
    bool closed;
};
// Turns the queue's largest-first order into smallest-first. Pointers are left out of the
// comparison, so addresses cannot sway the order among equal keys.
struct Key {
    bool operator()(const std::pair<int32_t, Node*>& a, const std::pair<int32_t, Node*>& b) const {
        return a.first > b.first;
    }
};
struct Less {
    bool operator()(Point a, Point b) const { return a.x != b.x ? a.x < b.x : a.y < b.y; }
};
// The order is part of the result: it sets the order of pushes and of the random draws on ties.
constexpr Point dirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
constexpr int32_t extra[8] = {2, 2, 2, 2, 3, 3, 3, 3};
}  // namespace

Point stepToward(Point from, Point to, std::vector<int32_t>* openListLog) {
    if (from == to) return {0, 0};
    std::map<Point, Node, Less> nodes;
    std::priority_queue<std::pair<int32_t, Node*>, std::vector<std::pair<int32_t, Node*>>, Key> open;
    const auto push = [&](int32_t key, Node* node) {
        open.push({key, node});
        if (openListLog) openListLog->push_back(key);
    };
    Node* start = &nodes[from];
    *start = {from, nullptr, 0, costEstimate(from, to), 1, false};
    push(start->estimate, start);
    Node* reached = nullptr;
    while (!open.empty()) {
        Node* n = open.top().second;
        open.pop();
        if (openListLog) openListLog->push_back(popMark);
        // A node that got cheaper was pushed again and its old entry left in the queue; that entry
        // surfaces later and is dropped here.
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
                    // The second equal parent replaces the first one time in two, the third one
                    // time in three, so each ends up equally likely. The cost is unchanged, so
                    // nothing is pushed.
                    if (randomBelow(m->ties) == 0) m->parent = n;
                }
            }
        }
    }
    // With the target out of reach, head for the visited square with the lowest estimate, then the
    // lowest cost; full ties go to the first in x, y order.
    if (!reached) {
        Node* best = start;
        for (auto& [p, node] : nodes)
            if (node.estimate < best->estimate || (node.estimate == best->estimate && node.cost < best->cost))
                best = &node;
        if (best == start) return {0, 0};
        reached = best;
    }
    // reached is never start here, so the walk back meets a node whose parent is start before it
    // runs out of parents.
    Node* s = reached;
    while (s->parent != start) s = s->parent;
    if (occupantAt(s->position).present) return {0, 0};
    return s->position - from;
}

}  // namespace reference
