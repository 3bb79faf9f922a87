#pragma once
// How gtest shows the game's records in a failure message. Declared beside the records'
// namespace so that gtest finds them by argument-dependent lookup.
#include <ostream>

#include "console/point.h"

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
