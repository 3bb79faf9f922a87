#pragma once
// What must hold after every key, whatever keys came before: the one check the fuzz targets, the
// soak and the tests share. It reads the game's globals and changes nothing. Popups are checked
// where the latest paint of a window of the given size placed them.
#include <cstdint>
#include <string>
#include <vector>

struct InvariantInput {
    int width = 1024, height = 768;  // the window of the latest paint
    // A playback of a log with this many record bytes, after this many presses since it began.
    // Every press takes at least one byte and the press after the last finds the log used up,
    // so playback still on after more presses than bytes has read past the end.
    bool playback = false;
    int64_t logRecordBytes = 0;
    int64_t pressesSincePlaybackBegan = 0;
};

// One line per broken invariant; empty when all hold.
std::vector<std::string> brokenInvariants(const InvariantInput& input = {});
