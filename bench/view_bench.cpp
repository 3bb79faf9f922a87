#include <benchmark/benchmark.h>

#include "console/cells.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "view/view.h"

// One paint of the start window over the city, as after every key press.
static void BM_DrawMapView(benchmark::State& state) {
    newGame(1);
    for (auto _ : state) {
        vertexBatch.clear();
        drawMapView(1024, 768);
        benchmark::DoNotOptimize(vertexBatch.data());
    }
    state.counters["cells"] = double(vertexBatch.size() / 8);
}
BENCHMARK(BM_DrawMapView);
