#include "characters/characters.h"
#include "characters/characters_local.h"
#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

namespace {

// clear() keeps a container's storage; swapping with a new one frees it.
template <typename T>
void release(T& container) {
    T().swap(container);
}

}  // namespace

// Here rather than in the game: a new game keeps some of these on purpose (the help shown, the
// message toggle, the key family, key logs, the capture counter), and nothing in the game ever
// needs all of them back at once.
void resetGameGlobalsOnly(int32_t width, int32_t height) {
    resetRun();
    closeKeyLogs();
    resize(width, height);
    captureCounter = 0;
    vertexBatch.clear();
    setKeyHandler(nullptr);
    setCharHandler(nullptr);
    setPaintHandler(nullptr);
}

void releaseGameGlobalsOnly() {
    resetGameGlobalsOnly(0, 0);
    // Characters first: guards point into the watch lists.
    release(guardList);
    release(captainList);
    release(phantomList);
    release(linesSaidThisTurn);
    release(lootList);
    release(lockList);
    release(combinationList);
    release(switchList);
    release(signList);
    release(noteList);
    release(watchListList);
    release(map.cells);
    release(popupList);
    release(statusMessage);
    // The vertex batch and the storage of sight and the path finder stay: the game keeps them
    // between calls on purpose, each call rewrites what it reads, and they are allocated once for
    // a map of this size, so an input still ends with as many allocations as it began with.
}
