#include "platform/headless/log_files.h"

#include <cstdio>
#include <filesystem>

#include "game/keylog.h"
#include "platform/headless/headless.h"

bool writeText(const std::string& fileName, const std::string& text) {
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

LogCheck checkPlaybackLog(const std::string& path) {
    LogCheck check;
    // The type first: opening a FIFO would wait for a writer, and a device may never end.
    check.kind = unplayableFileKind(path.c_str());
    if (!check.kind.empty()) {
        check.refusal = LogRefusal::notAFile;
        return check;
    }
    std::error_code error;
    check.size = std::filesystem::file_size(path, error);
    std::FILE* file = error ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        check.refusal = LogRefusal::unreadable;
        return check;
    }
    std::fclose(file);
    // Played to its end, so a log without bound would never finish.
    if (check.size > std::uintmax_t(maxPlaybackBytes)) check.refusal = LogRefusal::tooLong;
    return check;
}
