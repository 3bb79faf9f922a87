#pragma once
// The player and the run of the current game: the record everything reads.
#include <cstdint>

#include "console/point.h"

struct Lock;

struct GameState {
    Point player;
    Point lastMove;
    int32_t maxLife = 5;
    int32_t life = 5;
    int32_t loot = 0;
    bool madeNoise = false;
    int32_t breath = 0;
    bool spotted = false;
    const Lock* lockBeingPicked = nullptr;
    int32_t pickProgress = 0;
    int32_t pickAttempts = 0;
    bool allLit = false;
    bool visibleOnly = false;
    bool showAll = false;
    bool gameOver = false;
};
extern GameState game;

extern uint32_t totalLoot;
extern uint32_t currentSeed;
// The world's turns in the current game, for the scoreboards; nothing in the game reads it.
extern int32_t gameTurns;
extern bool helpShown;
extern bool showMessages;

constexpr int32_t fullBreath = 7;
