// The window procedure, the frame loop, the paint and the console operations on Win32.
#include <GL/gl.h>
#include <windows.h>

#include <string>

#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "platform/common/recordings.h"
#include "platform/opengl/gl_frame.h"
#include "platform/win32/shell.h"

HWND window = nullptr;
HDC deviceContext = nullptr;
static std::string title = "Roguelike";
static int width = 1, height = 1;

const char* windowTitle() { return title.c_str(); }

// hwnd is the window the message is for, which ValidateRect and the capture must use.
static void paintFrame(HWND hwnd) {
    drawFrame(width, height);
    SwapBuffers(deviceContext);
    ValidateRect(hwnd, nullptr);
    if (frameCaptureOn) captureFrame(hwnd, nextCaptureFileName().c_str());
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            width = LOWORD(lParam);
            height = HIWORD(lParam);
            // Minimised: nothing to show, so neither viewport nor paint.
            if (width > 0 && height > 0) {
                glViewport(0, 0, width, height);
                paintFrame(hwnd);
            }
            return 0;
        case WM_PAINT:
            paintFrame(hwnd);
            return 0;
        case WM_CLOSE:
            // The window lives until exit; the loop ends on the quit message.
            PostQuitMessage(0);
            return 0;
        case WM_ACTIVATEAPP:
            return 0;
        case WM_KEYDOWN:
            dispatchKey(int(wParam), true);
            reportRecordingFailure();
            return 0;
        case WM_KEYUP:
            dispatchKey(int(wParam), false);
            return 0;
        case WM_CHAR:
            dispatchChar(int(wParam));
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void runFrameLoop() {
    beginRun();
    ShowWindow(window, SW_SHOW);
    MSG message = {};
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            WaitMessage();
        }
    }
}

void setWindowTitle(const char* text) {
    title = text ? text : "";
    if (window) SetWindowTextA(window, title.c_str());
}
void requestRedraw() { InvalidateRect(window, nullptr, FALSE); }
void requestQuit() { PostQuitMessage(0); }
bool isKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
uint32_t currentTimeMs() { return timeGetTime(); }
int clientWidth() { return width; }
int clientHeight() { return height; }

void writeDebugText(const char* text) { OutputDebugStringA(text); }
