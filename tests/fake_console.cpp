/*
 * Answers the game's console calls from one global record, which tests set up beforehand and read
 * afterwards.
 */
#include "tests/fake_console.h"

#include "console/console.h"
#include "console/vk.h"

FakeConsole fakeConsole;
void resetFakeConsole() { fakeConsole = FakeConsole{}; }

void setWindowTitle(const char* text) { fakeConsole.title = text ? text : ""; }
void runFrameLoop() {}
void requestRedraw() { ++fakeConsole.redraws; }
void requestQuit() { ++fakeConsole.quits; }
bool isKeyDown(int vk) { return vk == VK_CONTROL && fakeConsole.ctrlDown; }
// Fixed, so a game seeded from the clock is the same on every run.
uint32_t currentTimeMs() { return 12345; }
void writeDebugText(const char* text) { fakeConsole.debugLines.push_back(text); }
int clientWidth() { return fakeConsole.width; }
int clientHeight() { return fakeConsole.height; }
