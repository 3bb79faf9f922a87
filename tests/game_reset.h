#pragma once
// One reset of every game global to its value at program start, so that no test depends on the
// tests run before it. Each test's own fixture sets only what it needs on top.
#include <cstdint>

// The map is left empty, as before the first game.
void resetGameGlobals();
// The map is width x height squares of plain ground.
void resetGameGlobals(int32_t width, int32_t height);
// The game's globals alone, for a program with a console of its own (the Windows replayer); the
// two above also reset the tests' fake console.
void resetGameGlobalsOnly(int32_t width, int32_t height);
// As resetGameGlobals(), and the storage of every list, the map, the popups and the fake console
// freed too, so that nothing a game made is still held; only the working storage the game keeps
// between calls on purpose (the vertex batch, light's, sight's and the path finder's) stays. The fuzz
// targets end each input with this.
void releaseGameMemory();
// The game's half of that, for a program with a console of its own.
void releaseGameGlobalsOnly();
