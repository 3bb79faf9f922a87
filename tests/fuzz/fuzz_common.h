#pragma once
// What the fuzz targets share: the cut of an input, where a key log is written for playback, the
// paints, playing a log back to its end with the invariants after every key, and the check that a
// recorded game replays to the same state.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/invariants.h"

// From LLVMFuzzerInitialize: stops the run when libFuzzer's -max_len is given and is not the
// target's cut, the longest input it reads, so that no byte past the cut is ever mutated.
void requireMaxLenIsCut(int argc, char** argv, std::size_t cut);

// A path of this process's own in the temporary folder, so parallel fuzz jobs do not collide.
std::string scratchLogPath(const char* name);
bool writeFile(const std::string& path, const uint8_t* data, std::size_t size);

// Paints: most are of a small window, which keeps a key cheap; every fullPaintEvery-th key and
// the paint before a state is compared are of the driver's full window, so that the layout the
// player sees is still drawn and its popups checked.
constexpr int smallPaintWidth = 160, smallPaintHeight = 128;
constexpr int64_t fullPaintEvery = 64;
// A new game's first paint.
void paintFirst();
void paintFull();
// pressKey with the paint size of the keyNumber-th key (counted from 1), then the invariants.
void pressCheckedKey(int vk, bool ctrl, int64_t keyNumber, const char* where,
                     const InvariantInput& input = {});

// Plays the log at path from a fresh start as the headless program does, one neutral key per
// record until the playback ends; false when the log gives no playback.
bool playLogToItsEnd(const std::string& path, int64_t recordBytes);

// A fresh start and a new game from seed, recorded to path; false when the recording cannot start.
bool startRecordedGame(const std::string& path, uint32_t seed);
// Ends the recording, plays it back and aborts unless the playback ends in the live game's state.
void requireSameReplay(const std::string& path);

// The end of every input: key logs closed and all the game's storage freed, so that an input
// leaves no allocation behind and libFuzzer's leak check is left for real leaks.
void endInput();
