#pragma once
// Timers around the game's own calls, spliced in at link time (bench/CMakeLists.txt wraps the
// symbols), so the benchmarks can time one world turn or one paint, and the calls inside them,
// while the player's action runs untimed and the game's code stays as it is.
#include <cstdint>
#include <vector>

struct CallTime {
    int64_t calls = 0;
    int64_t ns = 0;  // only while parts are timed
    int64_t slowestNs = 0;
};

// One advanceTurn: its whole time, and the calls made inside it.
struct TurnRecord {
    int64_t ns = 0;
    CallTime captains, guards, phantoms;
    CallTime stepToward, relight, guardsInEarshot;
    // The searches for a square nobody can stand on (a wall torch, water): each floods the whole
    // reachable city before it settles for the nearest square. Counted in stepToward too.
    CallTime floodingSearches;
};

// One drawMapView, and the player's sight computed inside it.
struct PaintRecord {
    int64_t ns = 0;
    CallTime updateSight;
};

struct Probes {
    bool recording = false;  // append a record for every world turn and every paint
    bool timeParts = false;  // also time the calls inside them: two clock reads a call
    std::vector<TurnRecord> turns;
    std::vector<PaintRecord> paints;
};
extern Probes probes;

// Starts recording afresh; the records are kept until the next call.
void startProbes(bool timeParts);
void stopProbes();

int64_t nowNs();
