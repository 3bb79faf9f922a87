#pragma once
// How gtest and the tests' own failure messages show the game's records. Declared beside the
// records' namespace so that gtest finds them by argument-dependent lookup.
#include <ostream>

#include "console/point.h"

inline std::ostream& operator<<(std::ostream& out, Point p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
