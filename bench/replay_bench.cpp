// A replay of 10 000 keys as the headless program plays the keys of its command line: its own
// console and frame loop press every key and paint the frame whenever the key asked for one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/play.h"
#include "bench/probes.h"
#include "bench/thief_keys.h"
#include "console/console.h"
#include "console/vk.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/headless/state_json.h"
#include "view/view.h"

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

// The whole run as the program makes it: start-up, the first picture, then the keys.
int64_t playReplay(const Replay& r) {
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
