#pragma once
// The Win32 shell's own state and steps, shared by its files.
#include <windows.h>

#include "platform/common/window_scale.h"

extern HWND window;
extern HDC deviceContext;

const char* windowTitle();
// The run's own settings, applied once gameMain has started the first game.
void beginRun();
LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Frameless over the whole monitor, or back to the window it was.
void setFullscreen(HWND hwnd, bool on);
// Whether a paint was asked for, forgetting the request: a replay that is not shown builds the
// frames it asks for itself.
bool takeRedrawRequest();
// Writes what the screen shows of the game in the window's client area to a bitmap file: its
// own pixels, each read at the centre of the square it is drawn as.
void captureFrame(HWND hwnd, const GameArea& area, const char* fileName);
