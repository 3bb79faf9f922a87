#pragma once
// Guards, the Captain and the Phantom: the calls the rest of the game makes of them.
#include <vector>

#include "console/point.h"

struct Guard;
struct Captain;
struct CellView;
struct WatchList;

void resetPhraseGroups();
void clearCharacters();
// Level population creates the characters; each stands on the first point of its route.
void addGuard(const std::vector<Point>& route, const WatchList* watchList);
void addCaptain(const std::vector<Point>& route, const WatchList* watchList);
void addPhantom(const std::vector<Point>& route);

// The world's turn, in this order.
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
