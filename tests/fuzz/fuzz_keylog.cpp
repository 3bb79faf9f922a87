// Any bytes as a key log file, played back to its end. Logs are cut to a few thousand records so
// that a run stays short.
#include <cstddef>
#include <cstdint>

#include "game/keylog.h"
#include "tests/fuzz/fuzz_common.h"

constexpr std::size_t maxRecordBytes = 3000;
constexpr std::size_t cut = keyLogHeaderSize + maxRecordBytes;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    requireMaxLenIsCut(*argc, *argv, cut);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > cut) size = cut;
    static const std::string path = scratchLogPath("fuzz-keylog");
    if (!writeFile(path, data, size)) return 0;
    const int64_t records = size > keyLogHeaderSize ? int64_t(size - keyLogHeaderSize) : 0;
    playLogToItsEnd(path, records);
    endInput();
    return 0;
}
