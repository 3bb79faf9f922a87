#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "game/lifecycle.h"
#include "game/state.h"
#include "sight/sight.h"
#include "world/map.h"
#include "world/terrain.h"

// Squares spread over the city: quay, streets, inside the wall and near the map's corners.
static const Point viewers[] = {{18, 20}, {30, 10}, {49, 21}, {70, 30}, {85, 8}, {2, 40}, {96, 1}};

static void BM_UpdateSight(benchmark::State& state) {
    newGame(1);
    const Point v = viewers[state.range(0)];
    for (auto _ : state) {
        updateSight(v.x, v.y);
        benchmark::ClobberMemory();
    }
    state.SetLabel("(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")");
}
BENCHMARK(BM_UpdateSight)->DenseRange(0, int(std::size(viewers)) - 1);

static void BM_Relight(benchmark::State& state) {
    newGame(1);
    for (auto _ : state) {
        relight();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Relight);

// While the city has few lights, the same size of map with a lamp every ten squares each way.
static void BM_RelightLampGrid(benchmark::State& state) {
    newGame(1);
    for (auto& cell : map.cells) cell.terrain = Terrain::Ground;
    for (int x = 5; x < map.width; x += 10)
        for (int y = 5; y < map.height; y += 10) cellAt(x, y).terrain = Terrain::LampLit;
    for (auto _ : state) {
        relight();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RelightLampGrid);
