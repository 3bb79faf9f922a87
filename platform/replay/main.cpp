// dusklin-replay FOLDER OUT: plays every FOLDER/*.log back to its end, as dusklin-headless KEYLOG
// does, and writes the state after it to OUT/NAME.json in the headless program's --state form.
// Built for Windows, it shows that the game there replays a log to the same state as on Linux.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/keylog.h"
#include "platform/headless/headless.h"
#include "platform/headless/log_files.h"
#include "platform/headless/state_json.h"
#include "tests/game_reset.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dusklin-replay FOLDER OUT\n");
        return 2;
    }
    std::error_code error;
    std::vector<fs::path> logs;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1], error))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    if (error) {
        std::fprintf(stderr, "dusklin-replay: cannot read the folder '%s'\n", argv[1]);
        return 2;
    }
    std::sort(logs.begin(), logs.end());
    fs::create_directories(argv[2], error);
    for (const fs::path& log : logs) {
        // As the headless program: the same refusals and warnings, in the same words.
        if (const std::string refusal = playbackRefusal(log.string()); !refusal.empty()) {
            std::fprintf(stderr, "dusklin-replay: %s\n", refusal.c_str());
            return 2;
        }
        if (const std::string warning = playbackProblem(log.string().c_str()); !warning.empty())
            std::fprintf(stderr, "dusklin-replay: %s\n", warning.c_str());
        // Each log as in a program of its own: every game global as at start.
        resetGameGlobalsOnly(0, 0);
        script = Script{};
        script.playBackLog = true;
        gameMain(log.string().c_str());
        if (!runError.empty()) {
            std::fprintf(stderr, "dusklin-replay: %s: %s\n", log.string().c_str(), runError.c_str());
            return 1;
        }
        const fs::path out = fs::path(argv[2]) / (log.stem().string() + ".json");
        if (!writeText(out.string(), formatState(describeState(lastFrame)))) {
            std::fprintf(stderr, "dusklin-replay: cannot write '%s'\n", out.string().c_str());
            return 1;
        }
    }
    std::printf("%d key logs replayed\n", int(logs.size()));
    return 0;
}
