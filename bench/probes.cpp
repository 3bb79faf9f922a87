/*
 * Stands between the game and its own turn, paint and inner calls: each wrapper forwards to the
 * game's definition and notes counts and times in `probes`. The wrapper of a whole turn or paint
 * appends a record and raises a flag; while that flag is up, the inner wrappers write into the
 * newest record, and otherwise they only forward. The flags and records are plain globals without
 * locks, so the wrapped calls belong on one thread.
 */
#include "bench/probes.h"

#include <algorithm>
#include <chrono>

#include "characters/characters.h"
#include "console/point.h"
#include "world/map.h"
#include "world/terrain.h"

Probes probes;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Call it between turns and paints: an open wrapper still writes to back() when the game's call
// returns, so its record must not have been cleared.
void startProbes(bool timeParts) {
    probes.turns.clear();
    probes.paints.clear();
    probes.timeParts = timeParts;
    probes.recording = true;
}

// A turn or paint already open still gets its whole time, but its inner calls are no longer
// counted.
void stopProbes() { probes.recording = false; }

namespace {

bool inTurn = false, inPaint = false;

// Counts a call into the open record's slot, and times it when parts are timed; no slot, no cost.
struct Timer {
    // Points into the vector's last element, which stays put because a nested turn or paint
    // appends nothing.
    CallTime* slot;
    int64_t start;
    explicit Timer(CallTime* s) : slot(s), start(s && probes.timeParts ? nowNs() : 0) {
        if (slot) ++slot->calls;
    }
    ~Timer() {
        if (!slot || !probes.timeParts) return;
        const int64_t ns = nowNs() - start;
        // Times are inclusive: 10 us spent in one wrapped call made inside another count in both
        // slots, so the parts can add up to more than the turn.
        slot->ns += ns;
        slot->slowestNs = std::max(slot->slowestNs, ns);
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
};

CallTime* turnSlot(CallTime TurnRecord::*slot) {
    return inTurn && probes.recording ? &(probes.turns.back().*slot) : nullptr;
}

CallTime* paintSlot(CallTime PaintRecord::*slot) {
    return inPaint && probes.recording ? &(probes.paints.back().*slot) : nullptr;
}

}  // namespace

// The linker sends every call of the game's symbol to __wrap_<symbol> and __real_<symbol> to the
// game's own definition; the names below are those of the C++ declarations, mangled.
void realAdvanceTurn() asm("__real__Z11advanceTurnv");
void realUpdateCaptains() asm("__real__Z14updateCaptainsv");
void realUpdateGuards() asm("__real__Z12updateGuardsv");
void realUpdatePhantoms() asm("__real__Z14updatePhantomsv");
Point realStepToward(Point from, Point to) asm("__real__Z10stepToward5PointS_");
void realRelight() asm("__real__Z7relightv");
std::vector<Guard*> realGuardsInEarshot(Point source, int range) asm("__real__Z15guardsInEarshot5Pointi");
void realDrawMapView(int width, int height) asm("__real__Z11drawMapViewii");
void realUpdateSight(int x, int y) asm("__real__Z11updateSightii");

// An asm name bypasses the compiler's signature check, so when a wrapped function's parameters
// change, these strings and the linker's list of symbols must follow.
void wrapAdvanceTurn() asm("__wrap__Z11advanceTurnv");
void wrapUpdateCaptains() asm("__wrap__Z14updateCaptainsv");
void wrapUpdateGuards() asm("__wrap__Z12updateGuardsv");
void wrapUpdatePhantoms() asm("__wrap__Z14updatePhantomsv");
Point wrapStepToward(Point from, Point to) asm("__wrap__Z10stepToward5PointS_");
void wrapRelight() asm("__wrap__Z7relightv");
std::vector<Guard*> wrapGuardsInEarshot(Point source, int range) asm("__wrap__Z15guardsInEarshot5Pointi");
void wrapDrawMapView(int width, int height) asm("__wrap__Z11drawMapViewii");
void wrapUpdateSight(int x, int y) asm("__wrap__Z11updateSightii");

void wrapAdvanceTurn() {
    // A nested call stays in the outer record, so its time is counted once and back() remains the
    // outer turn.
    if (!probes.recording || inTurn) {
        realAdvanceTurn();
        return;
    }
    probes.turns.emplace_back();
    inTurn = true;
    const int64_t start = nowNs();
    realAdvanceTurn();
    probes.turns.back().ns = nowNs() - start;
    inTurn = false;
}

void wrapUpdateCaptains() {
    Timer t(turnSlot(&TurnRecord::captains));
    realUpdateCaptains();
}

void wrapUpdateGuards() {
    Timer t(turnSlot(&TurnRecord::guards));
    realUpdateGuards();
}

void wrapUpdatePhantoms() {
    Timer t(turnSlot(&TurnRecord::phantoms));
    realUpdatePhantoms();
}

Point wrapStepToward(Point from, Point to) {
    Timer t(turnSlot(&TurnRecord::stepToward));
    // Testing the bounds first keeps cellAt to squares on the map. Three calls, one of them aimed
    // at a wall, give stepToward 3 calls and floodingSearches 1.
    if (inBounds(to) && terrainType(cellAt(to).terrain).pathCost != impassable)
        return realStepToward(from, to);
    Timer flood(turnSlot(&TurnRecord::floodingSearches));
    return realStepToward(from, to);
}

void wrapRelight() {
    Timer t(turnSlot(&TurnRecord::relight));
    realRelight();
}

std::vector<Guard*> wrapGuardsInEarshot(Point source, int range) {
    Timer t(turnSlot(&TurnRecord::guardsInEarshot));
    return realGuardsInEarshot(source, range);
}

void wrapDrawMapView(int width, int height) {
    if (!probes.recording || inPaint) {
        realDrawMapView(width, height);
        return;
    }
    probes.paints.emplace_back();
    inPaint = true;
    const int64_t start = nowNs();
    realDrawMapView(width, height);
    probes.paints.back().ns = nowNs() - start;
    inPaint = false;
}

void wrapUpdateSight(int x, int y) {
    // Sight computed outside a paint finds no slot and goes uncounted.
    Timer t(paintSlot(&PaintRecord::updateSight));
    realUpdateSight(x, y);
}
