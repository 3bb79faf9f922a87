// The window procedure, the frame loop, the paint and the console operations on Win32.
#include <GL/gl.h>
#include <windows.h>

#include <string>

#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"
#include "platform/common/window_scale.h"
#include "platform/opengl/gl_frame.h"
#include "platform/win32/shell.h"

HWND window = nullptr;
HDC deviceContext = nullptr;
static std::string title = "Roguelike";
// The game's size, in its own pixels.
static const int &width = drawable.area.width, &height = drawable.area.height;
static bool redrawRequested = false;

const char* windowTitle() { return title.c_str(); }

// hwnd is the window the message is for, which ValidateRect and the capture must use.
static void paintFrame(HWND hwnd) {
    redrawRequested = false;
    drawFrame(width, height);
    SwapBuffers(deviceContext);
    ValidateRect(hwnd, nullptr);
    if (frameCaptureOn) captureFrame(hwnd, drawable.area, nextCaptureFileName().c_str());
}

// Fullscreen is the window without its frame over the whole of its monitor; the place it had
// before is kept to go back to.
static bool fullscreen = false;
static WINDOWPLACEMENT windowed;

void setFullscreen(HWND hwnd, bool on) {
    if (on == fullscreen) return;
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    if (on) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        windowed.length = sizeof windowed;
        if (!GetWindowPlacement(hwnd, &windowed) ||
            !GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        SetWindowLongPtrA(hwnd, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        SetWindowLongPtrA(hwnd, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
        // Kept before the window was first shown, the place says hidden.
        if (windowed.showCmd == SW_HIDE) windowed.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(hwnd, &windowed);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    fullscreen = on;
}

// Bit 30 of a key message's lParam is set on the repeats of a held key.
static bool isRepeat(LPARAM lParam) { return (lParam & (1 << 30)) != 0; }

// The window's own keys, taken before the game sees them; none of them is a game key.
static bool windowKey(HWND hwnd, WPARAM key, bool down, LPARAM lParam) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool zoomKey = ctrl && (key == VK_MULTIPLY || key == VK_DIVIDE);
    if (key != VK_F11 && !zoomKey) return false;
    if (down && key == VK_F11 && !isRepeat(lParam)) setFullscreen(hwnd, !fullscreen);
    // A new scale keeps the window's size, so the game gets fewer or more cells.
    if (down && zoomKey && zoomBy(key == VK_MULTIPLY ? 1 : -1)) InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            setDrawableSize(LOWORD(lParam), HIWORD(lParam));
            // Minimised: nothing to show, so no paint.
            if (width > 0 && height > 0) paintFrame(hwnd);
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
            if (windowKey(hwnd, wParam, true, lParam)) return 0;
            dispatchKey(int(wParam), true);
            reportRecordingFailure();
            return 0;
        case WM_KEYUP:
            if (windowKey(hwnd, wParam, false, lParam)) return 0;
            dispatchKey(int(wParam), false);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+Enter: bit 29 says Alt is held.
            if (wParam == VK_RETURN && (lParam & (1 << 29)) && !isRepeat(lParam)) {
                setFullscreen(hwnd, !fullscreen);
                return 0;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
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
void requestRedraw() {
    redrawRequested = true;
    InvalidateRect(window, nullptr, FALSE);
}
bool takeRedrawRequest() {
    const bool requested = redrawRequested;
    redrawRequested = false;
    return requested;
}
void requestQuit() { PostQuitMessage(0); }
bool isKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }
uint32_t currentTimeMs() { return firstSeedOrClockMs(); }
int clientWidth() { return width; }
int clientHeight() { return height; }

void writeDebugText(const char* text) { OutputDebugStringA(text); }
