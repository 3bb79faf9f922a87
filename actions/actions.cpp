/*
 * Gives each function of the actions interface an inert body: actions return at once, loot sums
 * are 0 and lookups null, so no game state changes.
 */
#include "actions/actions.h"

// Movement, interactions and lock picking are not in the game yet.
void movePlayer(int, int, bool) {}
// Refuses every step, even one onto the square it starts from.
bool isStepBlocked(Point, Point) { return true; }
bool hasFixtureOrOccupant(Point) { return false; }
void makeNoise(const char*) {}
int32_t pickUpLoot(Point) { return 0; }
int32_t takeAllLoot() { return 0; }
void interact(int, int, bool) {}
void toggleSquare(Point) {}
void flipSwitch(Switch&) {}
void startLockPicking(const Lock&) {}
const Lock* findLock(Point, Point) { return nullptr; }
const Sign* findSign(Point) { return nullptr; }
const Note* findNote(Point) { return nullptr; }
Switch* findSwitch(Point) { return nullptr; }
const Switch* findSwitchControlling(Point) { return nullptr; }
void pickLockDigit(int) {}
