#include "game/keylog.h"

#include <cstdio>

#include "console/console.h"
#include "console/vk.h"
#include "game/state.h"

static std::FILE* playbackFile = nullptr;
static std::FILE* recordFile = nullptr;

static uint32_t littleEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

static void putLittleEndian32(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool openPlayback(const char* path, uint32_t& seed) {
    if (!path || !*path) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    unsigned char header[keyLogHeaderSize];
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    if (got < sizeof header) {
        // Without a whole header there is no seed to start from, so there is nothing to replay.
        std::fclose(file);
        debugPrint("Log file too short: expected at least %d bytes, got %d\n", keyLogHeaderSize, int(got));
        return false;
    }
    const int32_t version = static_cast<int32_t>(littleEndian32(header));
    if (version != keyLogVersion)
        debugPrint("Log file version mismatch: expected %d, got %d\n", keyLogVersion, version);
    if (playbackFile) std::fclose(playbackFile);
    playbackFile = file;
    seed = littleEndian32(header + 4);
    return true;
}

bool isPlayingBack() { return playbackFile != nullptr; }

long playbackOffset() { return playbackFile ? std::ftell(playbackFile) : -1; }

bool startRecording(const char* path, uint32_t seed) {
    if (!path || !*path) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    unsigned char header[keyLogHeaderSize];
    putLittleEndian32(header, uint32_t(keyLogVersion));
    putLittleEndian32(header + 4, seed);
    std::fwrite(header, 1, sizeof header, file);
    std::fflush(file);  // a run that ends before its first key is still a log
    if (recordFile) std::fclose(recordFile);
    recordFile = file;
    return true;
}

bool isRecording() { return recordFile != nullptr; }

static void endPlayback() {
    std::fclose(playbackFile);
    playbackFile = nullptr;
    requestRedraw();  // the status line loses its playback mark
}

bool keyLogStep(int& vk, bool& ctrl) {
    if (playbackFile) {
        if (vk == VK_ESCAPE && !ctrl) {
            endPlayback();
            return false;
        }
        int key = std::fgetc(playbackFile);
        bool recordedCtrl = false;
        if (key == ctrlMarker) {
            recordedCtrl = true;
            key = std::fgetc(playbackFile);
        }
        if (key == EOF) {
            endPlayback();
            return false;
        }
        // A recorded Esc that quit the program ends the replay instead; during lock picking it
        // only cancelled, so it is replayed.
        if (key == VK_ESCAPE && !recordedCtrl && !game.lockBeingPicked) {
            endPlayback();
            return false;
        }
        vk = key;
        ctrl = recordedCtrl;
        return true;
    }
    // A record is one byte; a code that does not fit is bound to nothing, so leaving it out
    // keeps the replay the same.
    if (recordFile && vk >= 0 && vk < 256) {
        if (ctrl) std::fputc(ctrlMarker, recordFile);
        std::fputc(vk, recordFile);
        // A log is most wanted after a crash, so nothing waits in a buffer.
        std::fflush(recordFile);
    }
    return true;
}

void closeKeyLogs() {
    if (recordFile) {
        std::fclose(recordFile);
        recordFile = nullptr;
    }
    if (playbackFile) {
        std::fclose(playbackFile);
        playbackFile = nullptr;
    }
}
