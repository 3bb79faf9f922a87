// The HTTP side of dusklin-server: the API of runs, boards and the daily seed, and the page's files.
#pragma once

#include <filesystem>
#include <string>

#include "server/live.h"
#include "server/replay.h"
#include "server/store.h"

struct ServerConfig {
    std::string host = "127.0.0.1";
    unsigned short port = 8080;  // 0: any free port, told on the first line of standard output
    std::filesystem::path page = "build-web/page";
    int workers = 1;            // replays at once
    int submitsPerMinute = 60;  // POST /api/runs per client address
    int clientTimeoutSeconds = 30;
    ReplayLimits replay;
    LiveLimits live;
    std::string databaseName;  // for the first line only
};

// Serves until SIGINT or SIGTERM; the exit status.
int runServer(const ServerConfig& config, Store& store);
