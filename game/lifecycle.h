#pragma once
// The operations that frame games and turns; they call into every subsystem.
#include <cstdint>

void newGame(uint32_t seed);
void beginPlayerAction();
void advanceTurn();
void damagePlayer(int32_t amount);
