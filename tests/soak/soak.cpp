// dusklin-soak KEYS [SEED]: plays KEYS random key presses of every family through the key
// handler, with the invariants after every key; dusklin-soak --logs FOLDER COUNT records COUNT
// shorter runs as key logs, each with a list of the records that painted. Most keys walk, many of them toward
// a lock, a pile of gold, a fixture or the Captain, so that lock picking, hailing and being caught come up as
// well as new games, restarts and the view toggles.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/characters_local.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/key_driver.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace fs = std::filesystem;

namespace {

// The soak's own dice, apart from the game's generator so that choosing keys changes no draw.
struct Dice {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

struct Key {
    int vk;
    bool ctrl;
};

const int numpadSteps[3][3] = {
    // dy = -1, 0, 1 by dx = -1, 0, 1
    {VK_NUMPAD1, VK_NUMPAD4, VK_NUMPAD7},
    {VK_NUMPAD2, VK_NUMPAD5, VK_NUMPAD8},
    {VK_NUMPAD3, VK_NUMPAD6, VK_NUMPAD9},
};
const int directionKeys[] = {VK_HOME,    VK_UP,      VK_PRIOR,   VK_LEFT,    VK_CLEAR,   VK_RIGHT,
                             VK_END,     VK_DOWN,    VK_NEXT,    VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3,
                             VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9,
                             '7',        '8',        '9',        'U',        'I',        'O',
                             'J',        'K',        'L'};
const Key toggleKeys[] = {{VK_SPACE, false}, {VK_F1, false}, {VK_F2, false}, {'A', true},   {'C', true},
                          {'D', true},       {'S', true},    {'V', true},    {VK_F3, false}};
const Key gaugeKeys[] = {{'W', true}, {VK_ADD, true}, {VK_SUBTRACT, true}};

// Where the player can go by walking: anything that does not block, and the openings, which a
// bump opens or starts picking.
bool walkable(Point p) {
    if (!inBounds(p)) return false;
    const int32_t terrain = cellAt(p).terrain;
    return !terrainType(terrain).blocksMovement || isOpening(terrain);
}

// The first step of a shortest walk to goal, which may itself be a square that only a bump
// reaches; (0, 0) when there is none.
Point firstStepToward(Point goal) {
    const Point start = game.player;
    if (!inBounds(goal) || goal == start) return {0, 0};
    static std::vector<int> from;
    static std::deque<Point> queue;
    from.assign(std::size_t(map.width) * std::size_t(map.height), -1);
    queue.assign(1, start);
    auto index = [](Point p) { return std::size_t(p.x) * std::size_t(map.height) + std::size_t(p.y); };
    from[index(start)] = int(index(start));
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Point q = p + Point{dx, dy};
                if (!inBounds(q) || from[index(q)] != -1) continue;
                if (q != goal && !walkable(q)) continue;
                from[index(q)] = int(index(p));
                if (q == goal) {
                    Point step = q;
                    while (from[index(step)] != int(index(start))) {
                        const int back = from[index(step)];
                        step = {back / map.height, back % map.height};
                    }
                    return step - start;
                }
                queue.push_back(q);
            }
    }
    return {0, 0};
}

// Something worth walking to: a lock, gold, a lever, a sign, a note or the Captain.
Point pickGoal(Dice& dice) {
    std::vector<Point> goals;
    for (const Lock& lock : lockList) goals.push_back(lock.position);
    for (const Loot& pile : lootList) goals.push_back(pile.position);
    for (const Switch& s : switchList) goals.push_back(s.position);
    for (const Sign& s : signList) goals.push_back(s.position);
    for (const Note& n : noteList) goals.push_back(n.position);
    for (const Captain& c : captainList) goals.push_back(c.position);
    if (goals.empty()) return game.player;
    return goals[std::size_t(dice.below(int(goals.size())))];
}

struct Soak {
    Dice dice;
    Point goal;
    int goalKeys = 0;
    // F3 makes a window write every frame to a file: right for the soak, where nothing is
    // written, but not for logs that programs replay.
    bool frameCapture = true;

    Key nextKey() {
        const Key key = anyKey();
        if (!frameCapture && key.vk == VK_F3) return {VK_F12, key.ctrl};
        return key;
    }

    Key anyKey() {
        if (game.lockBeingPicked) {
            const int roll = dice.below(100);
            if (roll < 80) return {'1' + dice.below(9), false};
            if (roll < 85) return {VK_ESCAPE, false};
        }
        if (game.gameOver && dice.below(20) == 0) return {dice.below(2) ? 'R' : 'N', true};
        const int roll = dice.below(1000);
        if (roll < 2) return {'N', true};
        if (roll < 4) return {'R', true};
        if (roll < 40) return toggleKeys[dice.below(int(std::size(toggleKeys)))];
        if (roll < 45) return gaugeKeys[dice.below(int(std::size(gaugeKeys)))];
        if (roll < 60) {
            // Anything at all but a live Esc, which would end the program.
            int vk = dice.below(256);
            if (vk == VK_ESCAPE) vk = VK_F12;
            return {vk, dice.below(4) == 0};
        }
        if (roll < 160) return {directionKeys[dice.below(int(std::size(directionKeys)))], true};
        if (roll < 450) return {directionKeys[dice.below(int(std::size(directionKeys)))], false};
        // Walk toward a goal for a while, then choose another.
        if (goalKeys <= 0) {
            goal = pickGoal(dice);
            goalKeys = 50 + dice.below(150);
        }
        --goalKeys;
        const Point step = firstStepToward(goal);
        if (step == Point{0, 0}) {
            goalKeys = 0;
            return {VK_NUMPAD5, false};
        }
        // Bump a goal that a bump acts on; Ctrl sometimes, as a player would to open or read.
        return {numpadSteps[step.x + 1][step.y + 1], game.player + step == goal && dice.below(3) == 0};
    }
};

// Plays keys random keys from a new game, counting what happened.
struct Tally {
    long long games = 0, picks = 0, knockouts = 0;
};

void play(Soak& soak, long long keys, Tally& tally, const char* logPath) {
    startRun();
    const uint32_t seed = uint32_t(soak.dice.next());
    newGame(seed);
    buildFrame(driverWidth, driverHeight);
    // As a front end records: the header holds the first game's seed.
    if (logPath && !startRecording(logPath, seed)) {
        std::fprintf(stderr, "dusklin-soak: cannot write '%s'\n", logPath);
        std::exit(1);
    }
    requireInvariants({}, "soak", 0);
    ++tally.games;
    // Beside a log, which of its records painted, one 0 or 1 a line: the window tests wait for
    // the frame of a record that paints before they press the next key.
    std::string paints;
    for (long long n = 1; n <= keys; ++n) {
        const Key key = soak.nextKey();
        const bool wasOver = game.gameOver;
        const bool wasPicking = game.lockBeingPicked != nullptr;
        const auto logged = logPath ? fs::file_size(logPath) : 0;
        const bool painted = pressKey(key.vk, key.ctrl);
        requireInvariants({}, "soak", n);
        // Each record is flushed at once, so a longer file means this key was recorded.
        if (logPath && fs::file_size(logPath) != logged) paints += painted ? "1\n" : "0\n";
        if (key.ctrl && (key.vk == 'N' || key.vk == 'R')) ++tally.games;
        if (!wasPicking && game.lockBeingPicked) ++tally.picks;
        if (!wasOver && game.gameOver && game.life == 0) ++tally.knockouts;
    }
    closeKeyLogs();
    if (logPath) {
        const fs::path paintsPath = fs::path(logPath).replace_extension(".paints");
        std::FILE* file = std::fopen(paintsPath.string().c_str(), "wb");
        if (!file || std::fwrite(paints.data(), 1, paints.size(), file) != paints.size() ||
            std::fclose(file) != 0) {
            std::fprintf(stderr, "dusklin-soak: cannot write '%s'\n", paintsPath.string().c_str());
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    Tally tally;
    if (mode == "--logs" && argc == 4) {
        // Key logs for replays elsewhere: 40 to 250 keys each.
        const std::string folder = argv[2];
        const int count = std::atoi(argv[3]);
        Soak soak{{2026}, {}, 0, false};
        long long keys = 0;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/run%03d.log", i);
            const long long length = 40 + soak.dice.below(211);
            play(soak, length, tally, (folder + name).c_str());
            keys += length;
        }
        std::printf("%d key logs of %lld keys in all, %lld games, %lld locks picked at, %lld knock-outs\n",
                    count, keys, tally.games, tally.picks, tally.knockouts);
        return 0;
    }
    if (argc < 2 || argc > 3 || mode[0] == '-') {
        std::fprintf(stderr, "usage: dusklin-soak KEYS [SEED]\n       dusklin-soak --logs FOLDER COUNT\n");
        return 2;
    }
    const long long keys = std::atoll(argv[1]);
    Soak soak{{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1}, {}, 0, true};
    play(soak, keys, tally, nullptr);
    std::printf("%lld keys, %lld games, %lld locks picked at, %lld knock-outs: every invariant held\n", keys,
                tally.games, tally.picks, tally.knockouts);
    return 0;
}
