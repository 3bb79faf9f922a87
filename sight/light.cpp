#include "sight/sight.h"

// The light map is not cast yet: nothing is lit.
void relight() {}
