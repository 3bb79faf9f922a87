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
#include "platform/opengl/gl_frame.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/shell.h"

SDL_Window* window = nullptr;
static std::string title = "Roguelike";
static int width = 1, height = 1;
static bool redrawPending = false, quitPending = false;
// What isKeyDown reports: the keys held and the modifiers as of the event being handled.
static bool held[256];
static Uint16 eventModifiers = 0;

void setClientSize(int w, int h) {
    width = w;
    height = h;
    if (width > 0 && height > 0) glViewport(0, 0, width, height);
}

static void paintFrame() {
    drawFrame(width, height);
    // The back buffer is gone after the swap, so the frame is read first.
    std::vector<uint8_t> pixels;
    if (frameCaptureOn) pixels = readFramePixels(width, height);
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

static void handleKeyEvent(const SDL_KeyboardEvent& key) {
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
