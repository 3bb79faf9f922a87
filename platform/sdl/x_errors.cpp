// One X error that must not end the program. Xlib headers stay in this file: their macros (None,
// Bool, Status) clash with everything else.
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
