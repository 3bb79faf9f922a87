/*
 * Adds the fake console's reset to the game-only resets, so both halves start over together.
 */
#include "tests/game_reset.h"

#include "tests/fake_console.h"

void resetGameGlobals(int32_t width, int32_t height) {
    resetGameGlobalsOnly(width, height);
    resetFakeConsole();
}

void resetGameGlobals() { resetGameGlobals(0, 0); }

void releaseGameMemory() {
    releaseGameGlobalsOnly();
    resetFakeConsole();
}
