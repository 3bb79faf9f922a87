#pragma once
// Output files that appear under their names only once they are complete.
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Writes the whole output to the file of this name; false when it could not.
using FileWriter = std::function<bool(const std::string& fileName)>;

// Writes beside path and renames over it; nothing is left behind when writing fails.
bool writeFileAtomically(const std::string& path, const FileWriter& writer);

// Temporary files for outputs written at the end of a run; those not committed are removed.
struct TempFiles {
    std::vector<std::pair<std::string, std::string>> files;  // final name, temporary name

    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles();

    // Creates the temporary file now, so that an unwritable place is found before the run.
    bool reserve(const std::string& path);
    std::string tempFor(const std::string& path) const;
    bool write(const std::string& path, const FileWriter& writer);
    // Moves every output to its name; the name that could not be written, or empty.
    std::string commit();
};
