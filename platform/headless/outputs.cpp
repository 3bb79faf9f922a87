#include "platform/headless/outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

std::string temporaryName(const std::string& file) { return file + ".tmp" + std::to_string(long(getpid())); }

OutputPlace placeOutput(const std::string& name) {
    OutputPlace place;
    std::error_code error;
    // The system follows the links, /proc's own among them, to what the name stands for.
    const fs::file_status status = fs::status(name, error);
    if (!error && fs::is_regular_file(status)) {
        place.file = fs::canonical(name, error).string();
        if (error) place.file = name;
        return place;
    }
    if (!error && fs::is_directory(status)) {
        place.problem = "it is a folder";
        return place;
    }
    if (!error && fs::is_socket(status)) {
        place.problem = "it is a socket";
        return place;
    }
    if (!error && fs::exists(status)) {
        place.file = name;
        place.direct = true;
        return place;
    }
    // Nothing there yet, or a link to a name that is not there: the file is made where the links
    // end, as a shell's redirection makes it.
    fs::path path = name;
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    if (fs::is_symlink(fs::symlink_status(path, error))) place.problem = "its links do not end";
    place.file = path.string();
    return place;
}

bool writeOutput(const OutputPlace& place, const FileWriter& writer) {
    if (!place.problem.empty()) return false;
    if (place.direct) return writer(place.file);
    const std::string temp = temporaryName(place.file);
    std::error_code error;
    if (!writer(temp)) {
        fs::remove(temp, error);
        return false;
    }
    fs::rename(temp, place.file, error);
    if (!error) return true;
    std::error_code cleanup;  // the rename's failure is the answer, whatever the clean-up does
    fs::remove(temp, cleanup);
    return false;
}

TempFiles::~TempFiles() {
    std::error_code error;
    for (const Entry& f : files)
        if (!f.temp.empty()) fs::remove(f.temp, error);
    for (const std::string& file : written) fs::remove(file, error);
    // Only when empty: a folder that the user filled during the run stays.
    for (const std::string& folder : madeFolders) fs::remove(folder, error);
}

// Two names of one file: the same path once links and relative parts are resolved.
static fs::path realPath(const std::string& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error).lexically_normal();
    const fs::path real = fs::weakly_canonical(absolute, error);
    return error ? absolute : real;
}

std::string TempFiles::reserve(const std::string& option, const std::string& name) {
    Entry entry{name, option, placeOutput(name), ""};
    if (!entry.place.problem.empty()) return "cannot write '" + name + "' (" + entry.place.problem + ")";
    if (entry.place.direct) {
        // Opening a FIFO would wait for its reader, so only the permission is asked now.
        if (access(entry.place.file.c_str(), W_OK) != 0)
            return "cannot write '" + name + "' (" + std::strerror(errno) + ")";
    } else {
        // Each would be renamed over the other, and the temporary files are one.
        const fs::path real = realPath(entry.place.file);
        for (const Entry& other : files)
            if (!other.place.direct && realPath(other.place.file) == real)
                return other.option + " and " + option + " name the same file '" + name + "'";
        entry.temp = temporaryName(entry.place.file);
        std::FILE* file = std::fopen(entry.temp.c_str(), "wb");
        if (!file) return "cannot write '" + name + "'";
        std::fclose(file);
    }
    files.push_back(entry);
    return "";
}

std::string TempFiles::fileFor(const std::string& name) const {
    for (const Entry& f : files)
        if (f.name == name) return f.place.direct ? f.place.file : f.temp;
    return {};
}

bool TempFiles::write(const std::string& name, const FileWriter& writer) {
    const std::string file = fileFor(name);
    return !file.empty() && writer(file);
}

std::string TempFiles::commit() {
    // A name taken by a folder during the run would stop the renames halfway, with some outputs
    // already in place; find it before moving any.
    std::error_code error;
    for (const Entry& f : files)
        if (!f.place.direct && fs::is_directory(f.place.file, error)) return f.name;
    for (const Entry& f : files) {
        if (f.place.direct) continue;
        fs::rename(f.temp, f.place.file, error);
        if (error) return f.name;
    }
    files.clear();
    written.clear();
    madeFolders.clear();
    return {};
}

void TempFiles::commitOnly(const std::string& name) {
    std::error_code error;
    for (auto f = files.begin(); f != files.end(); ++f)
        if (f->name == name && !f->place.direct) {
            fs::rename(f->temp, f->place.file, error);
            if (!error) files.erase(f);
            return;
        }
}
