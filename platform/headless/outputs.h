#pragma once
// Output files. A file appears under its name only once it is complete: it is written beside
// its place and renamed over it. A name that stands for something else is written as a shell's
// redirection writes it: through a symbolic link to the file it names (the link stays), and
// straight into a device, a FIFO or a terminal, which are never replaced.
#include <functional>
#include <string>
#include <vector>

// Writes the whole output to the file of this name; false when it could not.
using FileWriter = std::function<bool(const std::string& fileName)>;

// Where an output given by name goes.
struct OutputPlace {
    std::string file;     // the regular file to write or replace, links followed; or the special file
    bool direct = false;  // a device, FIFO or terminal: written straight through
    std::string problem;  // why nothing can be written there ("it is a folder"), or empty
};
OutputPlace placeOutput(const std::string& name);

// Writes the output and puts it in place; nothing is left behind when writing fails.
bool writeOutput(const OutputPlace& place, const FileWriter& writer);

// The run's outputs: temporary files for those written at the end, and files already in place
// (frames) that are removed again when the run fails. Whatever is not committed is removed.
struct TempFiles {
    struct Entry {
        std::string name;    // as given, for messages
        std::string option;  // the option that named it, for messages
        OutputPlace place;
        std::string temp;  // empty for a direct output
    };
    std::vector<Entry> files;
    std::vector<std::string> written;      // complete files in place, removed unless committed
    std::vector<std::string> madeFolders;  // made for the run, innermost first; removed unless
                                           // committed, those left empty

    TempFiles() = default;
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles();

    // Finds the output's place and creates its temporary file now, so that an unwritable place,
    // or a file two outputs name, is found before the run; the problem in one line, or empty.
    std::string reserve(const std::string& option, const std::string& name);
    // The file the output is written to while the run goes: its temporary file, or the special
    // file itself.
    std::string fileFor(const std::string& name) const;
    bool write(const std::string& name, const FileWriter& writer);
    // Moves every output to its name; the name that could not be written, or empty.
    std::string commit();
    // Moves this output alone to its name and forgets the others, which are then removed.
    void commitOnly(const std::string& name);
};

// The temporary file an output is written to beside its place, named after the process.
std::string temporaryName(const std::string& file);
