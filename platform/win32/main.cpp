// The Windows entry: window, GL context and font texture around one call of gameMain.
#include <GL/gl.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/cells.h"
#include "console/console.h"
#include "console/font_texture.h"
#include "game/keylog.h"
#include "game/state.h"
#include "platform/common/continue_run.h"
#include "platform/common/recordings.h"
#include "platform/common/run_events_file.h"
#include "platform/common/run_options.h"
#include "platform/common/window_scale.h"
#include "platform/opengl/gl_frame.h"
#include "platform/win32/shell.h"

// WinMain fills this just before gameMain, because the frame loop calls beginRun with no arguments
// and beginRun reads the settings from here.
static RunOptions runOptions;
static std::string continuedLogPath;

// A continued run is played to its last key before the window shows.
void beginRun() { beginWindowRun(runOptions, continuedLogPath, takeRedrawRequest); }

// A program of the Windows subsystem has no standard output or error of its own unless they
// were redirected; started from a console, it writes to that console's.
static void findStandardStreams() {
    // A missing stream shows as either null or INVALID_HANDLE_VALUE, so both tests are needed.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE);
    const bool haveOutput = output && output != INVALID_HANDLE_VALUE;
    const bool haveError = error && error != INVALID_HANDLE_VALUE;
    // With both streams present nothing is attached. Started without a parent console,
    // AttachConsole fails and the streams stay as they were. A stream that was redirected is kept:
    // with standard error sent to a file, just standard output is reopened on the console.
    if ((haveOutput && haveError) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!haveOutput) std::freopen("CONOUT$", "w", stdout);
    if (!haveError) std::freopen("CONOUT$", "w", stderr);
}

// Returns -1 without a performance counter, 1 without OpenGL, the status of an option that ends
// the program early, or else gameMain's result.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return -1;
    // Comes before anything that prints, or the messages below would be lost when started from a
    // console.
    findStandardStreams();
    if (__argc == 3 && std::string(__argv[1]) == "--events") {
        const int status = printRunEvents("dusklin", __argv[2]);
        std::fflush(stderr);
        return status;
    }
    RunOptions options;
    // A status of 0 or more ends the program here with that exit code; a negative one means go on
    // and open the window.
    if (int status = parseRunOptions(__argc, __argv, "dusklin", RunProgram::window, printWindowHelp, options);
        status >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        return status;
    }
    if (options.continueRun) findContinuedLog(options, continuedLogPath);
    // A problem with the log is reported but does not stop the start.
    if (const std::string problem = playbackProblem(options.keyLog); !problem.empty())
        std::fprintf(stderr, "dusklin: %s\n", problem.c_str());

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // CS_OWNDC gives the window one device context for its lifetime, which the GL context stays
    // tied to; the other two styles repaint the whole client area when the size changes.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "Roguelike Console";
    RegisterClassExA(&windowClass);

    // The start window at the largest whole scale that fits the work area, frame and all.
    RECT frame = {0, 0, 0, 0}, work = {0, 0, startWidth, startHeight};
    // Adjusting an empty rectangle leaves just the borders: -8, -31, 8, 8 would give a frame 16
    // wide and 39 high.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
    const int scale = startScale(work.right - work.left - frameWidth, work.bottom - work.top - frameHeight);
    // Set before the window exists, so that its first WM_SIZE already finds the scale.
    drawable.chosenScale = scale;
    const int outerWidth = startWidth * scale + frameWidth, outerHeight = startHeight * scale + frameHeight;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    // Created hidden, without WS_VISIBLE; runFrameLoop shows it after beginRun.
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
    const int pixelFormat = ChoosePixelFormat(deviceContext, &format);
    HGLRC glContext = nullptr;
    // The order is fixed by Windows: the device context needs its pixel format before a GL context
    // can be created on it, and GL calls need that context current. glContext starts null so the
    // failure path knows whether there is one to delete.
    if (!pixelFormat || !SetPixelFormat(deviceContext, pixelFormat, &format) ||
        !(glContext = wglCreateContext(deviceContext)) || !wglMakeCurrent(deviceContext, glContext)) {
        std::fprintf(stderr, "dusklin: no OpenGL to draw the window with (Windows error %lu)\n",
                     GetLastError());
        if (glContext) wglDeleteContext(glContext);
        ReleaseDC(window, deviceContext);
        return 1;
    }

    setFixedGlState();
    const unsigned int fontTexture = buildFontTexture();  // stays bound for the whole run

    if (options.fullscreen) setFullscreen(window, true);
    runOptions = options;
    if (options.haveSeed) firstSeed = options.seed;
    const int result = gameMain(options.keyLog);

    // Undone in reverse: deleting the texture needs the context still current, and the device
    // context goes last.
    deleteFontTexture(fontTexture);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(glContext);
    ReleaseDC(window, deviceContext);
    return result;
}
