/*
 * Times paintPicture alone on a vertex batch that is filled once, before the timed loop starts.
 */
#include <benchmark/benchmark.h>

#include "console/cells.h"
#include "console/raster.h"

// A full 1024 x 768 frame: 64 x 48 cells of mixed glyphs and colours.
static void BM_PaintFullFrame(benchmark::State& state) {
    vertexBatch.clear();
    CellView view;
    setupCellView(view, 0, 0, 1024, 768);
    // The casts wrap: at x 63, y 47 the first value is 488, stored as 232.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) drawCell(view, x, y, uint8_t(x * 7 + y), uint8_t(x * 5 + y * 3));
    Picture picture;
    for (auto _ : state) {
        paintPicture(picture, 1024, 768, vertexBatch);
        benchmark::DoNotOptimize(picture.rgb.data());
    }
    state.counters["cells"] = double(vertexBatch.size() / 8);
}
BENCHMARK(BM_PaintFullFrame)->Unit(benchmark::kMillisecond);
