#pragma once
// The recordings the window programs keep of every run, one key log per run in the user's data
// folder, so that a run worth seeing again is there without having been asked for.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

constexpr std::size_t keptRecordings = 50;

// Linux: $XDG_DATA_HOME/dusklin/recordings when that is an absolute path, else
// $HOME/.local/share/dusklin/recordings; empty when neither is set.
std::filesystem::path linuxRecordingFolder(const char* xdgDataHome, const char* home);
// Windows: %APPDATA%\Dusklin\recordings; empty when APPDATA is not set.
std::filesystem::path windowsRecordingFolder(const char* appData);
// The one of the two for this system, from the environment.
std::filesystem::path recordingFolder();

// A file name in folder for a run started at the local time when from seed,
// "dusklin-2026-12-22-083644-seed1234.log", with "-2", "-3" ... before ".log" while the name is
// taken. The date and time come first, so the names sort by them.
std::string recordingName(const std::filesystem::path& folder, const std::tm& when, uint32_t seed);
// Is this one of the recordings' names?
bool isRecordingName(const std::string& name);
// Removes the oldest recordings in folder (by last write, then by name) until keep are left;
// other files are left alone.
void pruneRecordings(const std::filesystem::path& folder, std::size_t keep);
// The recording in folder that was written last (by the same order as the pruning), or empty.
std::filesystem::path newestRecording(const std::filesystem::path& folder);

// Makes the folder, starts recording the run with the first game's seed into a new file there
// and prunes the folder. Returns the file's path, or empty with problem saying what failed.
std::string startRecordingInFolder(const std::filesystem::path& folder, uint32_t seed, std::string& problem);

// The recording of a window run, none for a playback, whose recording would miss the replayed
// keys: into `chosen` when a file is named, else into DUSKLIN_RECORD's file when that is set,
// else into the kept recordings unless DUSKLIN_NO_RECORD is set. A file named on purpose is recorded even
// when the kept recordings are turned off. What fails is told on standard error.
void beginRunRecording(const char* chosen, uint32_t seed);
// The recording of a continued run: on into the log it continues, after the replayed bytes.
// A failure is told on standard error and the run goes on unrecorded.
void resumeRunRecording(const std::string& log, long replayed);
// Tells on standard error, once, that a key could not be written to the run's recording.
void reportRecordingFailure();
