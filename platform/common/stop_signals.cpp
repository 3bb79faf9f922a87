#include "platform/common/stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

static volatile std::sig_atomic_t caught = 0;

static void onSignal(int signal) { caught = signal; }

#ifdef _WIN32
void catchStopSignals() {
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}
#else
void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a FIFO's open waiting for its reader gives up
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // One ignored from the start stays ignored, as nohup and a shell's background jobs ask.
        struct sigaction inherited = {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}
#endif

int stopSignal() { return caught; }

void raiseStopSignal() {
    const int signal = caught;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);  // a signal whose default is to be ignored
}
