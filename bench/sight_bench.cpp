#include <benchmark/benchmark.h>
#if DUSKLIN_BENCH_LIBTCOD
#include <libtcod/fov.h>
#endif

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "bench/square_label.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "sight/sight.h"
#include "world/map.h"
#include "world/terrain.h"

// Squares spread over the city: quay, streets, inside the wall and near the map's corners.
static const Point viewers[] = {{18, 20}, {30, 10}, {49, 21}, {70, 30}, {85, 8}, {2, 40}, {96, 1}};

namespace {

double median(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

#if DUSKLIN_BENCH_LIBTCOD
// The city as a field-of-view library sees it: whatever has a solid part blocks the view.
TCOD_Map* libtcodCity() {
    TCOD_Map* fov = TCOD_map_new(map.width, map.height);
    for (int x = 0; x < map.width; ++x)
        for (int y = 0; y < map.height; ++y)
            TCOD_map_set_properties(fov, x, y, terrainType(cellAt(x, y).terrain).portalSet == 0, true);
    return fov;
}
#endif

}  // namespace

// updateSight beside libtcod's symmetric shadowcast (unlimited radius, walls lit) from the same
// square, timed call by call in turn so that both see the same machine. Time is updateSight's;
// the counters are both medians in microseconds and their ratio.
static void BM_UpdateSight(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    newGame(1);
    const Point v = viewers[state.range(0)];
#if DUSKLIN_BENCH_LIBTCOD
    TCOD_Map* fov = libtcodCity();
#endif
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // Each call a walk: a view from the same square again would be marked from memory.
        forgetViews();
        const auto t0 = Clock::now();
        updateSight(v.x, v.y);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
#if DUSKLIN_BENCH_LIBTCOD
        TCOD_map_compute_fov(fov, v.x, v.y, 0, true, FOV_SYMMETRIC_SHADOWCAST);
        benchmark::ClobberMemory();
        theirs.push_back(std::chrono::duration<double>(Clock::now() - t1).count() * 1e6);
#endif
        const double a = std::chrono::duration<double>(t1 - t0).count();
        ours.push_back(a * 1e6);
        state.SetIterationTime(a);
    }
    const double a = median(ours);
    state.counters["sight_us"] = a;
#if DUSKLIN_BENCH_LIBTCOD
    TCOD_map_delete(fov);
    const double b = median(theirs);
    state.counters["libtcod_us"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
#endif
    state.SetLabel(squareLabel(v));
}
BENCHMARK(BM_UpdateSight)->DenseRange(0, int(std::size(viewers)) - 1)->UseManualTime()->MinTime(0.2);

// A relight after one lamp of the city is put out or lit again: only the lights that reach it
// are cast again.
static void BM_Relight(benchmark::State& state) {
    newGame(1);
    Cell* lamp = nullptr;
    for (Cell& cell : map.cells)
        if (!lamp && cell.terrain == Terrain::LampLit) lamp = &cell;
    if (!lamp) {
        state.SkipWithError("the city has no lit lamp");
        return;
    }
    // Each relight casts: the lamp lit again would light from memory what it lit before.
    for (auto _ : state) {
        forgetCasts();
        lamp->terrain = partner(lamp->terrain);
        relight();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Relight);

// Every light cast: the map and the same map with every light toggled, in turns, each relit. The
// time includes copying the map's squares in.
static void relightWhole(benchmark::State& state) {
    const std::vector<Cell> asLit = map.cells;
    std::vector<Cell> toggled = map.cells;
    for (Cell& cell : toggled)
        if (isLight(cell.terrain)) cell.terrain = partner(cell.terrain);
    bool flip = false;
    for (auto _ : state) {
        forgetCasts();
        map.cells = (flip = !flip) ? toggled : asLit;
        relight();
        benchmark::ClobberMemory();
    }
}

static void BM_RelightWholeCity(benchmark::State& state) {
    newGame(1);
    relightWhole(state);
}
BENCHMARK(BM_RelightWholeCity);

// While the city has few lights, the same size of map with a lamp every ten squares each way.
static void BM_RelightLampGrid(benchmark::State& state) {
    newGame(1);
    for (auto& cell : map.cells) cell.terrain = Terrain::Ground;
    for (int x = 5; x < map.width; x += 10)
        for (int y = 5; y < map.height; y += 10) cellAt(x, y).terrain = Terrain::LampLit;
    relightWhole(state);
}
BENCHMARK(BM_RelightLampGrid);
