#pragma once
// A plain path search to hold the game's own against, result and random draws alike.
#include <cstdint>
#include <vector>

#include "console/point.h"
#include "sight/paths.h"

namespace reference {
// With a log, each push onto the open list appends its key and each pop appends popMark, so that
// the open list's own work can be replayed and timed apart from the search.
constexpr int32_t popMark = -1;
Point stepToward(Point from, Point to, std::vector<int32_t>* openListLog = nullptr);
}  // namespace reference
