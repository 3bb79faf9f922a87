#pragma once
// Continuing a run: its log replayed without being shown, then played on live and recorded on
// into the same file, so that quitting and coming back loses nothing.
#include <string>

struct RunOptions;

// The log --continue picks up: chosen when a file is named, else the newest kept recording.
// Empty, with problem saying why, when there is none.
std::string continuedLog(const char* chosen, std::string& problem);

// Plays the rest of the open playback at once: a press per record, and the frame each asks for
// built and dropped unseen, as building it is where the thief's sight is worked out; then one
// frame at width x height. takeRedraw says whether a paint was asked for since it was last
// asked, and forgets it.
// Returns the bytes of the log that were replayed: its header and every record dispatched, but
// not the record that ended the playback (the Esc that quit) nor anything after it.
long replayUnseen(int width, int height, bool (*takeRedraw)());

// For a window run with --continue: points options.keyLog at the log to continue, kept in log.
// Where there is none, that is told on standard error and a new game starts instead.
void findContinuedLog(RunOptions& options, std::string& log);
// The recording of a window run, once gameMain has started the first game, whose seed it needs:
// a continued run is played to its last key unseen and recorded on into its log; any other run
// as beginRunRecording has it, unless --no-record.
void beginWindowRun(const RunOptions& options, const std::string& continuedLog, bool (*takeRedraw)());
