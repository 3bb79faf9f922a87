#pragma once
// Guards, the Captain and the Phantom: their lists, their turns and what other parts ask of them.
#include "console/point.h"
#include "world/map.h"

struct Guard;
struct Captain;

void resetPhraseGroups();
void clearCharacters();
// Level population's steps that create the guards, the Captain and the Phantom.
void placeCharacters(const MirrorTransform& mirror);
void updateCaptains();
void updateGuards();
void updatePhantoms();
Guard* guardAt(Point square);
Captain* captainAt(Point square);
