// Frame capture on Win32: a copy of the screen where the game is drawn in the client area, as a
// 24-bit bitmap file of the game's own pixels.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "console/capture.h"
#include "platform/win32/shell.h"

void captureFrame(HWND hwnd, const GameArea& area, const char* fileName) {
    // The game's pixels start at the client area's top left.
    POINT topLeft = {0, 0};
    ClientToScreen(hwnd, &topLeft);
    const int screenWidth = area.width * area.scale, screenHeight = area.height * area.scale;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, screenWidth, screenHeight);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // Whatever covers the client area on screen is captured too.
    BitBlt(memory, 0, 0, screenWidth, screenHeight, screen, topLeft.x, topLeft.y, SRCCOPY);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = screenWidth;
    info.bmiHeader.biHeight = screenHeight;  // positive: bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const std::size_t screenRow = (std::size_t(screenWidth) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> shown(screenRow * std::size_t(screenHeight));
    GetDIBits(memory, bitmap, 0, UINT(screenHeight), shown.data(), &info, DIB_RGB_COLORS);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);

    const std::vector<uint8_t> pixels = gamePixels(shown.data(), screenRow, area, false);
    writeBitmapFile(fileName, area.width, area.height, pixels.data(), pixels.size());
}
