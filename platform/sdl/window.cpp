// The event loop, the paint and the console operations on SDL.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"
#include "platform/common/window_scale.h"
#include "platform/opengl/gl_frame.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/shell.h"

SDL_Window* window = nullptr;
static std::string title = "Roguelike";
// The game's size, in its own pixels.
static const int &width = drawable.area.width, &height = drawable.area.height;
static bool redrawPending = false, quitPending = false;
// What isKeyDown reports: the keys held and the modifiers as of the event being handled.
static bool held[256];
static Uint16 eventModifiers = 0;

void setClientSize(int w, int h) { setDrawableSize(w, h); }

// Without a window manager, fullscreen is a borderless window over the whole display, and the
// window's place and size before it are kept to go back to.
static bool ownFullscreen = false;
static SDL_Rect windowed;

static void setOwnFullscreen(bool on) {
    if (on) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0) return;
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    ownFullscreen = on;
}

void setFullscreen(bool on) {
    if (!windowManagerRuns(window)) {
        setOwnFullscreen(on);
        return;
    }
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        std::fprintf(stderr, "dusklin: cannot switch fullscreen %s (%s)\n", on ? "on" : "off",
                     SDL_GetError());
}

static void toggleFullscreen() {
    setFullscreen(!(ownFullscreen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0));
}

static void paintFrame() {
    drawFrame(width, height);
    // The back buffer is gone after the swap, so the frame is read first.
    std::vector<uint8_t> pixels;
    if (frameCaptureOn) pixels = readFramePixels(drawable.area);
    SDL_GL_SwapWindow(window);
    redrawPending = false;
    if (frameCaptureOn)
        writeBitmapFile(nextCaptureFileName().c_str(), width, height, pixels.data(), pixels.size());
}

// An event filter that keeps everything but exposes.
static int notExposed(void*, SDL_Event* event) {
    return !(event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED);
}

static void resized() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    setClientSize(w, h);
    if (w <= 0 || h <= 0) return;
    paintFrame();
    // This frame already answers the exposes the resize queued, so a resize is one paint.
    SDL_PumpEvents();
    SDL_FilterEvents(notExposed, nullptr);
}

// The window's own keys, taken before the game sees them; none of them is a game key.
static bool windowKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const Uint16 mod = key.keysym.mod;
    const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
    const bool fullscreenKey =
        code == SDL_SCANCODE_F11 ||
        (alt && !ctrl && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER));
    const bool zoomKey = ctrl && (code == SDL_SCANCODE_KP_MULTIPLY || code == SDL_SCANCODE_KP_DIVIDE);
    if (!fullscreenKey && !zoomKey) return false;
    if (key.type != SDL_KEYDOWN) return true;
    if (fullscreenKey && !key.repeat) toggleFullscreen();
    // A new scale keeps the window's size, so the game gets fewer or more cells.
    if (zoomKey && zoomBy(code == SDL_SCANCODE_KP_MULTIPLY ? 1 : -1)) redrawPending = true;
    return true;
}

static void handleKeyEvent(const SDL_KeyboardEvent& key) {
    if (windowKey(key)) return;
    const int vk = virtualKeyOf(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
    const bool down = key.type == SDL_KEYDOWN;
    eventModifiers = key.keysym.mod;
    if (vk > 0 && vk < 256) held[vk] = down;
    if (vk == 0 || isSystemKey(key.keysym.scancode, key.keysym.mod)) return;
    dispatchKey(vk, down);  // a held key's repeats arrive as more key-downs
    reportRecordingFailure();
}

static void handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            quitPending = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quitPending = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESTORED:
                    resized();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    setClientSize(0, 0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    redrawPending = true;
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKeyEvent(event.key);
            break;
        case SDL_TEXTINPUT:
            for (const char* p = event.text.text; *p; ++p)
                if (uint8_t(*p) < 128) dispatchChar(*p);
            break;
    }
}

void runFrameLoop() {
    beginRun();
    SDL_ShowWindow(window);
    // Handle everything queued, paint once the queue is empty and a paint is due, else sleep.
    while (!quitPending) {
        SDL_Event event;
        if (SDL_PollEvent(&event))
            handleEvent(event);
        else if (redrawPending && width > 0 && height > 0)
            paintFrame();
        else if (SDL_WaitEvent(&event))
            handleEvent(event);
        else {
            // No event will ever come, so waiting again would spin: end the run as a quit does.
            std::fprintf(stderr, "dusklin: %s\n", SDL_GetError());
            quitPending = true;
        }
    }
}

void setWindowTitle(const char* text) {
    title = text ? text : "";
    if (window) SDL_SetWindowTitle(window, title.c_str());
}
const char* windowTitle() { return title.c_str(); }
void requestRedraw() { redrawPending = true; }
bool takeRedrawRequest() {
    const bool pending = redrawPending;
    redrawPending = false;
    return pending;
}
void requestQuit() { quitPending = true; }

bool isKeyDown(int virtualKey) {
    switch (virtualKey) {
        case VK_CONTROL:
            return (eventModifiers & KMOD_CTRL) != 0;
        case VK_SHIFT:
            return (eventModifiers & KMOD_SHIFT) != 0;
        case VK_MENU:
            return (eventModifiers & KMOD_ALT) != 0;
        default:
            return virtualKey > 0 && virtualKey < 256 && held[virtualKey];
    }
}

uint32_t currentTimeMs() { return firstSeedOrClockMs(); }

int clientWidth() { return width; }
int clientHeight() { return height; }

void writeDebugText(const char* text) {
    static const bool enabled = std::getenv("DUSKLIN_DEBUG") != nullptr;
    if (enabled) std::fputs(text, stderr);
}
