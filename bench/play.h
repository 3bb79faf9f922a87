#pragma once
// A thief that plays by himself, for the benchmarks: he walks to the gold and to the guards by
// the shortest way, opens the doors on it, picks the locks (mostly knowing the pins), puts out
// lights beside him, and now and then waits or strays. He reads the game but never draws from its random
// generator, so the game he plays is a pure function of the seed and his own seed.
#include <cstdint>
#include <vector>

#include "console/point.h"

struct PlayerMove {
    enum Kind { Step, Act, Wait, Pin, Cancel };
    Kind kind;
    Point step;  // Step and Act
    int pin;     // Pin: 0..8
};

struct Thief {
    uint32_t rng = 1;
    int goalsChosen = 0;
    bool hasGoal = false;
    bool goalIsGuard = false;
    int goalIndex = 0;  // in the loot or the guard list
    Point goal;
    int turnsOnGoal = 0;
};

// The eight steps in the order he tries them: straight ones first, so that among equally short
// ways he keeps to the streets.
extern const Point thiefSteps[8];

// Where his way may lead: what he can walk on, and closed things he can open by hand and then
// walk through. Water he never enters; a lever-worked thing has no latch.
bool walkable(Point p);
// Steps from every square to the goal over the squares `passable` lets on; -1 where it cannot be
// reached.
std::vector<int32_t> stepsTo(Point goal, bool (*passable)(Point) = walkable);

void resetThief(Thief& thief, uint32_t seed);
// After a knock-out he tries another pile rather than the one that cost him his lives.
void forgetGoal(Thief& thief);
uint32_t thiefRandom(Thief& thief, uint32_t below);
PlayerMove nextMove(Thief& thief);
