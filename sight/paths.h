#pragma once
// Path finding: the first step of the cheapest path, for every character that walks.
#include <cstdint>
#include <vector>

#include "console/point.h"

// Who stands on a square (a guard first, else the Captain) and which way he last stepped.
// Defined by the characters; the finder needs nothing else of them.
struct Occupant {
    bool present;
    Point lastStep;
};
Occupant occupantAt(Point square);
// Everyone occupantAt can find, in the order it looks (the guards in list order, then the
// Captain), written over `out`; the first listed on a square is the one occupantAt answers. The
// finder marks them all once per search instead of asking square by square.
struct StandingOccupant {
    Point square;
    Point lastStep;
};
void listOccupants(std::vector<StandingOccupant>& out);

// Straight steps cost 2 and diagonal ones 3 on top of the terrain's own cost.
int32_t costEstimate(Point a, Point b);
// The cost of one step to an adjacent square, or `impassable`.
int32_t stepCost(Point from, Point to);
// A diagonal step may not cut the corner of a square that nobody can path through.
bool cutsCorner(Point from, Point to);
// The first step of the cheapest path from `from` to `to`; (0, 0) at the target, when no step
// brings the walker closer, or when someone stands on the first square.
Point stepToward(Point from, Point to);
// Searches are remembered with what they read, and made again from memory while that holds: the
// answers and the draws are the same either way. This forgets them, for measuring a search.
void forgetSearches();
