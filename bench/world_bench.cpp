/*
 * Times the building of a new game, with a fresh seed and remembered results forgotten each
 * iteration.
 */
#include <benchmark/benchmark.h>

#include "bench/afresh.h"
#include "game/lifecycle.h"
#include "game/state.h"

static void BM_NewGame(benchmark::State& state) {
    uint32_t seed = 1;
    for (auto _ : state) {
        forgetRemembered();
        newGame(seed++);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NewGame);
