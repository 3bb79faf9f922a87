#pragma once
// A 64-bit digest of everything a game's future depends on and everything it shows: the state
// record, the map, every list, the popups, the message and the random generator. Two runs with
// the same digest are the same game at the same moment.
#include <cstdint>

uint64_t stateDigest();
