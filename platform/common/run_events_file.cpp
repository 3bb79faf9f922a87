/*
 * Reads a key log from disk and prints the events of its run as JSON on standard output.
 * printRunEvents checks the kind of file, loads the log whole up to a fixed limit, parses it, and
 * writes the gathered events. A step that fails goes through refuse, which gives the reason on
 * standard error and the exit status 2.
 */
#include "platform/common/run_events_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/keylog.h"
#include "game/run_events.h"

// As much as the headless program plays back: an endless source fails early.
static constexpr long maxLogBytes = maxPlaybackBytes;

static int refuse(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
    return 2;
}

int printRunEvents(const char* program, const char* logPath) {
    const std::string name = std::string("the key log '") + logPath + "'";
    if (const std::string kind = unplayableFileKind(logPath); !kind.empty())
        return refuse(program, "cannot read " + name + " (it is " + kind + ", not a file)");
    std::FILE* file = std::fopen(logPath, "rb");
    if (!file) return refuse(program, "cannot read " + name + " (" + std::strerror(errno) + ")");
    // The extra byte tells a log of exactly maxLogBytes, which is accepted, from a longer one,
    // without reading the rest.
    std::vector<uint8_t> bytes(std::size_t(maxLogBytes) + 1);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) return refuse(program, "cannot read " + name);
    if (got > std::size_t(maxLogBytes))
        return refuse(program, name + " is longer than the " + std::to_string(maxLogBytes) + " bytes read");
    KeyLogData log;
    if (!parseKeyLog(bytes.data(), got, log))
        return refuse(program,
                      name + " is shorter than its " + std::to_string(keyLogHeaderSize) + "-byte header");
    const std::string text = runEventsJson(gatherRunEvents(log));
    // Flushed here because a full disk may show only when the buffer is written out, and status 0
    // promises that the events were printed.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return refuse(program, "cannot write the events to standard output");
    return 0;
}
