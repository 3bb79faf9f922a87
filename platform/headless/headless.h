#pragma once
// The headless front end: the console operations with no window, driven by a script of key
// presses instead of a keyboard.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/cells.h"
#include "game/keylog.h"

struct KeyPress {
    int vk;
    bool ctrl;
};

// What runFrameLoop does in place of waiting for messages.
struct Script {
    int width = 1024, height = 768;
    std::optional<uint32_t> seed;  // pins the clock the first game's seed is read from
    bool playBackLog = false;      // press neutral keys until the key log given to gameMain is used up
    std::vector<KeyPress> keys;
    std::string recordPath;  // empty: no recording
    std::string recordName;  // the log's name for messages, where recordPath is a file beside it
};
extern Script script;

// Pressed once per key log record. Playback replaces it by the recorded key, so it never means
// anything itself; it is not Esc, which would end the playback.
constexpr int neutralKey = 0x7B;  // F12

// The last painted frame, kept after the paint for the outputs.
struct Frame {
    int width = 0, height = 0;
    std::vector<GlyphVertex> vertices;
};
extern Frame lastFrame;

// Called after every paint, with lastFrame filled in; false stops the run (an output failed).
extern bool (*framePainted)();

// Called before and after every scripted or playback press, before its paint; false from the
// second stops the run.
extern void (*pressStarting)(const KeyPress& key);
extern bool (*pressDone)(const KeyPress& key);

// The most text of key names read from a keys file or standard input: a million of the longest
// presses and their separators, about as many turns as the longest key log played back.
constexpr long maxKeyTextBytes = 16000000;

// The largest key number --from and --to take: beyond any run's keys.
constexpr int64_t maxKeyIndex = 99999999;

// Large enough for any screen, small enough that a picture fits in memory.
constexpr int maxClientSize = 8192;

// Set when the run could not go on; runFrameLoop then returns early and main reports it.
extern std::string runError;
