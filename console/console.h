#pragma once
// The console's operations. Game code calls these; every front end (headless, SDL, Win32)
// provides them at link time, except the few that console/console.cpp writes once over the rest.
#include <cstdint>

using KeyHandler = void (*)(int virtualKey, bool down);
using CharHandler = void (*)(int characterCode);
using PaintHandler = void (*)(int width, int height);

void setWindowTitle(const char* text);
void setKeyHandler(KeyHandler handler);
void setCharHandler(CharHandler handler);
void setPaintHandler(PaintHandler handler);
void runFrameLoop();
void requestRedraw();
void requestQuit();
bool isKeyDown(int virtualKey);
uint32_t currentTimeMs();
int clientWidth();
int clientHeight();
inline int cellWidth() { return 16; }
inline int cellHeight() { return 16; }
// Where a front end puts a debug line, if anywhere; text is already formatted.
void writeDebugText(const char* text);

// Written once in console/console.cpp.
bool isCtrlDown();
// Formats into 512 bytes, cutting what does not fit, and hands the text to writeDebugText.
void debugPrint(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The game side's entry, called once by the front end; returns the exit code.
int gameMain(const char* commandLine);
