// Stop signals: a hang-up, an interrupt or a termination ends the run as Esc would, so that the
// terminal is put back and the recording closed.
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform/tty/shell.h"

static volatile std::sig_atomic_t caught = 0;

static void onSignal(int signal) { caught = signal; }

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait for a key returns at once
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // One ignored from the start stays ignored, as nohup asks.
        struct sigaction inherited = {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int stopSignal() { return caught; }

void raiseStopSignal() {
    const int signal = caught;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}
