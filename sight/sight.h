#pragma once
// Light, sight and paths.
#include "console/point.h"

void relight();
void updateSight(int px, int py);
// U.y * V.x < U.x * V.y: V lies strictly counter-clockwise of U.
inline bool ccw(Point u, Point v) { return u.y * v.x < u.x * v.y; }
