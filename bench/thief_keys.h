#pragma once
// The thief's moves as the key presses the headless front end replays, for the benchmarks that
// play through its frame loop.
#include <cstdint>
#include <vector>

#include "bench/play.h"
#include "platform/headless/headless.h"

// The key of a move, in one of the three key families, as the thief picks them.
KeyPress keyFor(Thief& thief, const PlayerMove& move);
// As a fresh start of the program with these keys: the flags a run keeps across games start
// over, and the first game's seed is pinned.
void startRun(uint32_t seed, std::vector<KeyPress> keys);
// Through the front end's frame loop one key at a time, so that the thief sees what each key
// did before he chooses the next; the loop's first paint of each call is an extra one.
void pressAlone(KeyPress key);
