// dusklin-verify: replays one key log as dusklin-headless plays it back and prints what the replay
// showed as one JSON line. The server starts it once per run, with the log as standard input (a
// regular file), so that the game's global state and a hostile log stay in a process of their own.

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/vk.h"
#include "game/keylog.h"
#include "game/replay.h"
#include "game/state.h"
#include "game/state_digest.h"
#include "platform/headless/headless.h"
#include "server/verdict_json.h"

int gameMain(const char* commandLine);

namespace {

std::string logBytes;
KeyLogData firstGame;  // the log's records up to the one that starts another game
int32_t keys = 0;
bool assisted = false, ended = false, sailed = false;

// The trying-out aids: every pile taken, a life more or less, the map revealed, everything shown
// or lit.
bool isAid(int vk) {
    return vk == 'W' || vk == VK_ADD || vk == VK_SUBTRACT || vk == 'S' || vk == 'A' || vk == 'D';
}

// Called after each press of the playback, which plays firstGame's records in order.
bool onPress(const KeyPress&) {
    if (playbackOffset() < 0) return true;  // the press ended the playback
    const KeyRecord& record = firstGame.keys[std::size_t(keys++)];
    if (record.ctrl && isAid(record.vk)) assisted = true;
    if (!ended && game.gameOver) {
        ended = true;
        sailed = game.life > 0;
    }
    return true;
}

int refuse(const std::string& why) {
    Verdict v;
    v.refused = true;
    v.refusal = why;
    std::printf("%s\n", verdictJson(v).dump().c_str());
    return 0;
}

bool limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit r{soft, hard};
    return setrlimit(resource, &r) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    long cpuSeconds = 120;
    [[maybe_unused]] long memoryMegabytes = 512;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cpu-seconds") == 0) cpuSeconds = std::strtol(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--memory-mb") == 0) memoryMegabytes = std::strtol(argv[i + 1], nullptr, 10);
    }
    // Past the soft limit SIGXCPU ends the replay; the hard one a second later kills it.
    bool limited = limit(RLIMIT_CORE, 0, 0) && cpuSeconds > 0 &&
                   limit(RLIMIT_CPU, rlim_t(cpuSeconds), rlim_t(cpuSeconds + 1));
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves terabytes of address space, so its builds go without this one.
    limited = limited && memoryMegabytes > 0 &&
              limit(RLIMIT_AS, rlim_t(memoryMegabytes) << 20, rlim_t(memoryMegabytes) << 20);
#endif
    if (!limited) {
        std::fprintf(stderr, "dusklin-verify: cannot limit the replay\n");
        return 2;
    }

    char chunk[1 << 16];
    for (ssize_t got; (got = read(0, chunk, sizeof chunk)) > 0;) {
        logBytes.append(chunk, std::size_t(got));
        if (logBytes.size() > std::size_t(maxPlaybackBytes))
            return refuse("the log is more than " + std::to_string(maxPlaybackBytes) + " bytes");
    }
    if (logBytes.size() < std::size_t(keyLogHeaderSize))
        return refuse("not a key log: shorter than its " + std::to_string(keyLogHeaderSize) + "-byte header");
    parseKeyLog(reinterpret_cast<const uint8_t*>(logBytes.data()), logBytes.size(), firstGame);
    // A version far from any this game wrote means the bytes are something else altogether.
    if (const uint32_t version = uint32_t(firstGame.version); version > 255)
        return refuse("not a key log: its first four bytes are no version of one");
    else if (version != uint32_t(keyLogVersion))
        return refuse("a key log of version " + std::to_string(version) + "; this server replays version " +
                      std::to_string(keyLogVersion));

    // Only the first game counts: the log is played up to the key that starts the next one.
    const auto next = std::find_if(firstGame.keys.begin(), firstGame.keys.end(),
                                   [](const KeyRecord& r) { return r.ctrl && (r.vk == 'N' || r.vk == 'R'); });
    firstGame.keys.erase(next, firstGame.keys.end());
    const std::vector<uint8_t> bytes = keyLogBytes(firstGame);
    const int file = memfd_create("run-log", 0);
    if (file < 0 || write(file, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        std::fprintf(stderr, "dusklin-verify: cannot hold the log: %s\n", std::strerror(errno));
        return 2;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file);

    script.playBackLog = true;
    pressDone = onPress;
    gameMain(path.c_str());
    if (!runError.empty()) {
        std::fprintf(stderr, "dusklin-verify: %s\n", runError.c_str());
        return 2;
    }

    Verdict v;
    v.seed = firstGame.seed;
    v.outcome = !ended ? "unfinished" : sailed ? "sailed" : "knocked-out";
    v.loot = game.loot;
    v.turns = gameTurns;
    v.livesLeft = game.life;
    v.spotted = game.spotted ? 1 : 0;
    v.keys = keys;
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(stateDigest()));
    v.digest = digest;
    v.assisted = assisted;
    std::printf("%s\n", verdictJson(v).dump().c_str());
    return 0;
}
