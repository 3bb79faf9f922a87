#include <benchmark/benchmark.h>

#include <iterator>

#include "bench/afresh.h"
#include "bench/square_label.h"
#include "console/cells.h"
#include "console/raster.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "view/view.h"

// One paint of the start window over the city, as after every key press.
static void BM_DrawMapView(benchmark::State& state) {
    newGame(1);
    for (auto _ : state) {
        forgetRemembered();
        vertexBatch.clear();
        drawMapView(1024, 768);
        benchmark::DoNotOptimize(vertexBatch.data());
    }
    state.counters["cells"] = double(vertexBatch.size() / 8);
}
BENCHMARK(BM_DrawMapView);

// The squares of the city where a paint costs most: the long views down the middle streets and
// over the harbour, where sight walks the most squares and the camera shows a full screen.
static const Point busySquares[] = {{49, 21}, {58, 20}, {18, 20}};

// A paint with the player on a busy square: sight and the map view together.
static void BM_PaintAt(benchmark::State& state) {
    newGame(1);
    game.player = busySquares[state.range(0)];
    for (auto _ : state) {
        forgetRemembered();
        vertexBatch.clear();
        drawMapView(1024, 768);
        benchmark::DoNotOptimize(vertexBatch.data());
    }
    state.SetLabel(squareLabel(game.player));
}
BENCHMARK(BM_PaintAt)->DenseRange(0, int(std::size(busySquares)) - 1)->Unit(benchmark::kMicrosecond);

// The software picture of the start window, as every screenshot and every frame without OpenGL.
static void BM_SoftwarePicture(benchmark::State& state) {
    newGame(1);
    vertexBatch.clear();
    drawMapView(1024, 768);
    Picture picture;
    for (auto _ : state) {
        paintPicture(picture, 1024, 768, vertexBatch);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    state.counters["cells"] = double(vertexBatch.size() / 8);
}
BENCHMARK(BM_SoftwarePicture)->Unit(benchmark::kMillisecond);
