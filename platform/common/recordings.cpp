/*
 * Names, starts and prunes the key logs that runs are recorded into. beginRunRecording picks the
 * target: a chosen file, the one in DUSKLIN_RECORD, or a newly named one in recordingFolder, left
 * to startRecordingInFolder. resumeRunRecording goes on in an existing log instead. Both keep the
 * path in runRecording, which reportRecordingFailure needs later for its message. A recording that
 * cannot start is told on standard error and does not end the run.
 */
#include "platform/common/recordings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "game/keylog.h"

namespace fs = std::filesystem;

// An empty environment variable counts as unset.
static bool set(const char* value) { return value && *value; }

fs::path linuxRecordingFolder(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is to be ignored, as if it were unset.
    if (set(xdgDataHome) && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / "dusklin" / "recordings";
    if (set(home)) return fs::path(home) / ".local" / "share" / "dusklin" / "recordings";
    return {};
}

fs::path windowsRecordingFolder(const char* appData) {
    if (!set(appData)) return {};
    return fs::path(appData) / "Dusklin" / "recordings";
}

fs::path recordingFolder() {
#ifdef _WIN32
    return windowsRecordingFolder(std::getenv("APPDATA"));
#else
    return linuxRecordingFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
#endif
}

static const char prefix[] = "dusklin-", suffix[] = ".log";

bool isRecordingName(const std::string& name) {
    // sizeof counts the terminating zero of each array, so one is taken off: p is 8 and s is 4.
    const std::size_t p = sizeof prefix - 1, s = sizeof suffix - 1;
    // The length test comes first because name.size() - s would wrap around for a name shorter
    // than the suffix. Being strict, it also turns down "dusklin-.log", which has nothing between
    // the two parts.
    return name.size() > p + s && name.compare(0, p, prefix) == 0 &&
           name.compare(name.size() - s, s, suffix) == 0;
}

std::string recordingName(const fs::path& folder, const std::tm& when, uint32_t seed) {
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d-%H%M%S", &when);
    const std::string stamp = std::string(time) + "-seed" + std::to_string(seed);
    std::string name = std::string(prefix) + stamp + suffix;
    std::error_code error;
    // A second run in the same second with the same seed gets "-2", a third "-3". If the folder
    // cannot be examined, exists gives false through error instead of throwing, so the loop ends.
    for (int n = 2; fs::exists(folder / name, error); ++n)
        name = std::string(prefix) + stamp + "-" + std::to_string(n) + suffix;
    return name;
}

namespace {

struct Entry {
    fs::file_time_type written;
    std::string name;
};

// The recordings in folder, oldest first: by last write, then by name.
std::vector<Entry> recordingsByAge(const fs::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    // A folder that is missing or cannot be opened sets error at once and gives an empty list. An
    // error on the way ends the walk with the entries found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Kept apart from error, which would end the walk: a file that vanishes or cannot be
        // examined is skipped and the rest are still listed.
        std::error_code fileError;
        if (!isRecordingName(name) || !it->is_regular_file(fileError)) continue;
        const fs::file_time_type written = it->last_write_time(fileError);
        if (!fileError) entries.push_back({written, name});
    }
    // File times can be equal on a coarse clock. Names are unique within the folder, so comparing
    // them next makes the order definite, and pruning and newestRecording agree on it.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.written != b.written ? a.written < b.written : a.name < b.name;
    });
    return entries;
}

}  // namespace

fs::path newestRecording(const fs::path& folder) {
    const std::vector<Entry> entries = recordingsByAge(folder);
    return entries.empty() ? fs::path() : folder / entries.back().name;
}

void pruneRecordings(const fs::path& folder, std::size_t keep) {
    const std::vector<Entry> entries = recordingsByAge(folder);
    std::error_code error;
    if (entries.size() <= keep) return;
    // With 53 entries and keep 50, i runs from 0 to 2 and the three oldest go. Adding keep to i
    // avoids an unsigned subtraction. A file that cannot be removed is passed over.
    for (std::size_t i = 0; i + keep < entries.size(); ++i) fs::remove(folder / entries[i].name, error);
}

std::string startRecordingInFolder(const fs::path& folder, uint32_t seed, std::string& problem) {
    if (folder.empty()) {
        problem = "no folder for recordings: the environment names none";
        return "";
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) {
        problem = "cannot make the recordings folder '" + folder.string() + "' (" +
                  (error ? error.message() : std::string("a file has its name")) + ")";
        return "";
    }
    const std::time_t now = std::time(nullptr);
    // Copied at once, since localtime returns a pointer to storage that later calls may overwrite.
    const std::tm local = *std::localtime(&now);
    const fs::path path = folder / recordingName(folder, local, seed);
    if (!startRecording(path.string().c_str(), seed)) {
        problem = "cannot open the recording '" + path.string() + "' (" + recordingOpenProblem() + ")";
        return "";
    }
    // The new recording is the newest, so it is kept.
    pruneRecordings(folder, keptRecordings);
    return path.string();
}

// The file the run is recorded into, for the message when writing to it fails.
static std::string runRecording;

void beginRunRecording(const char* chosen, uint32_t seed) {
    if (isPlayingBack()) return;
    if (!set(chosen)) chosen = std::getenv("DUSKLIN_RECORD");
    if (set(chosen)) {
        if (startRecording(chosen, seed)) {
            runRecording = chosen;
            return;
        }
        // A named file that cannot be opened ends the attempt: the run does not fall back to the
        // kept recordings.
        std::fprintf(stderr, "dusklin: cannot open the recording '%s' (%s); this run is not recorded\n",
                     chosen, recordingOpenProblem().c_str());
        return;
    }
    if (set(std::getenv("DUSKLIN_NO_RECORD"))) return;
    std::string problem;
    // On failure this leaves runRecording empty, and problem holds the reason.
    runRecording = startRecordingInFolder(recordingFolder(), seed, problem);
    if (!problem.empty()) std::fprintf(stderr, "dusklin: %s; this run is not recorded\n", problem.c_str());
}

void resumeRunRecording(const std::string& log, long replayed) {
    if (resumeRecording(log.c_str(), replayed)) {
        runRecording = log;
        return;
    }
    std::fprintf(stderr, "dusklin: cannot record on into '%s' (%s); this run is recorded no further\n",
                 log.c_str(), recordingOpenProblem().c_str());
}

void reportRecordingFailure() {
    int error = 0;
    if (takeRecordingFailure(error))
        std::fprintf(
            stderr,
            "dusklin: cannot write to the recording '%s' (%s); the rest of this run is not recorded\n",
            runRecording.c_str(), std::strerror(error));
}
