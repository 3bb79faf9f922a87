/*
 * Converts key logs between bytes and records, and replays them on the game's globals without a
 * window. startReplay must come first, as it resets the run and starts the game that each
 * replayKey then acts on; replayLog chains the two. Since the state is global, a replay replaces
 * whatever game was in progress.
 */
#include "game/replay.h"

#include <algorithm>

#include "console/vk.h"
#include "game/keylog.h"
#include "game/keys.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "sight/sight.h"
#include "view/view.h"

bool parseKeyLog(const uint8_t* bytes, std::size_t size, KeyLogData& log) {
    if (size < std::size_t(keyLogHeaderSize)) return false;
    auto word = [&](std::size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    log.version = int32_t(word(0));
    log.seed = word(4);
    log.keys.clear();
    for (std::size_t i = keyLogHeaderSize; i < size; ++i) {
        const bool ctrl = bytes[i] == ctrlMarker;
        // The increment steps from the marker to its key, so bytes 17 and 78 make one record,
        // Ctrl+N.
        if (ctrl && ++i == size) break;
        log.keys.push_back({bytes[i], ctrl});
    }
    return true;
}

std::vector<uint8_t> keyLogBytes(const KeyLogData& log, int32_t count) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : {uint32_t(log.version), log.seed})
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(word >> (8 * i)));
    // A count beyond the log's end is cut to its size.
    const std::size_t n = count < 0 ? log.keys.size() : std::min(log.keys.size(), std::size_t(count));
    for (std::size_t i = 0; i < n; ++i) {
        if (log.keys[i].ctrl) bytes.push_back(uint8_t(ctrlMarker));
        bytes.push_back(uint8_t(log.keys[i].vk));
    }
    return bytes;
}

// What the paint after a key adds to the state: the chart shows no map, so it updates no sight.
static void lookAround() {
    if (!showCharacterChart) updateSight(game.player.x, game.player.y);
}

void startReplay(uint32_t seed) {
    resetRun();
    newGame(seed);
    lookAround();
}

bool endsPlayback(const KeyRecord& key) { return key.vk == VK_ESCAPE && !key.ctrl && !game.lockBeingPicked; }

bool replayKey(const KeyRecord& key) {
    // Tested before dispatching, because this Esc would otherwise reach requestQuit.
    if (endsPlayback(key)) return false;
    dispatchGameKey(key.vk, key.ctrl);
    lookAround();
    return true;
}

int32_t replayLog(const KeyLogData& log) {
    startReplay(log.seed);
    int32_t played = 0;
    for (const KeyRecord& key : log.keys) {
        if (!replayKey(key)) break;
        ++played;
    }
    return played;
}
