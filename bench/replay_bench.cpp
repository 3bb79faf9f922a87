// A replay of 10 000 keys as the headless program plays the keys of its command line: its own
// console and frame loop press every key and paint the frame whenever the key asked for one.
// Then the same keys replayed without painting, as a viewer's seek replays them, with the
// events gathered, and the checkpoint a seek starts from.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/afresh.h"
#include "bench/play.h"
#include "bench/probes.h"
#include "bench/thief_keys.h"
#include "console/console.h"
#include "console/vk.h"
#include "game/checkpoint.h"
#include "game/replay.h"
#include "game/run_events.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/headless/state_json.h"
#include "view/view.h"
#include "world/map.h"
#include "world/random.h"

namespace {

constexpr int replayKeys = 10000;
constexpr double keysPerSecondTarget = 5000;
constexpr uint32_t replaySeed = 1;
// Every so many keys a new city, as a player who starts over.
constexpr int keysPerCity = 2500;

std::string stateAfterRun() { return formatState(describeState(lastFrame)); }

// The keys of the replay, chosen by the thief as he plays, and the state they end in.
struct Replay {
    std::vector<KeyPress> keys;
    std::string endState;
    int newGames = 0;
};

Replay recordReplay() {
    Replay r;
    startRun(replaySeed, {});
    gameMain("");
    Thief thief;
    resetThief(thief, replaySeed);
    while (r.keys.size() < std::size_t(replayKeys)) {
        KeyPress key;
        if (game.gameOver || r.keys.size() % keysPerCity == keysPerCity - 1) {
            // The same game again after a knock-out, every other time a new one.
            key = {++r.newGames % 2 ? 'R' : 'N', true};
            forgetGoal(thief);
        } else if (const uint32_t roll = thiefRandom(thief, 200); roll == 0) {
            key = {VK_F1, false};
        } else if (roll < 3) {
            key = {VK_SPACE, false};
        } else {
            key = keyFor(thief, nextMove(thief));
        }
        r.keys.push_back(key);
        pressAlone(key);
    }
    r.endState = stateAfterRun();
    return r;
}

const Replay& replay() {
    static const Replay r = recordReplay();
    return r;
}

int paintsSeen = 0;
bool countPaint() {
    ++paintsSeen;
    return true;
}

// The whole run as the program makes it: start-up, the first picture, then the keys, in a process
// that has replayed nothing before.
int64_t playReplay(const Replay& r) {
    forgetRemembered();
    startRun(replaySeed, r.keys);
    framePainted = countPaint;
    paintsSeen = 0;
    const int64_t start = nowNs();
    gameMain("");
    return nowNs() - start;
}

double us(double ns) { return ns / 1000.0; }

void BM_HeadlessReplay(benchmark::State& state) {
    const Replay& r = replay();
    int64_t total = 0, last = 0;
    for (auto _ : state) {
        startProbes(true);
        const int64_t ns = playReplay(r);
        stopProbes();
        if (!runError.empty() || stateAfterRun() != r.endState) {
            state.SkipWithError("the replayed keys played a different game");
            return;
        }
        total += ns;
        last = ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    int64_t paintNs = 0, sightNs = 0, turnNs = 0;
    for (const PaintRecord& p : probes.paints) {
        paintNs += p.ns;
        sightNs += p.updateSight.ns;
    }
    for (const TurnRecord& t : probes.turns) turnNs += t.ns;
    const double paints = double(probes.paints.size()), turns = double(probes.turns.size());
    const double keysPerSecond = double(replayKeys) * double(state.iterations()) / (double(total) / 1e9);
    state.counters["keys_per_s"] = keysPerSecond;
    state.counters["paints"] = paintsSeen;
    state.counters["turns"] = turns;
    state.counters["new_games"] = r.newGames;
    state.counters["paint_us"] = us(double(paintNs) / paints);
    state.counters["sight_us"] = us(double(sightNs) / paints);
    state.counters["turn_us"] = us(double(turnNs) / turns);
    // A key's time besides its paint and its world turn, in the last replay, whose parts these are.
    state.counters["rest_us"] = us(double(last - paintNs - turnNs) / replayKeys);
    char label[80];
    std::snprintf(label, sizeof label, "%.0f keys/s (target %.0f): %s", keysPerSecond, keysPerSecondTarget,
                  keysPerSecond >= keysPerSecondTarget ? "met" : "MISSED");
    state.SetLabel(label);
}
BENCHMARK(BM_HeadlessReplay)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

constexpr double unpaintedKeysPerSecondTarget = 100000;

KeyLogData replayLogData() {
    KeyLogData log;
    log.seed = replaySeed;
    for (const KeyPress& key : replay().keys) log.keys.push_back({key.vk, key.ctrl});
    return log;
}

// What the painted replay ends in, and what a replay must end in too: the player, the run, the
// generator and every square's terrain and memory.
struct EndState {
    Point player;
    int32_t life, loot, randomIndex;
    uint32_t seed;
    std::vector<int32_t> squares;
    bool operator==(const EndState&) const = default;
};

EndState endState() {
    EndState end{game.player, game.life, game.loot, randomGenerator.index, currentSeed, {}};
    for (const Cell& cell : map.cells) end.squares.push_back(cell.terrain * 2 + cell.seen);
    return end;
}

const EndState& paintedEnd() {
    static const EndState end = [] {
        playReplay(replay());
        return endState();
    }();
    return end;
}

void label(benchmark::State& state, double keysPerSecond, double target) {
    char text[80];
    std::snprintf(text, sizeof text, "%.0f keys/s (target %.0f): %s", keysPerSecond, target,
                  keysPerSecond >= target ? "met" : "MISSED");
    state.SetLabel(text);
}

// What a viewer's seek does: the keys dispatched as playback dispatches them, with the sight each
// paint would add, and no paint. A viewer has replayed the whole run once by the time it seeks,
// gathering its events and checkpoints, so searches and views are remembered from that replay;
// afresh, each replay starts with nothing remembered, as a program that replays a log once.
void BM_ReplayWithoutPaint(benchmark::State& state, bool remembered) {
    const KeyLogData log = replayLogData();
    const EndState& expected = paintedEnd();
    int64_t total = 0;
    if (remembered) replayLog(log);
    for (auto _ : state) {
        if (!remembered) forgetRemembered();
        const int64_t start = nowNs();
        const int32_t played = replayLog(log);
        const int64_t ns = nowNs() - start;
        if (played != replayKeys || !(endState() == expected)) {
            state.SkipWithError("the replay without painting played a different game");
            return;
        }
        total += ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    const double keysPerSecond = double(replayKeys) * double(state.iterations()) / (double(total) / 1e9);
    state.counters["keys_per_s"] = keysPerSecond;
    label(state, keysPerSecond, unpaintedKeysPerSecondTarget);
}
BENCHMARK_CAPTURE(BM_ReplayWithoutPaint, afresh, false)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayWithoutPaint, remembered, true)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same for whole games as players play them, the golden unaided wins: each of the city's
// 90 gold taken and the ship reached, with no restarts.
void BM_ReplayWholeGameWithoutPaint(benchmark::State& state, const char* name, bool remembered) {
    const std::string path = std::string(DUSKLIN_GOLDEN_DIR) + "/" + name + ".log";
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    KeyLogData log;
    if (!parseKeyLog(bytes.data(), bytes.size(), log)) {
        state.SkipWithError(("no key log at " + path).c_str());
        return;
    }
    int64_t total = 0;
    int32_t played = 0;
    if (remembered) replayLog(log);
    for (auto _ : state) {
        if (!remembered) forgetRemembered();
        const int64_t start = nowNs();
        played = replayLog(log);
        const int64_t ns = nowNs() - start;
        if (!game.gameOver || game.life <= 0) {
            state.SkipWithError("the golden win did not end with the ship");
            return;
        }
        total += ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    const double keysPerSecond = double(played) * double(state.iterations()) / (double(total) / 1e9);
    state.counters["keys_per_s"] = keysPerSecond;
    label(state, keysPerSecond, unpaintedKeysPerSecondTarget);
}
BENCHMARK_CAPTURE(BM_ReplayWholeGameWithoutPaint, unseen_afresh, "unaided-ghost-win", false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayWholeGameWithoutPaint, unseen_remembered, "unaided-ghost-win", true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayWholeGameWithoutPaint, spotted_afresh, "unaided-spotted-win", false)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayWholeGameWithoutPaint, spotted_remembered, "unaided-spotted-win", true)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same replay gathering the run's events, once per run opened.
void BM_GatherRunEvents(benchmark::State& state) {
    const KeyLogData log = replayLogData();
    int64_t total = 0;
    std::size_t events = 0;
    for (auto _ : state) {
        forgetRemembered();
        const int64_t start = nowNs();
        const RunEvents run = gatherRunEvents(log);
        const int64_t ns = nowNs() - start;
        events = run.events.size();
        total += ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    const double keysPerSecond = double(replayKeys) * double(state.iterations()) / (double(total) / 1e9);
    state.counters["keys_per_s"] = keysPerSecond;
    state.counters["events"] = double(events);
    label(state, keysPerSecond, unpaintedKeysPerSecondTarget);
}
BENCHMARK(BM_GatherRunEvents)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// A checkpoint as a viewer keeps one every few hundred keys, and a restore as a seek starts with.
void BM_Checkpoint(benchmark::State& state) {
    replayLog(replayLogData());
    Checkpoint checkpoint;
    for (auto _ : state) {
        checkpoint = takeCheckpoint();
        restoreCheckpoint(checkpoint);
        benchmark::DoNotOptimize(checkpoint.map.cells.data());
    }
}
BENCHMARK(BM_Checkpoint)->Unit(benchmark::kMicrosecond);

}  // namespace
