#pragma once
// Stopping a run from outside. SIGINT, SIGTERM, SIGHUP and SIGPIPE end it between key presses,
// so that the program puts things right on the way out (its temporary files, the terminal); the
// signal is raised again after.

// Catches the signals from now on, but for those ignored from the start. A blocking call they
// interrupt fails rather than restarts.
void catchStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
// Ends the process by the caught signal, as if it had not been caught.
[[noreturn]] void raiseStopSignal();
