#include "sight/sight.h"

// Sight is not traced yet.
void updateSight(int, int) {}
