#pragma once
// Runs the game as a window would, for the fuzz targets and the soak: key presses through the
// key handler, a paint after each one that asks for it, and the invariants after every key.
#include <cstdint>

#include "tests/invariants.h"

constexpr int driverWidth = 1024, driverHeight = 768;

// Every game global as at program start, with the key and paint handlers registered.
void startRun();
// The size of the window that pressKey and paintWindow paint from now on; the driver's own
// until then.
void setPaintSize(int width, int height);
// One paint of that window, as a window paints when it is shown.
void paintWindow();
// Down and up, with Ctrl held around it when ctrl is set; then the paint the press asked for.
// True when it painted.
bool pressKey(int vk, bool ctrl);
// True once a live Esc has asked the program to quit.
bool quitRequested();
// Prints every broken invariant with where it happened and aborts, so a fuzzer or the soak
// stops on the first one. The popups are checked for the window of the latest paint, whatever
// input says.
void requireInvariants(const InvariantInput& input, const char* where, int64_t keyNumber);
