#pragma once
// The trace: one JSON line per key press, written as the run goes, with what the press left of
// the player and the characters and every line said in its turn.
#include <string>

// Starts the trace in the file fileName (already created, or a device or FIFO) and hooks it to the
// key presses; messages call it name. keyLog is the log played back, or empty; the trace names
// the key each playback press replayed.
bool startTrace(const std::string& fileName, const std::string& name, const std::string& keyLog);
// Closes the trace; false when it could not be written in full.
bool finishTrace();
