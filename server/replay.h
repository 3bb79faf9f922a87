// Replaying a run's log in a child process: the verifier program, with CPU-time and memory limits
// of its own and killed by the server when it outlives them.
#pragma once

#include <string>

#include "server/store.h"

struct ReplayLimits {
    std::string verifier;  // the dusklin-verify program
    int cpuSeconds = 120;
    int memoryMegabytes = 512;
};

// The verdict of the replay; a replay that dies, runs past its limits or prints no verdict is
// refused with a sentence that says so (and a line on standard error for the operator). When the
// server cannot start a replay at all (no memory for the log's file, no verifier to run) it
// throws instead: that says nothing of the log, which stays pending for the next try.
Verdict replayInChild(const std::string& log, const ReplayLimits& limits);
