/*
 * Finds locks, signs, notes and switches by scanning the level's lists; a result points into its
 * list, so it must not outlive the element there.
 */
#include "actions/actions.h"
#include "world/population.h"

// A lock bars every step onto its square that does not move toward its side.
const Lock* findLock(Point square, Point step) {
    // For side {1, 0}, step {1, 0} gives 1 and passes, while {0, 1} gives 0 and is barred.
    for (const Lock& lock : lockList)
        if (lock.position == square && dot(lock.side, step) <= 0) return &lock;
    return nullptr;
}

const Sign* findSign(Point square) {
    for (const Sign& sign : signList)
        if (sign.position == square) return &sign;
    return nullptr;
}

const Note* findNote(Point square) {
    for (const Note& note : noteList)
        if (note.position == square) return &note;
    return nullptr;
}

Switch* findSwitch(Point square) {
    for (Switch& s : switchList)
        if (s.position == square) return &s;
    return nullptr;
}

const Switch* findSwitchControlling(Point square) {
    for (const Switch& s : switchList)
        for (Point p : s.controlledSquares)
            if (p == square) return &s;
    return nullptr;
}
