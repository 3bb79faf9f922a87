// Frame capture on Win32: a copy of the screen where the game is drawn in the client area, as a
// 24-bit bitmap file of the game's own pixels.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "console/capture.h"
#include "platform/win32/shell.h"

void captureFrame(HWND hwnd, int width, int height, int scale, const char* fileName) {
    // The game's pixels start at the client area's top left.
    POINT topLeft = {0, 0};
    ClientToScreen(hwnd, &topLeft);
    const int screenWidth = width * scale, screenHeight = height * scale;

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

    // Each of the game's pixels from the centre of its square; the rows' padding stays zero.
    const std::size_t w = std::size_t(width), h = std::size_t(height), s = std::size_t(scale);
    const std::size_t rowSize = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> pixels(rowSize * h);
    for (std::size_t row = 0; row < h; ++row) {
        const uint8_t* from = shown.data() + (row * s + s / 2) * screenRow + (s / 2) * 3;
        uint8_t* to = pixels.data() + row * rowSize;
        for (std::size_t x = 0; x < w; ++x, from += s * 3, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    writeBitmapFile(fileName, width, height, pixels.data(), pixels.size());
}
