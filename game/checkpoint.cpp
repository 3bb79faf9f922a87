/*
 * Copies the running game's globals into a Checkpoint and writes them back. A copied pointer would
 * still lead into the live lists, so taking a checkpoint turns each into an index and nulls it in
 * the copy, and restoring turns the indices back into pointers once the lists they lead into are
 * in place. A field added to one function needs its counterpart in the other.
 */
#include "game/checkpoint.h"

#include "console/capture.h"
#include "game/list_index.h"
#include "sight/sight.h"

namespace {

// The walkers' watch lists as indices, and the copies without the pointers.
template <typename Walker>
std::vector<int32_t> watchIndices(std::vector<Walker>& copies) {
    std::vector<int32_t> indices;
    indices.reserve(copies.size());
    for (Walker& w : copies) {
        // The copy still points into the live list here, so the index must be read before the
        // pointer is cleared. Walkers holding the third and first watch lists give {2, 0}.
        indices.push_back(indexIn(w.watchList, watchListList));
        w.watchList = nullptr;
    }
    return indices;
}

template <typename Walker>
void pointWatchLists(std::vector<Walker>& walkers, const std::vector<int32_t>& indices) {
    // Entry i belongs to walker i, so the walkers must be in the order they had when the indices
    // were taken.
    for (std::size_t i = 0; i < walkers.size(); ++i) walkers[i].watchList = itemAt(watchListList, indices[i]);
}

}  // namespace

Checkpoint takeCheckpoint() {
    Checkpoint c;
    c.game = game;
    c.lockBeingPicked = indexIn(game.lockBeingPicked, lockList);
    c.game.lockBeingPicked = nullptr;
    c.totalLoot = totalLoot;
    c.currentSeed = currentSeed;
    c.gameTurns = gameTurns;
    c.helpShown = helpShown;
    c.showMessages = showMessages;
    c.useNumpadNames = useNumpadNames;
    c.showCharacterChart = showCharacterChart;
    c.frameCaptureOn = frameCaptureOn;
    c.map = map;
    c.random = randomGenerator;
    c.loot = lootList;
    c.locks = lockList;
    for (Lock& lock : c.locks) {
        // Looked up in the live list, not in c.combinations, whose elements have other addresses.
        c.lockCombinations.push_back(indexIn(lock.combination, combinationList));
        lock.combination = nullptr;
    }
    c.combinations = combinationList;
    c.switches = switchList;
    c.signs = signList;
    c.notes = noteList;
    c.watchLists = watchListList;
    c.guards = guardList;
    c.guardWatchLists = watchIndices(c.guards);
    c.captains = captainList;
    c.captainWatchLists = watchIndices(c.captains);
    c.phantoms = phantomList;
    c.linesSaid = linesSaidThisTurn;
    // Only each group's cursor is saved; its other contents stay as they are.
    for (int i = 0; i < phraseGroupCount; ++i) c.phraseCursors[i] = phraseGroups[i]->cursor;
    c.statusMessage = statusMessage;
    c.popups = popupList;
    return c;
}

void restoreCheckpoint(const Checkpoint& c) {
    // The lists the pointers lead into first.
    combinationList = c.combinations;
    watchListList = c.watchLists;
    lockList = c.locks;
    for (std::size_t i = 0; i < lockList.size(); ++i)
        lockList[i].combination = itemAt(combinationList, c.lockCombinations[i]);
    game = c.game;
    // Must follow the assignment of game, which brings in the copy's null pointer, and that of
    // lockList, which may move the locks.
    game.lockBeingPicked = itemAt(lockList, c.lockBeingPicked);
    totalLoot = c.totalLoot;
    currentSeed = c.currentSeed;
    gameTurns = c.gameTurns;
    helpShown = c.helpShown;
    showMessages = c.showMessages;
    useNumpadNames = c.useNumpadNames;
    showCharacterChart = c.showCharacterChart;
    frameCaptureOn = c.frameCaptureOn;
    map = c.map;
    // The copy's `visible` marks are not where sight last marked them.
    forgetSightMarks();
    randomGenerator = c.random;
    lootList = c.loot;
    switchList = c.switches;
    signList = c.signs;
    noteList = c.notes;
    guardList = c.guards;
    // Relies on watchListList having been restored above; the guards just assigned carry null
    // pointers until this call.
    pointWatchLists(guardList, c.guardWatchLists);
    captainList = c.captains;
    pointWatchLists(captainList, c.captainWatchLists);
    phantomList = c.phantoms;
    linesSaidThisTurn = c.linesSaid;
    for (int i = 0; i < phraseGroupCount; ++i) phraseGroups[i]->cursor = c.phraseCursors[i];
    statusMessage = c.statusMessage;
    popupList = c.popups;
}
