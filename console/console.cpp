// The console calls that are the same on every front end, written over the ones that differ.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>

#include "console/vk.h"

bool isCtrlDown() { return isKeyDown(VK_CONTROL); }

void debugPrint(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);  // cuts long texts to fit
    va_end(args);
    writeDebugText(buffer);
}
