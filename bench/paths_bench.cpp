// The path finder beside a general-purpose A* over the same walkable squares, each pair run by
// both in one binary so that the ratio between them holds whatever the machine.
#include <benchmark/benchmark.h>
#include <libtcod/fov.h>
#include <libtcod/path.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "bench/square_label.h"
#include "game/lifecycle.h"
#include "sight/paths.h"
#include "sight/paths_local.h"
#include "tests/reference_paths.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

// Across the city after newGame (1), with its guards standing where they start: the quay to the
// east street, corner to corner, the middle to the south, a short way north, and one target on the
// walkway along the north-east wall that no street leads to, which floods everything reachable.
struct PathPair {
    const char* what;
    Point from, to;
};
constexpr PathPair pairs[] = {
    {"quay to east street", {3, 12}, {95, 13}},  {"north-west to south-east", {12, 29}, {90, 2}},
    {"middle to south-west", {50, 20}, {20, 5}}, {"middle to north", {50, 20}, {60, 38}},
    {"east to quay", {75, 30}, {3, 12}},         {"unreachable wall walk", {48, 12}, {80, 40}},
};

// A map of the city's walkable squares for the other search: the finder's own rule of what is
// impassable, with a diagonal step costing 1.5 straight ones.
struct OtherSearch {
    TCOD_Map* walkable;
    TCOD_path_t path;
};
OtherSearch makeOtherSearch() {
    TCOD_Map* walkable = TCOD_map_new(map.width, map.height);
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y)
            TCOD_map_set_properties(walkable, x, y, true,
                                    terrainType(cellAt(x, y).terrain).pathCost != impassable);
    return {walkable, TCOD_path_new_using_map(walkable, 1.5f)};
}
void freeOtherSearch(OtherSearch& s) {
    TCOD_path_delete(s.path);
    TCOD_map_delete(s.walkable);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ratios are measured in alternating rounds of this many calls, so that a busy machine slows
// both sides alike.
constexpr int rounds = 20;

template <class Call>
double roundSeconds(Call call) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(call());
    return secondsSince(start);
}

double otherRoundSeconds(OtherSearch& other, const PathPair& p) {
    return roundSeconds([&] { return TCOD_path_compute(other.path, p.from.x, p.from.y, p.to.x, p.to.y); });
}

std::string label(const PathPair& p) {
    return std::string(p.what) + " " + squareLabel(p.from) + " to " + squareLabel(p.to);
}

}  // namespace

static void BM_PathStepToward(benchmark::State& state) {
    newGame(1);
    const PathPair& p = pairs[state.range(0)];
    // Each call a search: the same question asked again would be answered from memory.
    for (auto _ : state) {
        forgetSearches();
        benchmark::DoNotOptimize(stepToward(p.from, p.to));
    }
    state.SetLabel(label(p));
}
BENCHMARK(BM_PathStepToward)->DenseRange(0, int(std::size(pairs)) - 1);

static void BM_PathOtherAStar(benchmark::State& state) {
    newGame(1);
    OtherSearch other = makeOtherSearch();
    const PathPair& p = pairs[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(TCOD_path_compute(other.path, p.from.x, p.from.y, p.to.x, p.to.y));
    freeOtherSearch(other);
    state.SetLabel(label(p));
}
BENCHMARK(BM_PathOtherAStar)->DenseRange(0, int(std::size(pairs)) - 1);

// Both searches in alternating rounds; "ratio" is the finder's time over the other's.
static void BM_PathRatio(benchmark::State& state) {
    newGame(1);
    OtherSearch other = makeOtherSearch();
    const PathPair& p = pairs[state.range(0)];
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours += roundSeconds([&] {
            forgetSearches();
            return stepToward(p.from, p.to);
        });
        theirs += otherRoundSeconds(other, p);
    }
    freeOtherSearch(other);
    const double calls = double(state.iterations()) * rounds;
    state.counters["ours_us"] = 1e6 * ours / calls;
    state.counters["other_us"] = 1e6 * theirs / calls;
    state.counters["ratio"] = ours / theirs;
    state.SetLabel(label(p));
}
BENCHMARK(BM_PathRatio)->DenseRange(0, int(std::size(pairs)) - 1);

namespace {

// The open list's pushes and pops in one search of the pair. They depend on costs alone, not on
// the random draws, so every search of the pair makes the same ones.
std::vector<int32_t> openListWork(const PathPair& p) {
    std::vector<int32_t> work;
    reference::stepToward(p.from, p.to, &work);
    return work;
}

// Each push carries a number of its own, so that the order the entries come out in is paid for.
int64_t replayOnOpenList(const std::vector<int32_t>& work, std::vector<OpenEntry>& storage) {
    OpenList open = {storage.data(), 0};
    int32_t node = 0;
    int64_t popped = 0;
    for (int32_t key : work) {
        if (key == reference::popMark)
            popped = popped * 31 + popOpen(open).node;
        else
            pushOpen(open, {key, node++});
    }
    std::fill(open.entries, open.entries + open.size, OpenEntry{});
    return popped;
}

bool laterKey(const OpenEntry& a, const OpenEntry& b) { return a.key > b.key; }

int64_t replayOnStandardHeap(const std::vector<int32_t>& work, std::vector<OpenEntry>& heap) {
    heap.clear();
    int32_t node = 0;
    int64_t popped = 0;
    for (int32_t key : work) {
        if (key == reference::popMark) {
            std::pop_heap(heap.begin(), heap.end(), laterKey);
            popped = popped * 31 + heap.back().node;
            heap.pop_back();
        } else {
            heap.push_back({key, node++});
            std::push_heap(heap.begin(), heap.end(), laterKey);
        }
    }
    return popped;
}

}  // namespace

// What the order among equal keys costs by itself: the pair's pushes and pops replayed on the
// finder's open list and on std::push_heap/std::pop_heap, with no search around them, beside the
// other A*'s whole search. "ratio" is the finder's open list over the other search,
// "standard_ratio" the standard heap's.
static void BM_PathOpenListAlone(benchmark::State& state) {
    newGame(1);
    OtherSearch other = makeOtherSearch();
    const PathPair& p = pairs[state.range(0)];
    const std::vector<int32_t> work = openListWork(p);
    std::vector<OpenEntry> storage(2 * work.size() + 1), heap;
    heap.reserve(work.size());
    if (replayOnOpenList(work, storage) != replayOnStandardHeap(work, heap)) {
        state.SkipWithError("the open list and the standard heap gave the entries out in different orders");
        freeOtherSearch(other);
        return;
    }
    double ours = 0, standard = 0, theirs = 0;
    for (auto _ : state) {
        ours += roundSeconds([&] { return replayOnOpenList(work, storage); });
        standard += roundSeconds([&] { return replayOnStandardHeap(work, heap); });
        theirs += otherRoundSeconds(other, p);
    }
    freeOtherSearch(other);
    const double calls = double(state.iterations()) * rounds;
    state.counters["open_list_us"] = 1e6 * ours / calls;
    state.counters["standard_us"] = 1e6 * standard / calls;
    state.counters["other_us"] = 1e6 * theirs / calls;
    state.counters["ratio"] = ours / theirs;
    state.counters["standard_ratio"] = standard / theirs;
    state.SetLabel(label(p) + ", " + std::to_string(work.size()) + " pushes and pops");
}
BENCHMARK(BM_PathOpenListAlone)->DenseRange(0, int(std::size(pairs)) - 1);
