#include "characters/characters.h"
#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "game/keylog.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

// Here rather than in the game: a new game keeps some of these on purpose (the help shown, the
// message toggle, the key family, key logs, the capture counter), and nothing in the game ever
// needs all of them back at once.
void resetGameGlobalsOnly(int32_t width, int32_t height) {
    game = GameState{};
    totalLoot = 0;
    currentSeed = 0;
    helpShown = false;
    showMessages = true;
    closeKeyLogs();

    resize(width, height);
    randomGenerator = RandomGenerator{};
    clearLevelLists();
    clearCharacters();
    resetPhraseGroups();

    setStatusMessage("");
    clearPopups();
    useNumpadNames = true;
    showCharacterChart = false;

    frameCaptureOn = false;
    captureCounter = 0;
    vertexBatch.clear();
    setKeyHandler(nullptr);
    setCharHandler(nullptr);
    setPaintHandler(nullptr);
}
