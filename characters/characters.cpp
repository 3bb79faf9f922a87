#include "characters/characters.h"

#include "characters/characters_local.h"
#include "sight/paths.h"

// Being written: the characters are not in the game yet, so no square holds one.
std::vector<Guard> guardList;
std::vector<Captain> captainList;
std::vector<Phantom> phantomList;
std::vector<SpokenLine> linesSaidThisTurn;

void resetPhraseGroups() {}
void clearCharacters() {}
void addGuard(const std::vector<Point>&, const WatchList*) {}
void addCaptain(const std::vector<Point>&, const WatchList*) {}
void addPhantom(const std::vector<Point>&) {}
void updateCaptains() {}
void updateGuards() {}
void updatePhantoms() {}
Guard* guardAt(Point) { return nullptr; }
Captain* captainAt(Point) { return nullptr; }
Occupant occupantAt(Point) { return {false, {0, 0}}; }
std::vector<Guard*> guardsInEarshot(Point, int) { return {}; }
std::vector<Captain*> captainsInEarshot(Point, int) { return {}; }
void hearNoise(Guard&) {}
void hearNoise(Captain&) {}
void hailCaptain(Captain&) {}
void drawPhantoms(const CellView&) {}
void drawGuards(const CellView&) {}
void drawCaptains(const CellView&) {}
