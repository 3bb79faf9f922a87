// dusklin-server: the browser game, the daily seed and scoreboards whose every entry was proven by
// replaying its key log.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "server/http.h"

namespace fs = std::filesystem;

// Only --help prints this text, and nothing derives it from the parser. A new option or a changed
// default has to be edited here as well as in main, countedOption or defaultDatabase.
static const char* const usage =
    "usage: dusklin-server [--listen HOST:PORT] [--database sqlite:PATH | postgresql://...] [--page DIR]\n"
    "                      [--workers N] [--submits-per-minute N] [--client-timeout SECONDS]\n"
    "                      [--replay-cpu-seconds N] [--replay-memory-mb N]\n"
    "                      [--live-watchers N] [--live-runs-per-address N] [--live-spectator-buffer-kb N]\n"
    "  --listen HOST:PORT       where to serve (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --database sqlite:PATH   an SQLite file (default $XDG_DATA_HOME/dusklin/server.db)\n"
    "  --database postgresql://...  a PostgreSQL database that several instances may share\n"
    "  --page DIR               the browser page's folder (default build-web/page)\n"
    "  --workers N              replays at once (default one per core)\n"
    "  --submits-per-minute N   runs one client address may submit in a minute (default 60; 0: any)\n"
    "  --client-timeout S       seconds a client has for each request and response (default 30)\n"
    "  --replay-cpu-seconds N   CPU time of one replay before it is refused (default 120)\n"
    "  --replay-memory-mb N     memory of one replay (default 512)\n"
    "  --live-watchers N        spectators of one live run at most (default 1000)\n"
    "  --live-runs-per-address N  live runs one client address may play at once (default 4)\n"
    "  --live-spectator-buffer-kb N  what a spectator may leave unread before he is dropped (default 256)\n"
    "  --help, --version\n";

// Returns 2 so that main can write "return fail(...)" and pass it on as the exit status.
static int fail(const std::string& problem) {
    std::fprintf(stderr, "dusklin-server: %s\n", problem.c_str());
    return 2;
}

// Accepts plain digits only, so a sign, a space or an empty text is refused. The value is written
// before the minimum is checked: "8" with a low of 16 stores 8 and still returns false, so callers
// must not use it after a failure.
static bool parseCount(const std::string& text, int low, int& value) {
    // Six digits cap the number at 999999, which fits an int, so std::stoi below cannot throw.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low;
}

// An XDG_DATA_HOME that is set but empty counts as unset. With HOME=/srv/game the result is
// /srv/game/.local/share/dusklin/server.db; without HOME the path starts at the working directory.
static fs::path defaultDatabase() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const fs::path base = data && *data ? fs::path(data) : fs::path(home ? home : ".") / ".local" / "share";
    return base / "dusklin" / "server.db";
}

// The verifier is installed beside the server.
static std::string verifierPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the bare name is left, which main's access check resolves
    // against the working directory.
    return (error ? fs::path("dusklin-verify") : self.parent_path() / "dusklin-verify").string();
}

// The options that take a whole number, with the least each allows; null for any other.
static int* countedOption(ServerConfig& config, const std::string& name, int& least) {
    // Built on each call because the rows point into the caller's config. The returned pointer is
    // therefore good only as long as that config lives.
    const struct {
        const char* name;
        int least;
        int* field;
    } options[] = {
        {"--workers", 1, &config.workers},
        {"--submits-per-minute", 0, &config.submitsPerMinute},
        {"--client-timeout", 1, &config.clientTimeoutSeconds},
        {"--replay-cpu-seconds", 1, &config.replay.cpuSeconds},
        {"--replay-memory-mb", 16, &config.replay.memoryMegabytes},
        {"--live-watchers", 1, &config.live.watchersPerRun},
        {"--live-runs-per-address", 1, &config.live.runsPerAddress},
        {"--live-spectator-buffer-kb", 1, &config.live.spectatorBufferKb},
    };
    for (const auto& option : options)
        if (name == option.name) {
            least = option.least;
            return option.field;
        }
    return nullptr;
}

int main(int argc, char** argv) {
    ServerConfig config;
    // hardware_concurrency may return 0 when the core count is unknown, hence the floor of one.
    // Set before the arguments are read, so --workers overrides it.
    config.workers = int(std::max(1u, std::thread::hardware_concurrency()));
    std::string database;
    int least = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("dusklin-server %s\n", DUSKLIN_VERSION);
            return 0;
        }
        // Every option still possible here takes a value, so a last argument standing alone is
        // either an option missing its value or a stray word.
        if (i + 1 >= argc)
            return fail(arg.starts_with("--") ? "option " + arg + " needs a value (try --help)"
                                              : "unknown argument '" + arg + "' (try --help)");
        // The next argument is taken whatever it looks like: "--page --help" names a folder and
        // prints no help.
        const std::string value = argv[++i];
        if (arg == "--listen") {
            // The last colon separates the port, since an IPv6 host has colons of its own:
            // "[::1]:8080" splits into "[::1]" and 8080.
            const std::size_t colon = value.rfind(':');
            int port = 0;
            if (colon == std::string::npos || !parseCount(value.substr(colon + 1), 0, port) || port > 65535)
                return fail("malformed --listen '" + value + "' (expected HOST:PORT)");
            config.host = value.substr(0, colon);
            // The brackets only shield the colons of an IPv6 address, so "[::1]" is stored as
            // "::1".
            if (config.host.size() > 2 && config.host.front() == '[' && config.host.back() == ']')
                config.host = config.host.substr(1, config.host.size() - 2);
            config.port = static_cast<unsigned short>(port);
        } else if (arg == "--database") {
            database = value;
        } else if (arg == "--page") {
            config.page = value;
        } else if (int* count = countedOption(config, arg, least)) {
            // least was filled in by countedOption for this very option.
            if (!parseCount(value, least, *count)) return fail("malformed " + arg + " '" + value + "'");
        } else {
            return fail("unknown option '" + arg + "' (try --help)");
        }
    }
    config.replay.verifier = verifierPath();
    // Checked before a store is opened, so a missing verifier ends the start without creating a
    // database.
    if (access(config.replay.verifier.c_str(), X_OK) != 0)
        return fail("cannot find the verifier beside the server (dusklin-verify)");

    std::string problem;
    std::unique_ptr<Store> store;
    if (database.empty() || database.starts_with("sqlite:")) {
        // 7 is the length of "sqlite:".
        const fs::path path = database.empty() ? defaultDatabase() : fs::path(database.substr(7));
        if (path.empty()) return fail("--database sqlite: needs a file name");
        std::error_code error;
        // A bare file name has no parent to create. The error_code overload does not throw on
        // failure; the start goes on to opening the store.
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
        store = openSqliteStore(path.string(), problem);
        config.databaseName = "SQLite " + path.string();
    } else if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        store = openPostgresStore(database, problem);
        // The URL can contain a password, so only the product's name is kept for the config.
        config.databaseName = "PostgreSQL";
    } else {
        return fail("unknown --database '" + database + "' (expected sqlite:PATH or postgresql://...)");
    }
    if (!store) return fail(problem);
    // Writing to a connection the peer has closed raises SIGPIPE, which by default kills the
    // process; ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);
    // main keeps ownership of the store, which is destroyed only after runServer returns.
    return runServer(config, *store);
}
