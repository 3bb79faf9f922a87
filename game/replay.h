#pragma once
// Key logs replayed from memory without painting: what a viewer's seek and the headless
// program's events and summary need. Each record is dispatched as playback dispatches it, and
// the player's sight is brought up to date as the paint after the key would, so the state after
// every key is the state a window shows then. Only the popups' places are left to the next
// paint: they follow the window's size, and nothing but drawing reads them.
#include <cstddef>
#include <cstdint>
#include <vector>

struct KeyRecord {
    int vk;
    bool ctrl;
};

struct KeyLogData {
    int32_t version = 0;
    uint32_t seed = 0;
    std::vector<KeyRecord> keys;
};

// A whole log's bytes (keylog.h has the form): false when they are shorter than the header. A
// Ctrl marker with no key after it is left out, as playback ends there.
bool parseKeyLog(const uint8_t* bytes, std::size_t size, KeyLogData& log);
// The log's bytes, header and all; the first `count` records only when count >= 0.
std::vector<uint8_t> keyLogBytes(const KeyLogData& log, int32_t count = -1);

// Every game global as at program start, then the first game on seed with its first sight, as
// a window starts a playback.
void startReplay(uint32_t seed);
// A recorded Esc outside lock picking had quit the game: playback ends there, before it.
bool endsPlayback(const KeyRecord& key);
// One record as playback dispatches it; false, dispatching nothing, when it ends the playback.
bool replayKey(const KeyRecord& key);
// startReplay, then the records up to the one that ends the playback; the number replayed.
int32_t replayLog(const KeyLogData& log);
