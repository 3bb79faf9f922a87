// Bytes as key presses into the key handler from a new game: the first byte picks the seed, then
// each byte is a virtual-key code, held with Ctrl when the byte 17 comes before it, as in a key
// log. The run is recorded, and playing the recording back must give the same game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/frame.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/key_driver.h"
#include "tests/state_digest.h"

constexpr std::size_t maxKeyBytes = 3000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (size > 1 + maxKeyBytes) size = 1 + maxKeyBytes;
    static const std::string path = scratchLogPath("fuzz-keys");
    const uint32_t seed = data[0];

    startRun();
    newGame(seed);
    buildFrame(driverWidth, driverHeight);
    if (!startRecording(path.c_str(), seed)) return 0;
    requireInvariants({}, "keys", 0);
    int64_t keys = 0;
    for (std::size_t i = 1; i < size && !quitRequested(); ++i) {
        bool ctrl = false;
        int vk = data[i];
        if (vk == ctrlMarker && i + 1 < size) {
            ctrl = true;
            vk = data[++i];
        }
        pressKey(vk, ctrl);
        requireInvariants({}, "keys", ++keys);
    }
    buildFrame(driverWidth, driverHeight);
    const uint64_t live = stateDigest();
    closeKeyLogs();

    std::FILE* log = std::fopen(path.c_str(), "rb");
    if (!log) return 0;
    std::fseek(log, 0, SEEK_END);
    const int64_t records = std::ftell(log) - keyLogHeaderSize;
    std::fclose(log);
    playLogToItsEnd(path, records);
    buildFrame(driverWidth, driverHeight);
    const uint64_t replayed = stateDigest();
    closeKeyLogs();
    if (live != replayed) {
        std::fprintf(stderr, "the recorded run replays to another state (%016llx, not %016llx)\n",
                     static_cast<unsigned long long>(replayed), static_cast<unsigned long long>(live));
        std::abort();
    }
    return 0;
}
