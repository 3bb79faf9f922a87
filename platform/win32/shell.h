#pragma once
// The Win32 shell's own state and steps, shared by its files.
#include <windows.h>

extern HWND window;
extern HDC deviceContext;

const char* windowTitle();
// The run's own settings, applied once gameMain has started the first game.
void beginRun();
LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Writes what the screen shows in the window's client area to a bitmap file.
void captureFrame(HWND hwnd, const char* fileName);
