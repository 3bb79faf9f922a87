#include "platform/headless/outputs.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

static std::string temporaryName(const std::string& path) {
    return path + ".tmp" + std::to_string(long(getpid()));
}

bool writeFileAtomically(const std::string& path, const FileWriter& writer) {
    const std::string temp = temporaryName(path);
    std::error_code error;
    if (!writer(temp)) {
        fs::remove(temp, error);
        return false;
    }
    fs::rename(temp, path, error);
    if (!error) return true;
    std::error_code cleanup;  // the rename's failure is the answer, whatever the clean-up does
    fs::remove(temp, cleanup);
    return false;
}

TempFiles::~TempFiles() {
    std::error_code error;
    for (const auto& f : files) fs::remove(f.second, error);
}

bool TempFiles::reserve(const std::string& path) {
    const std::string temp = temporaryName(path);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    std::fclose(file);
    files.emplace_back(path, temp);
    return true;
}

std::string TempFiles::tempFor(const std::string& path) const {
    for (const auto& f : files)
        if (f.first == path) return f.second;
    return {};
}

bool TempFiles::write(const std::string& path, const FileWriter& writer) {
    const std::string temp = tempFor(path);
    return !temp.empty() && writer(temp);
}

std::string TempFiles::commit() {
    // A name taken by a folder would stop the renames halfway, with some outputs already in
    // place; find it before moving any.
    std::error_code error;
    for (const auto& f : files)
        if (fs::is_directory(f.first, error)) return f.first;
    for (const auto& f : files) {
        fs::rename(f.second, f.first, error);
        if (error) return f.first;
    }
    files.clear();
    return {};
}
