#pragma once
// `PROGRAM --events LOG`: the events of a key log as JSON on standard output, with no window.

// Returns the exit status: 0 once printed, 2 when the log cannot be read (said on standard error,
// after the program's name).
int printRunEvents(const char* program, const char* logPath);
