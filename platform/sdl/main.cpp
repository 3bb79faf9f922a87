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
#include "platform/common/recordings.h"
#include "platform/common/run_options.h"
#include "platform/opengl/gl_frame.h"
#include "platform/sdl/shell.h"

namespace fs = std::filesystem;

static const char usage[] =
    "usage: dusklin [--seed N] [--record FILE | --no-record] [KEYLOG]\n"
    "  KEYLOG         play back a recorded key log, one recorded key per key press\n"
    "  --seed N       start the first game from seed N (0 to 4294967295)\n"
    "  --record FILE  record this run as a key log in FILE (or set DUSKLIN_RECORD=FILE)\n"
    "  --no-record    keep no recording of this run; DUSKLIN_NO_RECORD=1 keeps only a chosen\n"
    "                 file; otherwise every run that is not a playback is kept, the newest %zu, in\n"
    "                 %s\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "Keys: the keypad (or arrows and Home End PgUp PgDn), or the block 7 8 9 / U I O / J K L\n"
    "  move               keypad 1-4 and 6-9         or 7 8 9 U O J K L\n"
    "  wait a turn        keypad 5                   or I\n"
    "  use things         walk into doors, windows, lamps, switches, signs, locks, the Captain\n"
    "  act without a step Ctrl with a direction: close a door again, dive, set sail\n"
    "  pick a lock        the digits 1-9 it asks for (main keys or keypad); Esc gives up\n"
    "  Space messages on/off   F1 help   F2 character chart   F3 save frames as dusklin0000.bmp ...\n"
    "  Ctrl+N new game   Ctrl+R the same game again   Esc quit (in a playback: leave it)\n"
    "  aids: Ctrl+A show all, Ctrl+D all lit, Ctrl+V only what is seen, Ctrl+S reveal the map,\n"
    "        Ctrl+C forget it, Ctrl+W take all the gold, Ctrl+keypad +/- life\n";

static void printHelp() {
    const std::string folder = recordingFolder().string();
    std::printf(usage, keptRecordings,
                folder.empty() ? "(no folder: neither XDG_DATA_HOME nor HOME is set)" : folder.c_str());
}

// The headless program beside this one in the build, else its bare name.
static std::string headlessProgram() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path().parent_path() / "headless" / "dusklin-headless";
    return !error && fs::exists(beside, error) ? beside.string() : "dusklin-headless";
}

static int noWindow(const std::string& why) {
    std::fprintf(
        stderr,
        "dusklin: no display to open the window on (%s); %s plays the game without one (see its --help)\n",
        why.c_str(), headlessProgram().c_str());
    return 1;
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

void beginRun() {
    // Only gameMain knows the first game's seed, so recording waits for its loop.
    if (runOptions.noRecord) return;
    beginRunRecording(runOptions.recordFile, currentSeed);
}

int main(int argc, char** argv) {
    RunOptions options;
    if (int status = parseRunOptions(argc, argv, "dusklin", printHelp, options); status >= 0) return status;
    if (const std::string problem = playbackProblem(options.keyLog); !problem.empty())
        std::fprintf(stderr, "dusklin: %s\n", problem.c_str());

    if (const std::string problem = displayProblem(); !problem.empty()) return noWindow(problem);
    keepStaleWakeupsHarmless();  // before SDL opens its X connections
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return noWindow(std::string("SDL: ") + SDL_GetError());
    if (const char* driver = SDL_GetCurrentVideoDriver(); isWindowlessDriver(driver)) {
        SDL_Quit();
        return noWindow(std::string("SDL could only pick its ") + driver + " video driver");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window =
        SDL_CreateWindow(windowTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 64 * cellWidth(),
                         48 * cellHeight(), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window) {
        std::fprintf(stderr, "dusklin: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    vertexBatch.reserve(vertexBatchReserve);
    SDL_GLContext glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        std::fprintf(stderr, "dusklin: %s\n", SDL_GetError());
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

    runOptions = options;
    if (options.haveSeed) firstSeed = options.seed;
    const int result = gameMain(options.keyLog);

    deleteFontTexture(fontTexture);
    SDL_GL_DeleteContext(glContext);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return result;
}
