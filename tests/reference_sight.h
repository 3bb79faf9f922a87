#pragma once
// Sight written plainly, kept as the reference the game's sight must equal square for square.
#include <vector>

namespace reference {
// What a viewer standing on (px, py) sees, one flag a square in the map's order (x * height + y).
// Reads the map's terrain only; the map's own flags are left alone.
std::vector<bool> visibleFrom(int px, int py);
}  // namespace reference
