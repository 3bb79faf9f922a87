// What the SDL shell asks of Xlib itself: one X error that must not end the program, the errors
// that say there is no OpenGL, and whether a window manager runs. Xlib headers stay in this file: their
// macros (None, Bool, Status) clash with everything else.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sdl/shell.h"

static XErrorHandler previousHandler = nullptr;
static int glxOpcode = -1;
static void (*glRefused)(const std::string& why) = nullptr;

// SDL's X11 code sends events to windows, its event-wait wakeups over a second connection among
// them, and on a busy display such an event can reach a window that is already gone, at quit or
// at the start after another program's run. The answer, BadWindow, would end the run with
// Xlib's exit status 1; the event had nobody to reach, so the error is dropped.
static int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    // A server without direct rendering for this program refuses the GLX context: Xlib would end
    // the run with a page of protocol numbers.
    if (glRefused && error->request_code == glxOpcode) {
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        glRefused(std::string("the X server refused a GLX request with ") + text +
                  ", as where only indirect GLX could reach it, over ssh -X");
        std::fflush(stderr);
        std::_Exit(1);
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

void watchGlErrors(void (*refused)(const std::string& why)) {
    // SDL tries a GLX context of its own as it makes the first window, so the extension's number
    // is asked on a connection of this program's own; the server gives every client the same.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "GLX", &opcode, &event, &error)) {
        glxOpcode = opcode;
        glRefused = refused;
    }
    XCloseDisplay(display);
}

void keepStaleWakeupsHarmless() { previousHandler = XSetErrorHandler(onXError); }

bool windowManagerRuns(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Other systems than X11 always have one.
    if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &count, &after, &data);
    const bool found = got == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}
