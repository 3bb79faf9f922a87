#pragma once
// Searches, views and light casts are remembered between calls and made again from memory while
// what they read holds. A program that replays a run once starts with nothing remembered; a benchmark that
// plays the same keys again must forget, or it times the memory of its own earlier rounds.
#include "sight/paths.h"
#include "sight/sight.h"

inline void forgetRemembered() {
    forgetSearches();
    forgetViews();
    forgetCasts();
}
