#pragma once
// What the game notes where it decides the things a run's events tell, for gatherRunEvents.
// Each call does nothing unless events are being gathered, and nothing in play reads them back.
#include <cstdint>

#include "console/point.h"

struct Guard;
struct Captain;

void noteGold(Point where, int32_t amount);
// Only a guard spots the player: the Captain who takes him for a stranger soon knows him.
void noteSpotted(const Guard& guard);
void noteAlarm(const Guard& guard, int32_t reached);
void noteKnock(int32_t lifeLeft);
void noteToggled(Point square);
// After the toggle it follows: the change just noted was the lock's opening or a walker's fix.
void noteLockPicked(Point square, int32_t tries);
void notePutRight(const Guard& guard, Point square);
void notePutRight(const Captain& captain, Point square);
void noteCaptainSaid(const Captain& captain, const char* text);
void noteKnockedOut();
void noteSailedAway();
