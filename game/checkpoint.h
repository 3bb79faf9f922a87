#pragma once
// A checkpoint: a plain copy of the whole game state, every record and list a game keeps, so
// that restoring one and replaying the keys after it plays the very game a replay from the start
// plays. A viewer keeps one every few hundred keys and seeks from the nearest.
//
// What is not in it: the key logs' files (playback and recording belong to the front end), the
// frame capture's file counter, which only ever grows, and the working storage that sight, the
// path finder and the vertex batch keep between calls, which each call rewrites.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "characters/characters_local.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

struct Checkpoint {
    GameState game;
    uint32_t totalLoot = 0, currentSeed = 0;
    int32_t gameTurns = 0;
    bool helpShown = false, showMessages = true, useNumpadNames = true, showCharacterChart = false;
    bool frameCaptureOn = false;
    Map map;
    RandomGenerator random;
    std::vector<Loot> loot;
    std::vector<Lock> locks;
    std::deque<Combination> combinations;
    std::vector<Switch> switches;
    std::vector<Sign> signs;
    std::vector<Note> notes;
    std::deque<WatchList> watchLists;
    std::vector<Guard> guards;
    std::vector<Captain> captains;
    std::vector<Phantom> phantoms;
    std::vector<SpokenLine> linesSaid;
    int32_t phraseCursors[phraseGroupCount] = {};
    std::string statusMessage;
    std::vector<Popup> popups;
    // The copies' pointers into the lists as indices (-1: none); the copies' own pointers are null.
    int32_t lockBeingPicked = -1;
    std::vector<int32_t> lockCombinations, guardWatchLists, captainWatchLists;
};

Checkpoint takeCheckpoint();
void restoreCheckpoint(const Checkpoint& checkpoint);
