#pragma once
// The SDL shell's own state and steps, shared by its files.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/window_scale.h"

extern SDL_Window* window;

const char* windowTitle();

// The run's own settings from the command line, applied once the first game exists.
void beginRun();
// On X11: a wakeup event that reaches a window already destroyed is no error of the game's.
void keepStaleWakeupsHarmless();
// On X11, from before the first window: an X error of a GLX request calls refused, which tells
// why, and ends the program with status 1.
void watchGlErrors(void (*refused)(const std::string& why));
// Whether a window manager runs that can make a window fullscreen; where none does (a bare X
// server), the shell does it itself.
bool windowManagerRuns(SDL_Window* window);
// Borderless over the whole display, or back to the window it was.
void setFullscreen(bool on);
// Sets the drawable's size, and from it and the scale the game's size and the viewport, as the
// window's first size report does.
void setClientSize(int width, int height);
// Whether a paint was asked for, forgetting the request: a replay that is not shown builds the
// frames it asks for itself.
bool takeRedrawRequest();
// The game's pixels of the frame just drawn in area, before it is swapped to the screen: bottom
// row first, blue-green-red, rows padded to 4 bytes, as a bitmap file holds them.
std::vector<uint8_t> readFramePixels(const GameArea& area);
