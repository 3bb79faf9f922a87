// Bytes as key presses into the key handler from a new game: the first byte picks the seed, then
// each byte is a virtual-key code, held with Ctrl when the byte 17 comes before it, as in a key
// log. The run is recorded, and playing the recording back must give the same game.
#include <cstddef>
#include <cstdint>

#include "game/keylog.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/key_driver.h"

constexpr std::size_t maxKeyBytes = 3000;
constexpr std::size_t cut = 1 + maxKeyBytes;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    requireMaxLenIsCut(*argc, *argv, cut);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (size > cut) size = cut;
    static const std::string path = scratchLogPath("fuzz-keys");
    if (startRecordedGame(path, data[0])) {
        int64_t keys = 0;
        for (std::size_t i = 1; i < size && !quitRequested(); ++i) {
            bool ctrl = false;
            int vk = data[i];
            if (vk == ctrlMarker && i + 1 < size) {
                ctrl = true;
                vk = data[++i];
            }
            pressCheckedKey(vk, ctrl, ++keys, "keys");
        }
        requireSameReplay(path);
    }
    endInput();
    return 0;
}
