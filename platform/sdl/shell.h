#pragma once
// The SDL shell's own state and steps, shared by its files.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

extern SDL_Window* window;

const char* windowTitle();

// The run's own settings from the command line, applied once the first game exists.
void beginRun();
// On X11: a wakeup event that reaches a window already destroyed is no error of the game's.
void keepStaleWakeupsHarmless();
// Sets the client size and the viewport, as the window's first size report does.
void setClientSize(int width, int height);
// Pixels of the frame just drawn, before it is swapped to the screen: bottom row first,
// blue-green-red, rows padded to 4 bytes, as a bitmap file holds them.
std::vector<uint8_t> readFramePixels(int width, int height);
