#pragma once
// The player's actions: steps, acting on the adjacent square, picking locks.
#include <cstdint>

#include "console/point.h"

struct Lock;
struct Sign;
struct Note;
struct Switch;

// Squared distance within which guards and the Captain hear a floor noise.
constexpr int noiseRange = 75;

// Steps. A refused step becomes a bump (interact) or a slide along the obstacle.
void movePlayer(int dx, int dy, bool confirmed);
bool isStepBlocked(Point from, Point to);
bool hasFixtureOrOccupant(Point square);
void makeNoise(const char* word);
int32_t pickUpLoot(Point square);
int32_t takeAllLoot();

// Acting on the square next to the player, and the one way terrain changes during play.
void interact(int dx, int dy, bool confirmed);
void toggleSquare(Point square);
void flipSwitch(Switch& s);
void startLockPicking(const Lock& lock);

// Lookups in the level's lists; the first match in list order wins.
const Lock* findLock(Point square, Point step);
const Sign* findSign(Point square);
const Note* findNote(Point square);
Switch* findSwitch(Point square);
const Switch* findSwitchControlling(Point square);

// One try of pin 0..8 on the lock being picked.
void pickLockDigit(int pin);
