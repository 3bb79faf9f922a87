#include "tests/fuzz/fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "tests/key_driver.h"

std::string scratchLogPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("dusklin-" + std::string(name) + "-" + std::to_string(getpid()) + ".log"))
        .string();
}

bool writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool playLogToItsEnd(const std::string& path, int64_t recordBytes) {
    startRun();
    uint32_t seed = 0;
    const bool playing = openPlayback(path.c_str(), seed);
    newGame(playing ? seed : currentTimeMs());
    buildFrame(driverWidth, driverHeight);  // the window's first paint
    InvariantInput input;
    input.playback = playing;
    input.logRecordBytes = recordBytes;
    requireInvariants(input, "playback", 0);
    // A playback that outlives its log breaks an invariant, which ends this loop too.
    while (isPlayingBack()) {
        pressKey(VK_F12, false);
        ++input.pressesSincePlaybackBegan;
        requireInvariants(input, "playback", input.pressesSincePlaybackBegan);
    }
    return playing;
}
