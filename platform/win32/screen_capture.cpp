// Frame capture on Win32: a copy of the screen where the client area is, as a 24-bit bitmap file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/shell.h"

void captureFrame(HWND hwnd, const char* fileName) {
    RECT client;
    GetClientRect(hwnd, &client);
    POINT topLeft = {client.left, client.top}, bottomRight = {client.right, client.bottom};
    ClientToScreen(hwnd, &topLeft);
    ClientToScreen(hwnd, &bottomRight);
    const int width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // Whatever covers the client area on screen is captured too.
    BitBlt(memory, 0, 0, width, height, screen, topLeft.x, topLeft.y, SRCCOPY);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, height, nullptr, &info, DIB_RGB_COLORS);
    void* pixels = std::malloc(info.bmiHeader.biSizeImage);
    GetDIBits(memory, bitmap, 0, height, pixels, &info, DIB_RGB_COLORS);

    if (FILE* file = std::fopen(fileName, "wb")) {
        BITMAPFILEHEADER header = {};
        header.bfType = 0x4D42;  // "BM"
        header.bfSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + info.bmiHeader.biSizeImage;
        header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        std::fwrite(&header, sizeof header, 1, file);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file);
        std::fwrite(pixels, 1, info.bmiHeader.biSizeImage, file);
        std::fclose(file);
    }

    std::free(pixels);
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
}
