/*
 * Pins down what the digest must do: repeat for the same seed from the same starting globals, and
 * differ after a small change to one part of the state.
 */
#include "game/state_digest.h"

#include <gtest/gtest.h>

#include <functional>

#include "characters/characters_local.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/random.h"

TEST(StateDigest, TheSameGameGivesTheSameDigest) {
    // From the program's start each time: only the first game opens with the help.
    resetGameGlobals();
    newGame(5);
    const uint64_t first = stateDigest();
    resetGameGlobals();
    newGame(6);
    EXPECT_NE(stateDigest(), first);
    resetGameGlobals();
    newGame(5);
    EXPECT_EQ(stateDigest(), first);
    newGame(5);  // a restart: the same game without the help
    EXPECT_NE(stateDigest(), first);
}

// The cases index guards, captains, phantoms and popups directly, so the game from seed 5 must
// hold at least one of each.
TEST(StateDigest, EveryPartOfTheStateCounts) {
    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"the player steps", [] { game.player.x += 1; }},
        {"a guard turns",
         [] {
             // Setting y to 1 matters for a last step of (0, 0), which becomes (0, 1); negating x
             // alone would leave it unchanged.
             guardList[0].lastStep = {-guardList[0].lastStep.x, 1};
         }},
        {"the Captain counts down", [] { captainList[0].greetCooldown += 1; }},
        {"the Phantom moves on", [] { phantomList[0].routeIndex += 1; }},
        {"a square is remembered", [] { cellAt(3, 3).seen = !cellAt(3, 3).seen; }},
        {"a door opens", [] { cellAt(3, 3).terrain += 1; }},
        {"a random number is drawn", [] { randomNext(); }},
        {"a line is said", [] { nextLine(chatterLines); }},
        {"a popup is placed elsewhere", [] { popupList.back().placedAt.y += 1; }},
        {"the message changes", [] { setStatusMessage("The door is now closed."); }},
        {"the key family changes", [] { useNumpadNames = !useNumpadNames; }},
    };
    for (const auto& c : cases) {
        // Each case starts afresh, so changes do not pile up and only apply lies between the two
        // digests.
        resetGameGlobals();
        newGame(5);
        const uint64_t before = stateDigest();
        c.apply();
        EXPECT_NE(stateDigest(), before) << c.change;
    }
}
