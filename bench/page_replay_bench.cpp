// The key log the page's figure replays in Chromium, replayed here the same way, so that the page
// and the native program are timed on the very same keys. make bench's page figure runs this
// with the log's path in DUSKLIN_PAGE_BENCH_LOG; without it there is nothing to register.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/probes.h"
#include "game/replay.h"

namespace {

void replayPageLog(benchmark::State& state, const KeyLogData& log) {
    int64_t total = 0;
    int32_t played = 0;
    for (auto _ : state) {
        const int64_t start = nowNs();
        played = replayLog(log);
        const int64_t ns = nowNs() - start;
        total += ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["keys"] = played;
    state.counters["keys_per_s"] = double(played) * double(state.iterations()) / (double(total) / 1e9);
}

[[maybe_unused]] const bool registered = [] {
    const char* path = std::getenv("DUSKLIN_PAGE_BENCH_LOG");
    if (!path || !*path) return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    KeyLogData log;
    if (!parseKeyLog(bytes.data(), bytes.size(), log)) return false;
    benchmark::RegisterBenchmark("BM_ReplayPageLog", replayPageLog, log)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
