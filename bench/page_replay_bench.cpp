// The key logs the page's figures play in Chromium, played here the same way, so that the page
// and the native program are timed on the very same keys. make bench's page figures run this
// with the log's path in DUSKLIN_PAGE_BENCH_LOG, and for the frame after each key the log the
// page recorded and its canvas's size in DUSKLIN_PAGE_KEYS_LOG and DUSKLIN_PAGE_KEYS_SIZE
// (WIDTHxHEIGHT); without them there is nothing to register.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/afresh.h"
#include "bench/probes.h"
#include "console/frame.h"
#include "game/replay.h"

namespace {

// As the page times its replays: after opening the run in its viewer, which replays it, so that
// searches, views and light casts are remembered, and the fastest of them.
void replayPageLog(benchmark::State& state, const KeyLogData& log) {
    int64_t fastest = INT64_MAX;
    int32_t played = replayLog(log);
    for (auto _ : state) {
        const int64_t start = nowNs();
        played = replayLog(log);
        const int64_t ns = nowNs() - start;
        fastest = std::min(fastest, ns);
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["keys"] = played;
    state.counters["keys_per_s"] = double(played) / (double(fastest) / 1e9);
}

// Each key as the headless program plays it, then the frame it paints built: the median key.
void keyFramePageLog(benchmark::State& state, const KeyLogData& log, int width, int height) {
    std::vector<int64_t> keyNs;
    for (auto _ : state) {
        // The page's keys are played live, each the first time.
        forgetRemembered();
        startReplay(log.seed);
        keyNs.clear();
        for (const KeyRecord& key : log.keys) {
            const int64_t start = nowNs();
            if (!replayKey(key)) break;
            buildFrame(width, height);
            keyNs.push_back(nowNs() - start);
        }
    }
    if (keyNs.empty()) return;
    std::sort(keyNs.begin(), keyNs.end());
    state.counters["keys"] = double(keyNs.size());
    state.counters["median_us"] = double(keyNs[keyNs.size() / 2]) / 1e3;
}

bool readLog(const char* path, KeyLogData& log) {
    if (!path || !*path) return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseKeyLog(bytes.data(), bytes.size(), log);
}

[[maybe_unused]] const bool keysRegistered = [] {
    KeyLogData log;
    int width = 0, height = 0;
    const char* size = std::getenv("DUSKLIN_PAGE_KEYS_SIZE");
    if (!readLog(std::getenv("DUSKLIN_PAGE_KEYS_LOG"), log) || !size ||
        std::sscanf(size, "%dx%d", &width, &height) != 2)
        return false;
    benchmark::RegisterBenchmark("BM_KeyFramePageLog", keyFramePageLog, log, width, height)->Iterations(3);
    return true;
}();

[[maybe_unused]] const bool registered = [] {
    KeyLogData log;
    if (!readLog(std::getenv("DUSKLIN_PAGE_BENCH_LOG"), log)) return false;
    benchmark::RegisterBenchmark("BM_ReplayPageLog", replayPageLog, log)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
