#pragma once
// A plain path search to hold the game's own against, result and random draws alike.
#include "console/point.h"
#include "sight/paths.h"

namespace reference {
Point stepToward(Point from, Point to);
}
