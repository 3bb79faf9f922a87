#pragma once
// "(x, y)": the square a benchmark stands on, as its label.
#include <cstdio>
#include <string>

#include "console/point.h"

inline std::string squareLabel(Point p) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d)", int(p.x), int(p.y));
    return text;
}
