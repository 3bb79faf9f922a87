#include "console/console.h"
#include "game/keylog.h"
#include "game/keys.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "view/view.h"

static void ignoreCharacter(int) {}

int gameMain(const char* commandLine) {
    setWindowTitle("Dusklin");
    setCharHandler(ignoreCharacter);
    setKeyHandler(handleKey);
    setPaintHandler(drawMapView);
    uint32_t seed = 0;
    // The whole command line is the log's path, quotes and all.
    if (!(commandLine && *commandLine && openPlayback(commandLine, seed))) seed = currentTimeMs();
    newGame(seed);
    runFrameLoop();
    closeKeyLogs();
    return 0;
}
