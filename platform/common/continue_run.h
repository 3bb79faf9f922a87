#pragma once
// Continuing a run: its log replayed without being shown, then played on live and recorded on
// into the same file, so that quitting and coming back loses nothing.
#include <string>

// The log --continue picks up: chosen when a file is named, else the newest kept recording.
// Empty, with problem saying why, when there is none.
std::string continuedLog(const char* chosen, std::string& problem);

// Plays the rest of the open playback at once: a press per record, and the frame each asks for
// built and dropped unseen, as building it is where the thief's sight is worked out.
// takeRedraw says whether a paint was asked for since it was last asked, and forgets it.
// Returns the bytes of the log that were replayed: its header and every record dispatched, but
// not the record that ended the playback (the Esc that quit) nor anything after it.
long replayUnseen(int width, int height, bool (*takeRedraw)());
