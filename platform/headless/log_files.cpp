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

std::string playbackRefusal(const std::string& path) {
    const std::string name = "the key log '" + path + "'";
    // The type first: opening a FIFO would wait for a writer, and a device may never end.
    if (const std::string kind = unplayableFileKind(path.c_str()); !kind.empty())
        return "cannot read " + name + " (it is " + kind + ", not a file)";
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::FILE* file = error ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) return "cannot read " + name;
    unsigned char header[keyLogHeaderSize];
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // Played to its end, so a log without bound would never finish.
    if (const std::string tooLarge = playbackSizeProblem(name, size); !tooLarge.empty()) return tooLarge;
    // Without a seed there is no run to replay; the windows start a new game instead.
    if (got < sizeof header)
        return name + " is shorter than its " + std::to_string(keyLogHeaderSize) + "-byte header";
    return "";
}
