// What the SDL shell asks of Xlib itself: one X error that must not end the program, and
// whether a window manager runs. Xlib headers stay in this file: their macros (None, Bool,
// Status) clash with everything else.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/sdl/shell.h"

static XErrorHandler previousHandler = nullptr;

// SDL's X11 code sends events to windows, its event-wait wakeups over a second connection among
// them, and on a busy display such an event can reach a window that is already gone, at quit or
// at the start after another program's run. The answer, BadWindow, would end the run with
// Xlib's exit status 1; the event had nobody to reach, so the error is dropped.
static int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previousHandler ? previousHandler(display, error) : 0;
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
