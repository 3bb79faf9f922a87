#include "characters/characters.h"

// Guards, the Captain and the Phantom are not in the game yet: no characters are created, their
// turns do nothing and no square holds one.
void resetPhraseGroups() {}
void clearCharacters() {}
void placeCharacters(const MirrorTransform&) {}
void updateCaptains() {}
void updateGuards() {}
void updatePhantoms() {}
Guard* guardAt(Point) { return nullptr; }
Captain* captainAt(Point) { return nullptr; }
std::vector<Guard*> guardsInEarshot(Point, int) { return {}; }
std::vector<Captain*> captainsInEarshot(Point, int) { return {}; }
void hearNoise(Guard&) {}
void hearNoise(Captain&) {}
void hailCaptain(Captain&) {}
void drawPhantoms(const CellView&) {}
void drawGuards(const CellView&) {}
void drawCaptains(const CellView&) {}
