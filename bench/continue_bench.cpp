// What --continue does before the window shows: a kept run of 10 000 keys replayed without
// painting, each key's frame built (that is where the thief's sight is worked out) and dropped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/afresh.h"
#include "bench/probes.h"
#include "bench/thief_keys.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/keys.h"
#include "game/lifecycle.h"
#include "platform/common/continue_run.h"
#include "view/view.h"

namespace {

constexpr int continuedKeys = 10000;
constexpr uint32_t continuedSeed = 3;

// A run of walks and waits about the start, recorded as the headless program records one.
std::string recordRun() {
    const std::string path = (std::filesystem::temp_directory_path() / "dusklin_continue_bench.log").string();
    const int pattern[] = {VK_LEFT, VK_LEFT, VK_UP, VK_CLEAR, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_NUMPAD5};
    std::vector<KeyPress> keys;
    for (int i = 0; i < continuedKeys; ++i) keys.push_back({pattern[i % 8], false});
    startRun(continuedSeed, keys);
    script.recordPath = script.recordName = path;
    gameMain("");
    closeKeyLogs();
    return path;
}

bool everyFrame() { return true; }

void BM_ContinueReplay(benchmark::State& state) {
    static const std::string log = recordRun();
    int64_t total = 0;
    for (auto _ : state) {
        forgetRemembered();
        startRun(continuedSeed, {});
        uint32_t seed = 0;
        if (!openPlayback(log.c_str(), seed)) {
            state.SkipWithError("cannot open the recorded run");
            return;
        }
        setKeyHandler(handleKey);
        setPaintHandler(drawMapView);
        newGame(seed);
        const int64_t start = nowNs();
        const long replayed = replayUnseen(1024, 768, everyFrame);
        const int64_t ns = nowNs() - start;
        if (replayed != keyLogHeaderSize + continuedKeys) {
            state.SkipWithError("the replay stopped short");
            return;
        }
        total += ns;
        state.SetIterationTime(double(ns) / 1e9);
    }
    const double seconds = double(total) / 1e9;
    state.counters["keys_per_s"] = double(continuedKeys) * double(state.iterations()) / seconds;
    char label[80];
    std::snprintf(label, sizeof label, "%d keys in %.1f ms", continuedKeys,
                  seconds * 1000 / double(state.iterations()));
    state.SetLabel(label);
}
BENCHMARK(BM_ContinueReplay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
