/*
 * Resets the game's globals and carries them through games and turns. newGame starts one game
 * within a run, while resetRun also clears what outlasts a game, such as helpShown, and so comes
 * before it in a replay. An action calls beginPlayerAction to clear the last one's traces, then
 * advanceTurn.
 */
#include "game/lifecycle.h"

#include "characters/characters.h"
#include "console/capture.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "sight/sight.h"
#include "view/view.h"
#include "world/level.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

void resetRun() {
    game = GameState{};
    totalLoot = 0;
    currentSeed = 0;
    gameTurns = 0;
    helpShown = false;
    showMessages = true;
    useNumpadNames = true;
    showCharacterChart = false;
    frameCaptureOn = false;
    randomGenerator = RandomGenerator{};
    clearLevelLists();
    clearCharacters();
    resetPhraseGroups();
    setStatusMessage("");
    clearPopups();
}

void newGame(uint32_t seed) {
    setStatusMessage("");
    clearPopups();
    // The help opens the first game only and outlives the rest of this sequence.
    if (!helpShown) {
        helpShown = true;
        showHelp();
    }
    currentSeed = seed;
    // Seeded before loadLevel, so that whatever loading draws follows from the seed.
    seedRandom(seed);
    resetPhraseGroups();
    totalLoot = 0;
    gameTurns = 0;
    game = GameState{};
    clearLevelLists();
    clearCharacters();
    loadLevel(0);
    relight();
}

void beginPlayerAction() {
    showMessages = true;
    setStatusMessage("");
    clearPopups();
    game.madeNoise = false;
    game.lastMove = {0, 0};
}

void advanceTurn() {
    ++gameTurns;
    // One turn out of the water restores all breath.
    if (cellAt(game.player).terrain == Terrain::Water) {
        if (game.breath > 0) --game.breath;
    } else {
        game.breath = fullBreath;
    }
    updateCaptains();
    updateGuards();
    updatePhantoms();
}

// A hit also abandons the lock. With life 1, an amount of 3 gives -2, noted and stored as 0.
void damagePlayer(int32_t amount) {
    game.lockBeingPicked = nullptr;
    game.life -= amount;
    noteKnock(game.life > 0 ? game.life : 0);
    if (game.life > 0) return;
    game.life = 0;
    game.gameOver = true;
    showKnockoutScreen();
    noteKnockedOut();
}
