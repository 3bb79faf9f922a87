#pragma once
// What level population places on the grid, and the per-level lists that hold it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/point.h"
#include "world/map.h"

struct Loot {
    Point position;
    int32_t value;
};

struct Combination {
    std::vector<int32_t> pins;  // a permutation of 0..n-1
};

struct Lock {
    Point position;
    Point side;  // the unit step from which an approach is barred
    const Combination* combination;
};

struct Switch {
    Point position;
    bool on;
    std::vector<Point> controlledSquares;
};

struct Sign {
    Point position;
    std::string text;
};

struct Note {
    Point position;
    std::string text;
};

struct WatchEntry {
    Point position;
    int32_t expectedTerrain;
};

struct WatchList {
    std::vector<WatchEntry> entries;
};

// Lists in creation order. Combinations and watch lists are referred to from locks and
// characters, so they live in deques, which keep their elements in place as they grow.
extern std::vector<Loot> lootList;
extern std::vector<Lock> lockList;
extern std::deque<Combination> combinationList;
extern std::vector<Switch> switchList;
extern std::vector<Sign> signList;
extern std::vector<Note> noteList;
extern std::deque<WatchList> watchListList;

// Empties every list above (the characters' lists have their own owner).
void clearLevelLists();

void populateLevel(const MirrorTransform& mirror);
void addLoot(Point position, int32_t value);
const Combination* newCombination(int32_t n);
WatchList* newWatchList();
void watchSquare(WatchList* list, Point position);
void addLock(Point position, Point side, const Combination* combination);
void addSign(Point position, const std::string& text);
void addNote(Point position, const std::string& text);
void addSwitch(Point position, bool on, const std::vector<Point>& squares);
