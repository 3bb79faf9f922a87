#pragma once
// The player's actions: steps, acting on the adjacent square, picking locks.
#include <cstdint>

#include "console/point.h"

struct Lock;
struct Sign;
struct Note;
struct Switch;

void movePlayer(int dx, int dy, bool confirmed);
bool isStepBlocked(Point from, Point to);
bool hasFixtureOrOccupant(Point square);
void makeNoise(const char* word);
int32_t pickUpLoot(Point square);
int32_t takeAllLoot();

void interact(int dx, int dy, bool confirmed);
void toggleSquare(Point square);
void flipSwitch(Switch& s);
void startLockPicking(const Lock& lock);
const Lock* findLock(Point square, Point step);
const Sign* findSign(Point square);
const Note* findNote(Point square);
Switch* findSwitch(Point square);
const Switch* findSwitchControlling(Point square);

void pickLockDigit(int pin);
