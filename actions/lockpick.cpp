/*
 * Plays one try at the lock in game.lockBeingPicked, whose pins must be hit in the order of its
 * combination while game.pickProgress counts those set.
 */
#include <algorithm>
#include <cstdio>

#include "actions/actions.h"
#include "console/console.h"
#include "game/lifecycle.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "view/view.h"
#include "world/population.h"

void pickLockDigit(int pin) {
    const Lock* lock = game.lockBeingPicked;
    if (!lock || !lock->combination) return;
    const std::vector<int32_t>& pins = lock->combination->pins;
    const int n = int(pins.size());
    // Keys beyond the lock's pins and pins already set cost nothing.
    if (pin < 0 || pin >= n) return;
    const int set = std::min(game.pickProgress, n);
    // With pins 2, 0, 1 and progress 1, pin 2 returns here, pin 0 raises progress to 2 and pin 1
    // drops it to 0.
    for (int i = 0; i < set; ++i)
        if (pins[std::size_t(i)] == pin) return;

    beginPlayerAction();
    ++game.pickAttempts;
    // A wrong pin lets every set pin fall.
    if (pins[std::size_t(set)] == pin) {
        game.pickProgress = set + 1;
    } else {
        game.pickProgress = 0;
    }
    if (game.pickProgress == n) {
        toggleSquare(lock->position);
        noteLockPicked(lock->position, game.pickAttempts);
        // Once this is null, further digits return at the top.
        game.lockBeingPicked = nullptr;
        char message[32];
        std::snprintf(message, sizeof message, "Success in %d moves!", int(game.pickAttempts));
        setStatusMessage(message);
    }
    advanceTurn();
    requestRedraw();
}
