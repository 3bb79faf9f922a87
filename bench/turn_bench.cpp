// The world's turn over a long stretch of play: the player roams the city for his gold, and the
// Captain, the guards and the Phantom take every turn after him.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "bench/afresh.h"
#include "bench/play.h"
#include "bench/probes.h"
#include "characters/characters_local.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "world/population.h"

namespace {

constexpr int turnsPerRun = 1000;
// What a turn should cost at most, in microseconds, for the game to answer a held key at once.
constexpr double medianTargetUs = 300;
constexpr double slowestTargetUs = 1500;

struct TurnRun {
    std::vector<TurnRecord> turns;
    uint64_t trace = 14695981039346656037ull;  // where everyone went, turn by turn
    int restarts = 0;
    int alertTurns = 0;  // turns after which some guard was not patrolling
    int chaseTurns = 0;  // turns after which some guard was chasing
    int moves = 0;
    int piles = 0;  // piles of gold picked up
};

void mix(uint64_t& hash, int64_t value) {
    hash ^= uint64_t(value);
    hash *= 1099511628211ull;
}

void noteTurn(TurnRun& run) {
    mix(run.trace, game.player.x);
    mix(run.trace, game.player.y);
    mix(run.trace, game.life);
    bool alert = false, chase = false;
    for (const Guard& guard : guardList) {
        mix(run.trace, guard.position.x);
        mix(run.trace, guard.position.y);
        mix(run.trace, int64_t(guard.state));
        alert = alert || guard.state != GuardState::Patrolling;
        chase = chase || guard.state == GuardState::Chasing;
    }
    run.alertTurns += alert;
    run.chaseTurns += chase;
}

// The player's part, as the keys would do it.
void play(const PlayerMove& move) {
    switch (move.kind) {
        case PlayerMove::Step:
            movePlayer(move.step.x, move.step.y, false);
            break;
        case PlayerMove::Act:
            interact(move.step.x, move.step.y, true);
            break;
        case PlayerMove::Wait:
            beginPlayerAction();
            advanceTurn();
            break;
        case PlayerMove::Pin:
            pickLockDigit(move.pin);
            break;
        case PlayerMove::Cancel:
            game.lockBeingPicked = nullptr;
            break;
    }
}

// Plays from a new game until turnsPerRun world turns have passed, the same game again whenever
// the player is knocked out. False when the moves stopped passing turns.
bool playTurns(uint32_t seed, bool timeParts, TurnRun& run) {
    // Live play never meets the same turns twice.
    forgetRemembered();
    newGame(seed);
    Thief thief;
    resetThief(thief, seed);
    startProbes(timeParts);
    probes.turns.reserve(turnsPerRun + 1);
    while (probes.turns.size() < std::size_t(turnsPerRun)) {
        // Prompts, signs and pins already set pass no turn, but never this many in a row.
        if (++run.moves > 20 * turnsPerRun) break;
        const std::size_t before = probes.turns.size(), piles = lootList.size();
        play(nextMove(thief));
        if (probes.turns.size() > before) noteTurn(run);
        run.piles += int(piles - lootList.size());
        if (game.gameOver) {
            newGame(seed);
            forgetGoal(thief);
            ++run.restarts;
        }
    }
    stopProbes();
    run.turns = probes.turns;
    run.turns.resize(std::min(run.turns.size(), std::size_t(turnsPerRun)));
    return run.turns.size() == std::size_t(turnsPerRun);
}

double us(double ns) { return ns / 1000.0; }

double median(std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

std::string verdict(double medianUs, double slowestUs) {
    char text[160];
    std::snprintf(text, sizeof text, "median %.1f us (target %.0f), slowest %.1f us (target %.0f): %s",
                  medianUs, medianTargetUs, slowestUs, slowestTargetUs,
                  medianUs <= medianTargetUs && slowestUs <= slowestTargetUs ? "met" : "MISSED");
    return text;
}

// Every iteration plays the same 1000 turns; each turn counts with its fastest time over the
// iterations, so that a pause of the machine does not pass for a slow turn. The raw slowest is
// reported beside it.
void BM_WorldTurn(benchmark::State& state) {
    const uint32_t seed = uint32_t(state.range(0));
    std::vector<int64_t> fastest(turnsPerRun, std::numeric_limits<int64_t>::max());
    int64_t slowestRaw = 0;
    TurnRun first;
    bool haveFirst = false;
    for (auto _ : state) {
        TurnRun run;
        if (!playTurns(seed, false, run)) {
            state.SkipWithError("the player's moves stopped passing turns");
            return;
        }
        if (haveFirst && run.trace != first.trace) {
            state.SkipWithError("the same seed and moves played a different game");
            return;
        }
        int64_t total = 0;
        for (std::size_t i = 0; i < run.turns.size(); ++i) {
            fastest[i] = std::min(fastest[i], run.turns[i].ns);
            slowestRaw = std::max(slowestRaw, run.turns[i].ns);
            total += run.turns[i].ns;
        }
        // The time column is the mean world turn.
        state.SetIterationTime(double(total) / 1e9 / turnsPerRun);
        if (!haveFirst) first = std::move(run);
        haveFirst = true;
    }
    const auto slowest = std::max_element(fastest.begin(), fastest.end());
    int64_t steps = 0, relights = 0;
    for (const TurnRecord& turn : first.turns) {
        steps += turn.stepToward.calls;
        relights += turn.relight.calls;
    }
    const double medianUs = us(median(fastest)), slowestUs = us(double(*slowest));
    state.counters["median_us"] = medianUs;
    state.counters["slowest_us"] = slowestUs;
    state.counters["slowest_raw_us"] = us(double(slowestRaw));
    state.counters["slowest_turn"] = double(slowest - fastest.begin());
    state.counters["restarts"] = first.restarts;
    state.counters["alert_pct"] = 100.0 * first.alertTurns / turnsPerRun;
    state.counters["chase_pct"] = 100.0 * first.chaseTurns / turnsPerRun;
    state.counters["piles"] = first.piles;
    state.counters["paths_per_turn"] = double(steps) / turnsPerRun;
    state.counters["relights"] = double(relights);
    state.SetLabel(verdict(medianUs, slowestUs));
}
BENCHMARK(BM_WorldTurn)
    ->ArgName("seed")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

double meanUs(const std::vector<TurnRecord>& turns, CallTime TurnRecord::*slot) {
    int64_t ns = 0;
    for (const TurnRecord& turn : turns) ns += (turn.*slot).ns;
    return us(double(ns) / double(turns.size()));
}

double perCall(const std::vector<TurnRecord>& turns, CallTime TurnRecord::*slot) {
    int64_t ns = 0, calls = 0;
    for (const TurnRecord& turn : turns) {
        ns += (turn.*slot).ns;
        calls += (turn.*slot).calls;
    }
    return calls ? us(double(ns) / double(calls)) : 0;
}

// Where a turn's time goes: the three kinds of character, and the calls they make most. Each
// timed call costs two clock reads more than in BM_WorldTurn.
void BM_WorldTurnParts(benchmark::State& state) {
    const uint32_t seed = uint32_t(state.range(0));
    TurnRun run;
    for (auto _ : state) {
        run = TurnRun{};
        if (!playTurns(seed, true, run)) {
            state.SkipWithError("the player's moves stopped passing turns");
            return;
        }
        int64_t total = 0;
        for (const TurnRecord& turn : run.turns) total += turn.ns;
        state.SetIterationTime(double(total) / 1e9 / turnsPerRun);
    }
    const std::vector<TurnRecord>& t = run.turns;
    state.counters["captains_us"] = meanUs(t, &TurnRecord::captains);
    state.counters["guards_us"] = meanUs(t, &TurnRecord::guards);
    state.counters["phantoms_us"] = meanUs(t, &TurnRecord::phantoms);
    state.counters["paths_us"] = meanUs(t, &TurnRecord::stepToward);
    state.counters["path_call_us"] = perCall(t, &TurnRecord::stepToward);
    state.counters["relight_us"] = meanUs(t, &TurnRecord::relight);
    state.counters["relight_call_us"] = perCall(t, &TurnRecord::relight);
    state.counters["earshot_us"] = meanUs(t, &TurnRecord::guardsInEarshot);
    state.counters["earshot_call_us"] = perCall(t, &TurnRecord::guardsInEarshot);
    state.counters["flood_us"] = meanUs(t, &TurnRecord::floodingSearches);
    state.counters["flood_call_us"] = perCall(t, &TurnRecord::floodingSearches);
    int64_t slowestPath = 0;
    for (const TurnRecord& turn : t) slowestPath = std::max(slowestPath, turn.stepToward.slowestNs);
    state.counters["slowest_path_us"] = us(double(slowestPath));

    // The slowest turn of the run, taken apart the same way.
    const auto worst = std::max_element(t.begin(), t.end(),
                                        [](const TurnRecord& a, const TurnRecord& b) { return a.ns < b.ns; });
    char label[200];
    std::snprintf(
        label, sizeof label,
        "slowest turn %d: %.0f us = captains %.0f + guards %.0f + phantoms %.0f; %lld paths %.0f us "
        "(%lld flooding %.0f us), %lld relights %.0f us, %lld earshots %.0f us",
        int(worst - t.begin()), us(double(worst->ns)), us(double(worst->captains.ns)),
        us(double(worst->guards.ns)), us(double(worst->phantoms.ns)),
        static_cast<long long>(worst->stepToward.calls), us(double(worst->stepToward.ns)),
        static_cast<long long>(worst->floodingSearches.calls), us(double(worst->floodingSearches.ns)),
        static_cast<long long>(worst->relight.calls), us(double(worst->relight.ns)),
        static_cast<long long>(worst->guardsInEarshot.calls), us(double(worst->guardsInEarshot.ns)));
    state.SetLabel(label);
}
BENCHMARK(BM_WorldTurnParts)
    ->ArgName("seed")
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
