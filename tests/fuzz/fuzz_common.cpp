/*
 * Drives a whole game from fuzz input and checks its invariants after each key. A recorded run
 * starts in startRecordedGame, takes its keys through pressCheckedKey and ends in
 * requireSameReplay, which plays the log back with playLogToItsEnd and compares two state digests.
 * The steps share the game's globals, so only one game is live at a time, and endInput closes the
 * logs and frees the storage before the next input.
 */
#include "tests/fuzz/fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "console/console.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state_digest.h"
#include "tests/game_reset.h"
#include "tests/key_driver.h"

void requireMaxLenIsCut(int argc, char** argv, std::size_t cut) {
    constexpr const char flag[] = "-max_len=";
    for (int i = 1; i < argc; ++i) {
        // The flag text without its final zero is 9 characters, so "-max_len=512" leaves value at
        // "512"; a repeated flag is checked each time.
        if (std::strncmp(argv[i], flag, sizeof flag - 1) != 0) continue;
        const char* value = argv[i] + sizeof flag - 1;
        if (std::strtoull(value, nullptr, 10) == cut) continue;
        std::fprintf(stderr,
                     "%s: -max_len=%s, but this target reads %zu bytes at most (tests/fuzz/flags.txt)\n",
                     argv[0], value, cut);
        std::exit(2);
    }
}

std::string scratchLogPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("dusklin-" + std::string(name) + "-" + std::to_string(getpid()) + ".log"))
        .string();
}

bool writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // bytes lost in the final flush.
    return std::fclose(file) == 0 && written;
}

void paintFirst() {
    setPaintSize(smallPaintWidth, smallPaintHeight);
    paintWindow();
}

void paintFull() {
    setPaintSize(driverWidth, driverHeight);
    paintWindow();
}

void pressCheckedKey(int vk, bool ctrl, int64_t keyNumber, const char* where, const InvariantInput& input) {
    // Keys 64, 128 and so on get the full window.
    if (keyNumber % fullPaintEvery == 0)
        setPaintSize(driverWidth, driverHeight);
    else
        setPaintSize(smallPaintWidth, smallPaintHeight);
    pressKey(vk, ctrl);
    requireInvariants(input, where, keyNumber);
}

bool playLogToItsEnd(const std::string& path, int64_t recordBytes) {
    startRun();
    uint32_t seed = 0;
    const bool playing = openPlayback(path.c_str(), seed);
    newGame(playing ? seed : currentTimeMs());
    paintFirst();
    InvariantInput input;
    input.playback = playing;
    input.logRecordBytes = recordBytes;
    requireInvariants(input, "playback", 0);
    // A playback that outlives its log breaks an invariant, which ends this loop too.
    while (isPlayingBack()) {
        ++input.pressesSincePlaybackBegan;
        pressCheckedKey(VK_F12, false, input.pressesSincePlaybackBegan, "playback", input);
    }
    // Taken before the loop, because the loop runs until isPlayingBack turns false.
    return playing;
}

bool startRecordedGame(const std::string& path, uint32_t seed) {
    startRun();
    newGame(seed);
    paintFirst();
    if (!startRecording(path.c_str(), seed)) return false;
    requireInvariants({}, "keys", 0);
    return true;
}

void requireSameReplay(const std::string& path) {
    paintFull();
    const uint64_t live = stateDigest();
    // Closed before the file is read, so that its length counts the records of the whole run.
    closeKeyLogs();

    std::FILE* log = std::fopen(path.c_str(), "rb");
    if (!log) return;
    std::fseek(log, 0, SEEK_END);
    // A log 40 bytes longer than its header gives 40 record bytes.
    const int64_t records = std::ftell(log) - keyLogHeaderSize;
    std::fclose(log);
    playLogToItsEnd(path, records);
    paintFull();
    const uint64_t replayed = stateDigest();
    closeKeyLogs();
    if (live != replayed) {
        std::fprintf(stderr, "the recorded run replays to another state (%016llx, not %016llx)\n",
                     static_cast<unsigned long long>(replayed), static_cast<unsigned long long>(live));
        std::abort();
    }
}

void endInput() {
    closeKeyLogs();
    releaseGameMemory();
}
