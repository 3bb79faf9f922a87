/*
 * Runs the verifier program on one log and turns its output, or the way it died, into a Verdict.
 * The log reaches the child through an in-memory file on standard input, and the answer comes back
 * through a pipe from its standard output, read until end of file or a deadline. Failing to
 * prepare or start the child throws; once it runs, it is reaped and its exit status decides
 * whether the output is parsed.
 */
#include "server/replay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "server/verdict_json.h"

extern char** environ;

namespace {

Verdict refused(const std::string& why) {
    Verdict v;
    v.refused = true;
    v.refusal = why;
    return v;
}

bool writeAll(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    // The child's descriptor shares this one's offset, so without the rewind it would start
    // reading at the end of the log.
    return lseek(fd, 0, SEEK_SET) == 0;
}

}  // namespace

Verdict replayInChild(const std::string& log, const ReplayLimits& limits) {
    const Verdict failed = refused("the server could not replay the log");
    // The log goes in as a file in memory: the game plays logs back from regular files only.
    const int logFile = memfd_create("run-log", MFD_CLOEXEC);
    int out[2] = {-1, -1};
    if (logFile < 0 || !writeAll(logFile, log) || pipe2(out, O_CLOEXEC) != 0) {
        // Copied before close, which may change errno.
        const std::string why = std::strerror(errno);
        if (logFile >= 0) close(logFile);
        throw std::runtime_error("cannot prepare a replay: " + why);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies at 0 and 1 lose close-on-exec, so the verifier keeps them while the originals
    // close as it starts.
    posix_spawn_file_actions_adddup2(&actions, logFile, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string cpu = std::to_string(limits.cpuSeconds),
                      memory = std::to_string(limits.memoryMegabytes);
    const char* argv[] = {limits.verifier.c_str(), "--cpu-seconds", cpu.c_str(),
                          "--memory-mb",           memory.c_str(),  nullptr};
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, limits.verifier.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(logFile);
    // While the server held a write end, the loop below would never see end of file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error(std::string("cannot start the verifier: ") + std::strerror(spawned));
    }

    // The CPU limit ends a busy replay; this ends one that waits, and any that the limit missed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2 * limits.cpuSeconds + 10);
    std::string line;
    bool killed = false;
    for (;;) {
        // With the default 120 CPU seconds the deadline falls 250 seconds after the start. The
        // time left is worked out afresh each round, so interrupted waits don't extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) break;
        char chunk[4096];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        // Output past the cap is still read but dropped, so the child doesn't block on a full
        // pipe.
        if (line.size() < 65536) line.append(chunk, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // SIGXCPU comes from a CPU limit; SIGKILL counts as running out of time too, even when it
    // wasn't sent above.
    if (killed || (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
        return refused("the replay ran past its time limit of " + std::to_string(limits.cpuSeconds) +
                       " seconds");
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "dusklin-server: a replay ended by signal %d\n", WTERMSIG(status));
        return refused("the replay failed or ran past its memory limit");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "dusklin-server: a replay exited with status %d\n", WEXITSTATUS(status));
        return failed;
    }
    return parseVerdict(line, "the replay gave no verdict");
}
