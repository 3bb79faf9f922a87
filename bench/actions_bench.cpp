#include <benchmark/benchmark.h>

#include "actions/actions.h"
#include "bench/afresh.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "world/map.h"
#include "world/terrain.h"

// The first closed door in the city with a free square straight beside it from which no lock
// bars it; the player is put there facing it.
static bool standByADoor(Point& step) {
    const Point steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int32_t x = 0; x < map.width; ++x)
        for (int32_t y = 0; y < map.height; ++y) {
            const Point door{x, y};
            const int32_t id = cellAt(door).terrain;
            if ((id != Terrain::DoorClosed && id != Terrain::DoorClosed + 2) || cellAt(door).switchControlled)
                continue;
            for (Point s : steps) {
                const Point from = door - s;
                if (!inBounds(from) || findLock(door, s)) continue;
                const int32_t fromId = cellAt(from).terrain;
                if (fromId == Terrain::Water || terrainType(fromId).blocksMovement) continue;
                game.player = from;
                step = s;
                return true;
            }
        }
    return false;
}

// One interaction that opens or closes a door, the relight included.
static void BM_InteractToggleDoor(benchmark::State& state) {
    newGame(1);
    Point step;
    if (!standByADoor(step)) {
        state.SkipWithError("the city has no unlocked door to open");
        return;
    }
    for (auto _ : state) {
        forgetRemembered();
        interact(step.x, step.y, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InteractToggleDoor);
