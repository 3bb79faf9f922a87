#pragma once
// Guards, the Captain and the Phantom: their lists, their turns and what other parts ask of them.
#include <vector>

#include "console/point.h"
#include "world/map.h"

struct Guard;
struct Captain;
struct CellView;

void resetPhraseGroups();
void clearCharacters();
// Level population's steps that create the guards, the Captain and the Phantom.
void placeCharacters(const MirrorTransform& mirror);
void updateCaptains();
void updateGuards();
void updatePhantoms();
Guard* guardAt(Point square);
Captain* captainAt(Point square);

// What the characters perceive of the player.
bool isPlayerLit();
bool isPlayerHidden();
std::vector<Guard*> guardsInEarshot(Point source, int range);
std::vector<Captain*> captainsInEarshot(Point source, int range);
void hearNoise(Guard& guard);
void hearNoise(Captain& captain);
void hailCaptain(Captain& captain);

void drawPhantoms(const CellView& view);
void drawGuards(const CellView& view);
void drawCaptains(const CellView& view);
