// The Windows entry: window, GL context and font texture around one call of gameMain.
#include <GL/gl.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/cells.h"
#include "console/console.h"
#include "console/font_texture.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/common/recordings.h"
#include "platform/opengl/gl_frame.h"
#include "platform/win32/shell.h"

void beginRun() {
    // The command line is the playback log's path, so a recording is asked for by the environment.
    // It starts once gameMain has started the first game, whose seed it needs.
    beginRunRecording(nullptr, currentSeed);
}

// A program of the Windows subsystem has no standard error of its own unless it was redirected;
// started from a console, it writes to that console's.
static void findStandardError() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle && handle != INVALID_HANDLE_VALUE) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) std::freopen("CONOUT$", "w", stderr);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return -1;
    findStandardError();
    if (const std::string problem = playbackProblem(commandLine); !problem.empty())
        std::fprintf(stderr, "dusklin: %s\n", problem.c_str());

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "Roguelike Console";
    RegisterClassExA(&windowClass);

    RECT outer = {0, 0, 64 * cellWidth(), 48 * cellHeight()};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    window = CreateWindowExA(0, "Roguelike Console", windowTitle(), WS_OVERLAPPEDWINDOW, x, y, outerWidth,
                             outerHeight, nullptr, nullptr, instance, nullptr);

    vertexBatch.reserve(vertexBatchReserve);

    deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_DEPTH_DONTCARE;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
    HGLRC glContext = wglCreateContext(deviceContext);
    wglMakeCurrent(deviceContext, glContext);

    setFixedGlState();
    const unsigned int fontTexture = buildFontTexture();  // stays bound for the whole run

    const int result = gameMain(commandLine);

    deleteFontTexture(fontTexture);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    ReleaseDC(window, deviceContext);
    return result;
}
