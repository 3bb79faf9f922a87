/*
 * Holds the single copy of the run's globals, with their values at program start.
 */
#include "game/state.h"

GameState game;
uint32_t totalLoot = 0;
uint32_t currentSeed = 0;
int32_t gameTurns = 0;
bool helpShown = false;
bool showMessages = true;
