// The Linux entry: options, then window, GL context and font texture around one call of gameMain.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "platform/sdl/shell.h"

namespace fs = std::filesystem;

// The program of the build's folder beside this one's, else its bare name.
static std::string programBeside(const char* folder, const char* name) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path().parent_path() / folder / name;
    return !error && fs::exists(beside, error) ? beside.string() : name;
}

// One line that says what is missing and names the programs that play without it.
static int cannotShow(const char* missing, const std::string& why) {
    std::fprintf(
        stderr,
        "dusklin: %s (%s); %s plays the game in this terminal, and %s without one (see their --help)\n",
        missing, why.c_str(), programBeside("tty", "dusklin-tty").c_str(),
        programBeside("headless", "dusklin-headless").c_str());
    return 1;
}

static int noWindow(const std::string& why) { return cannotShow("no display to open the window on", why); }
// Over ssh -X, or on a server without GLX, there is a display but no OpenGL for the window.
static void noGl(const std::string& why) {
    cannotShow("no OpenGL to draw the window with on this display", why);
}

static bool isWindowlessDriver(const char* name) {
    return name && (SDL_strncasecmp(name, "offscreen", 9) == 0 || SDL_strncasecmp(name, "dummy", 5) == 0);
}

// Without a display SDL falls back to a window nobody sees, whose keys never come: the run would
// wait for ever. Deciding before SDL_Init also spares the display probes' own complaints.
static std::string displayProblem() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (isWindowlessDriver(driver)) return std::string("SDL_VIDEODRIVER is ") + driver;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!driver || !*driver) && !(x11 && *x11) && !(wayland && *wayland))
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    return "";
}

static RunOptions runOptions;
static std::string continuedLogPath;

// A continued run is played to its last key before the window shows.
void beginRun() { beginWindowRun(runOptions, continuedLogPath, takeRedrawRequest); }

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--events") return printRunEvents("dusklin", argv[2]);
    RunOptions options;
    if (int status = parseRunOptions(argc, argv, "dusklin", RunProgram::window, printWindowHelp, options);
        status >= 0)
        return status;
    if (options.continueRun) findContinuedLog(options, continuedLogPath);
    if (const std::string problem = playbackProblem(options.keyLog); !problem.empty())
        std::fprintf(stderr, "dusklin: %s\n", problem.c_str());

    if (const std::string problem = displayProblem(); !problem.empty()) return noWindow(problem);
    keepStaleWakeupsHarmless();  // before SDL opens its X connections
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return noWindow(std::string("SDL: ") + SDL_GetError());
    if (const char* driver = SDL_GetCurrentVideoDriver(); isWindowlessDriver(driver)) {
        SDL_Quit();
        return noWindow(std::string("SDL could only pick its ") + driver + " video driver");
    }
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) watchGlErrors(noGl);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // The start window at the largest whole scale that fits the screen.
    SDL_Rect usable{0, 0, startWidth, startHeight};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int scale = startScale(usable.w, usable.h);
    drawable.chosenScale = scale;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow(windowTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              startWidth * scale, startHeight * scale, flags);
    if (!window) {
        // SDL makes no window with OpenGL where the display has none.
        noGl(std::string("SDL: ") + SDL_GetError());
        SDL_Quit();
        return 1;
    }
    vertexBatch.reserve(vertexBatchReserve);
    SDL_GLContext glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        noGl(std::string("SDL: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, glContext);
    SDL_GL_SetSwapInterval(0);  // paints come one per event; nothing to pace

    setFixedGlState();
    const unsigned int fontTexture = buildFontTexture();  // stays bound for the whole run
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    setClientSize(w, h);
    if (options.fullscreen) setFullscreen(true);

    runOptions = options;
    if (options.haveSeed) firstSeed = options.seed;
    const int result = gameMain(options.keyLog);

    deleteFontTexture(fontTexture);
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return result;
}
