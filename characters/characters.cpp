/*
 * Empties the character lists for a new game and tells which squares guards and the Captain
 * occupy, with the last step each took.
 */
#include "characters/characters.h"

#include "characters/characters_local.h"
#include "sight/paths.h"

std::vector<SpokenLine> linesSaidThisTurn;

void clearCharacters() {
    guardList.clear();
    captainList.clear();
    phantomList.clear();
    linesSaidThisTurn.clear();
}

// A guard first, else the Captain; the Phantom stands in nobody's way.
Occupant occupantAt(Point square) {
    if (const Guard* guard = guardAt(square)) return {true, guard->lastStep};
    if (const Captain* captain = captainAt(square)) return {true, captain->lastStep};
    return {false, {0, 0}};
}

// Replaces what out held, listing guards before captains to keep the precedence of occupantAt.
void listOccupants(std::vector<StandingOccupant>& out) {
    out.clear();
    for (const Guard& guard : guardList) out.push_back({guard.position, guard.lastStep});
    for (const Captain& captain : captainList) out.push_back({captain.position, captain.lastStep});
}
