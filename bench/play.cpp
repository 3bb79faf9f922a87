#include "bench/play.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include "actions/actions.h"
#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/state.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

const Point thiefSteps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

namespace {

// Out of a hundred moves: waiting (hiding, listening) and straying one step at random.
constexpr uint32_t waitChance = 8;
constexpr uint32_t strayChance = 7;
// A goal not reached in this many moves is given up: a guard he follows may keep walking away.
constexpr int patience = 150;
// Out of a hundred pins: the one he knows to be next (from the notes), else a guess.
constexpr uint32_t rightPinChance = 75;
// Out of a hundred moves beside a light he may put out: he does, and the guards light it again.
constexpr uint32_t douseChance = 30;

bool lootLiesAt(Point p) {
    return std::any_of(lootList.begin(), lootList.end(),
                       [&](const Loot& pile) { return pile.position == p; });
}

// A pile he took, or one of a city that a new game replaced, is no goal any more.
bool goalStands(const Thief& t) {
    if (!t.hasGoal || t.turnsOnGoal >= patience) return false;
    if (t.goalIsGuard) return std::size_t(t.goalIndex) < guardList.size();
    return lootLiesAt(t.goal);
}

Point goalSquare(const Thief& t) {
    return t.goalIsGuard ? guardList[std::size_t(t.goalIndex)].position : t.goal;
}

bool reached(const Thief& t, Point goal) {
    if (!t.goalIsGuard) return game.player == goal;
    return std::abs(goal.x - game.player.x) <= 1 && std::abs(goal.y - game.player.y) <= 1;
}

// Mostly gold, every fourth time a guard, so that he both robs the city and gets himself chased.
bool chooseGoal(Thief& t) {
    t.hasGoal = false;
    bool guard = t.goalsChosen % 4 == 3 || lootList.empty();
    if (guard && guardList.empty()) guard = false;
    const std::size_t count = guard ? guardList.size() : lootList.size();
    if (count == 0) return false;
    const uint32_t pick = thiefRandom(t, uint32_t(count));
    ++t.goalsChosen;
    t.hasGoal = true;
    t.goalIsGuard = guard;
    t.goalIndex = int(pick);
    t.goal = guard ? guardList[pick].position : lootList[pick].position;
    t.turnsOnGoal = 0;
    return true;
}

bool isLitLight(const Cell& cell) {
    if (cell.terrain == Terrain::TorchLit) return true;
    return cell.terrain == Terrain::LampLit && !cell.switchControlled;
}

// A light beside him that answers to the hand, first in step order.
const Point* lightBeside() {
    for (const Point& s : thiefSteps) {
        const Point q = game.player + s;
        if (inBounds(q) && isLitLight(cellAt(q))) return &s;
    }
    return nullptr;
}

PlayerMove stray(Thief& t) { return {PlayerMove::Step, thiefSteps[thiefRandom(t, 8)], 0}; }

PlayerMove pickPin(Thief& t, const Lock& lock) {
    if (!lock.combination || lock.combination->pins.empty()) return {PlayerMove::Cancel, {}, 0};
    const std::vector<int32_t>& pins = lock.combination->pins;
    const uint32_t n = uint32_t(pins.size());
    const uint32_t set = std::min(uint32_t(game.pickProgress), n - 1);
    if (thiefRandom(t, 100) < rightPinChance) return {PlayerMove::Pin, {}, pins[set]};
    return {PlayerMove::Pin, {}, int(thiefRandom(t, n))};
}

}  // namespace

bool walkable(Point p) {
    const Cell& cell = cellAt(p);
    if (cell.terrain == Terrain::Water) return false;
    if (isClosedOpening(cell.terrain))
        return !cell.switchControlled && !terrainType(partner(cell.terrain)).blocksMovement;
    return !terrainType(cell.terrain).blocksMovement;
}

std::vector<int32_t> stepsTo(Point goal, bool (*passable)(Point)) {
    std::vector<int32_t> distance(map.cells.size(), -1);
    std::deque<Point> queue;
    distance[cellIndex(goal)] = 0;
    queue.push_back(goal);
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        for (Point s : thiefSteps) {
            const Point q = p + s;
            if (!inBounds(q) || distance[cellIndex(q)] >= 0 || !passable(q)) continue;
            distance[cellIndex(q)] = distance[cellIndex(p)] + 1;
            queue.push_back(q);
        }
    }
    return distance;
}

void resetThief(Thief& thief, uint32_t seed) {
    thief = Thief{};
    thief.rng = seed * 2654435761u + 1;
}

void forgetGoal(Thief& thief) { thief.hasGoal = false; }

uint32_t thiefRandom(Thief& thief, uint32_t below) {
    thief.rng = thief.rng * 1664525u + 1013904223u;
    return (thief.rng >> 8) % below;
}

PlayerMove nextMove(Thief& t) {
    if (const Lock* lock = game.lockBeingPicked) return pickPin(t, *lock);
    const uint32_t roll = thiefRandom(t, 100);
    if (roll < waitChance) return {PlayerMove::Wait, {}, 0};
    if (roll < waitChance + strayChance) return stray(t);
    if (const Point* light = lightBeside())
        if (thiefRandom(t, 100) < douseChance) return {PlayerMove::Act, *light, 0};

    if (!goalStands(t) || reached(t, goalSquare(t)))
        if (!chooseGoal(t)) return stray(t);
    ++t.turnsOnGoal;
    const std::vector<int32_t> distance = stepsTo(goalSquare(t));
    const int32_t here = distance[cellIndex(game.player)];
    if (here < 0) {
        t.hasGoal = false;  // out of reach from here: another goal next time
        return stray(t);
    }
    const Point* best = nullptr;
    int32_t bestDistance = here;
    for (const Point& s : thiefSteps) {
        const Point q = game.player + s;
        if (!inBounds(q)) continue;
        const int32_t d = distance[cellIndex(q)];
        if (d >= 0 && d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    if (!best) return {PlayerMove::Wait, {}, 0};
    const Point to = game.player + *best;
    // Someone stands in the way: let him pass rather than bump into him.
    if (guardAt(to) || captainAt(to)) return {PlayerMove::Wait, {}, 0};
    if (isClosedOpening(cellAt(to).terrain)) return {PlayerMove::Act, *best, 0};
    return {PlayerMove::Step, *best, 0};
}
