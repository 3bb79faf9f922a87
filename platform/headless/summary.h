#pragma once
// The picture of one game of a run: the whole city as the reveal shows it, one cell a square,
// with the player's path over it (later steps brighter), markers where he was spotted, knocked
// down and took gold, the status line as the game ended, and a legend below.
#include "console/raster.h"
#include "game/run_events.h"

// Drawn from the game's state as the game ended (gatherRunEvents' gameEnds), which it leaves as
// it found it. The last game in run.games is the one drawn.
Picture drawRunSummary(const RunEvents& run);
