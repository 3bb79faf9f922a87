#pragma once
// The operations that frame games and turns; they call into every subsystem.
#include <cstdint>

// Every global a run's games read back to its value at program start; the map keeps its size
// until the first game loads its own.
void resetRun();
void newGame(uint32_t seed);
void beginPlayerAction();
void advanceTurn();
void damagePlayer(int32_t amount);
