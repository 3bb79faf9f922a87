#include "tests/fake_console.h"

#include <cstdarg>
#include <cstdio>

#include "console/console.h"
#include "console/vk.h"

FakeConsole fakeConsole;
void resetFakeConsole() { fakeConsole = FakeConsole{}; }

void setWindowTitle(const char* text) { fakeConsole.title = text ? text : ""; }
void runFrameLoop() {}
void requestRedraw() { ++fakeConsole.redraws; }
void requestQuit() { ++fakeConsole.quits; }
bool isKeyDown(int vk) { return vk == VK_CONTROL && fakeConsole.ctrlDown; }
bool isCtrlDown() { return isKeyDown(VK_CONTROL); }
uint32_t currentTimeMs() { return 12345; }
void debugPrint(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    fakeConsole.debugLines.push_back(buffer);
}
int clientWidth() { return fakeConsole.width; }
int clientHeight() { return fakeConsole.height; }
