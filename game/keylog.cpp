#include "game/keylog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "console/console.h"
#include "console/vk.h"
#include "game/state.h"

static std::FILE* playbackFile = nullptr;
static std::FILE* recordFile = nullptr;
static bool recordFailed = false, recordFailureTold = false;
static int recordError = 0;
static std::string recordOpenProblem;

static uint32_t littleEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

static void putLittleEndian32(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

namespace fs = std::filesystem;

// The type comes from the name, without opening: opening a FIFO would wait for its writer. A name
// that cannot be looked up counts as not found.
static fs::file_status statusOf(const char* path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return error ? fs::file_status(fs::file_type::not_found) : status;
}

static std::string kindOf(fs::file_status status) {
    if (!fs::exists(status) || fs::is_regular_file(status)) return "";
    if (fs::is_directory(status)) return "a folder";
    if (fs::is_fifo(status)) return "a FIFO";
    if (fs::is_character_file(status) || fs::is_block_file(status)) return "a device";
    if (fs::is_socket(status)) return "a socket";
    return "not a regular file";
}

std::string unplayableFileKind(const char* path) { return kindOf(statusOf(path)); }

bool openPlayback(const char* path, uint32_t& seed) {
    if (!path || !*path || !unplayableFileKind(path).empty()) return false;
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

std::string playbackProblem(const char* path) {
    return playbackProblem(path, std::string("the key log '") + (path ? path : "") + "'");
}

std::string playbackProblem(const char* path, const std::string& name) {
    if (!path || !*path) return "";
    if (const std::string kind = unplayableFileKind(path); !kind.empty())
        return "cannot open " + name + " (it is " + kind + ", not a file); a new game starts instead";
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return "cannot open " + name + " (" + std::strerror(errno) + "); a new game starts instead";
    unsigned char header[keyLogHeaderSize];
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error) return "cannot read " + name + " (" + std::strerror(error) + "); a new game starts instead";
    if (got < sizeof header)
        return name + " is shorter than its " + std::to_string(keyLogHeaderSize) +
               "-byte header; a new game starts instead";
    const int32_t version = static_cast<int32_t>(littleEndian32(header));
    if (version != keyLogVersion)
        return name + " has version " + std::to_string(version) + ", not " + std::to_string(keyLogVersion) +
               ", and may be no key log at all; it is played back anyway";
    return "";
}

std::string playbackSizeProblem(const std::string& name, unsigned long long size) {
    if (size <= static_cast<unsigned long long>(maxPlaybackBytes)) return "";
    return name + " has " + std::to_string(size) + " bytes, more than the " +
           std::to_string(maxPlaybackBytes) + " (its header and " + std::to_string(maxPlaybackKeyBytes) +
           " key bytes) this program plays back";
}

// Opens path for recording in mode, or says why not.
static std::FILE* openRecording(const char* path, const char* mode) {
    recordOpenProblem = "no file named";
    if (!path || !*path) return nullptr;
    // A device such as /dev/null may be recorded into; a FIFO or socket would wait for a reader.
    if (const fs::file_status status = statusOf(path); fs::is_fifo(status) || fs::is_socket(status)) {
        recordOpenProblem = "it is " + kindOf(status);
        return nullptr;
    }
    std::FILE* file = std::fopen(path, mode);
    if (!file) recordOpenProblem = std::strerror(errno);
    return file;
}

static void recordInto(std::FILE* file) {
    if (recordFile) std::fclose(recordFile);
    recordFile = file;
    recordFailed = recordFailureTold = false;
}

bool resumeRecording(const char* path, long length) {
    std::FILE* file = openRecording(path, "r+b");
    if (!file) return false;
    std::error_code error;
    if (fs::is_regular_file(path, error))
        fs::resize_file(path, std::uintmax_t(length < 0 ? 0 : length), error);
    if (error || std::fseek(file, 0, SEEK_END) != 0) {
        recordOpenProblem = error ? error.message() : std::strerror(errno);
        std::fclose(file);
        return false;
    }
    recordInto(file);
    return true;
}

bool startRecording(const char* path, uint32_t seed) {
    std::FILE* file = openRecording(path, "wb");
    if (!file) return false;
    unsigned char header[keyLogHeaderSize];
    putLittleEndian32(header, uint32_t(keyLogVersion));
    putLittleEndian32(header + 4, seed);
    std::fwrite(header, 1, sizeof header, file);
    std::fflush(file);  // a run that ends before its first key is still a log
    recordInto(file);
    return true;
}

std::string recordingOpenProblem() { return recordOpenProblem; }

bool isRecording() { return recordFile != nullptr; }

bool takeRecordingFailure(int& error) {
    if (!recordFailed || recordFailureTold) return false;
    recordFailureTold = true;
    error = recordError;
    return true;
}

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
    if (recordFile && !recordFailed && vk >= 0 && vk < 256) {
        errno = 0;
        bool written = !ctrl || std::fputc(ctrlMarker, recordFile) != EOF;
        written = written && std::fputc(vk, recordFile) != EOF;
        // A log is most wanted after a crash, so nothing waits in a buffer.
        written = written && std::fflush(recordFile) == 0;
        // A log with a key missing would replay another game, so the first failure ends it.
        if (!written) {
            recordFailed = true;
            recordError = errno;
        }
    }
    return true;
}

void closeKeyLogs() {
    if (recordFile) {
        std::fclose(recordFile);
        recordFile = nullptr;
    }
    recordFailed = recordFailureTold = false;
    if (playbackFile) {
        std::fclose(playbackFile);
        playbackFile = nullptr;
    }
}
