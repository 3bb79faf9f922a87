/*
 * Checks brokenInvariants() from both sides: worlds it must pass and worlds it must report. Most
 * tests build one small world in the globals, change one thing in it, then search the returned
 * lines for a phrase or expect none. Because the world lives in globals, it is built afresh for
 * each case, so one case's damage cannot reach the next. The fresh city test instead uses a
 * generated game and a real paint.
 */
#include "tests/invariants.h"

#include <gtest/gtest.h>

#include <functional>

#include "characters/characters_local.h"
#include "console/console.h"
#include "console/frame.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

// A small world where everything holds: the player, a guard, the Captain and the Phantom on
// plain ground, two piles of gold, one of them taken, and a sign's text placed on screen. The
// map is smaller than the window, which shows it centred with blank cells around.
void wellFormedWorld() {
    // The reset comes first because it sets the map to 30 by 20, and the squares used below must
    // lie inside that.
    resetGameGlobals(30, 20);
    game.player = {5, 5};
    addLoot({8, 8}, 10);
    addLoot({9, 8}, 20);
    game.loot = 10;
    // Removes the pile of 10 at {8, 8} to match the 10 now carried. The sum holds: 10 carried and
    // 20 lying make the total of 30.
    lootList.erase(lootList.begin());
    // The cases below reach guards, Captain and Phantom by index, so these lists must not be empty
    // when a case runs.
    addGuard({{12, 10}, {14, 10}}, nullptr);
    addGuard({{12, 12}}, nullptr);
    addCaptain({{20, 10}}, nullptr);
    addPhantom({{3, 3}, {4, 3}});
    addPopup(PopupKind::SignText, {6, 6}, "Harbour");
    // No paint runs in this world, so the popup's place is set by hand; the check reads it from
    // placedAt.
    popupList.back().placedAt = {6, 7};
    setStatusMessage("The door is now closed.");
}

// Looks for part anywhere inside a line, so a test can name the telling words without fixing the
// whole message.
bool mentions(const std::vector<std::string>& broken, const std::string& part) {
    for (const std::string& line : broken)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Turns the list into one string, so that comparing it with "" prints the broken rules when a test
// fails.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace

TEST(Invariants, AWellFormedWorldBreaksNone) {
    wellFormedWorld();
    EXPECT_EQ(joined(brokenInvariants()), "");
}

TEST(Invariants, AFreshCityBreaksNone) {
    resetGameGlobals();
    // A fixed seed gives the same city on each run. The paint must follow it and use 1024 by 768,
    // the size brokenInvariants() assumes by default, or the popups would be checked against
    // another window.
    newGame(77);
    setPaintHandler(drawMapView);
    buildFrame(1024, 768);
    EXPECT_EQ(joined(brokenInvariants()), "");
}

// Only the expected phrase is looked for, so a change that breaks a second rule as well still
// passes.
TEST(Invariants, EachBrokenRuleIsReported) {
    const struct {
        const char* rule;
        // Runs after the world is built. The lambdas capture nothing and work on the globals as
        // they stand then.
        std::function<void()> breakIt;
        const char* reported;
    } cases[] = {
        {"life below zero", [] { game.life = -1; }, "life -1"},
        {"life above the most", [] { game.life = game.maxLife + 1; }, "life 6"},
        {"loot above the total", [] { game.loot = 40; }, "loot 40 outside"},
        {"gold from nowhere",
         [] {
             // Pushed straight into the list, past addLoot: 10 carried, 20 and 5 lying make 35
             // against a total of 30.
             lootList.push_back({{1, 1}, 5});
         },
         "do not make the total"},
        {"the total changed", [] { totalLoot = 25; }, "do not make the total"},
        {"two guards on one square", [] { guardList[1].position = guardList[0].position; }, "share"},
        {"a guard on the Captain", [] { guardList[0].position = captainList[0].position; },
         "the Captain share"},
        {"a guard in a wall", [] { cellAt(guardList[0].position).terrain = Terrain::Wall + 5; }, "a wall"},
        {"a guard on water", [] { cellAt(guardList[0].position).terrain = Terrain::Water; }, "water"},
        {"the Captain on a grille", [] { cellAt(captainList[0].position).terrain = Terrain::Grille; },
         "a grille"},
        {"the Phantom on a torch", [] { cellAt(phantomList[0].position).terrain = Terrain::TorchLit; },
         "a fixture"},
        {"the player in a wall", [] { cellAt(game.player).terrain = Terrain::Wall; }, "the player"},
        {"a guard off the map",
         [] {
             guardList[0].position = {-1, 3};
         },
         "off the map"},
        {"a popup off screen",
         [] {
             popupList.back().placedAt = {-40, 7};
         },
         "sticks out"},
        {"a full screen popup off centre",
         [] {
             addPopup(PopupKind::FullScreen, {0, 0}, "Unconsciousness prevails");
             // Overrides the place by hand, as no paint follows; a text of 24 characters starting
             // at column 60 must be reported.
             popupList.back().placedAt = {60, 2};
         },
         "sticks out"},
        {"a two-row status line", [] { setStatusMessage("one\ntwo"); }, "line break"},
    };
    for (const auto& c : cases) {
        wellFormedWorld();
        c.breakIt();
        const std::vector<std::string> broken = brokenInvariants();
        EXPECT_TRUE(mentions(broken, c.reported)) << c.rule << ": " << joined(broken);
    }
}

// The counterpart of the test above: arrangements that resemble its faults but must give no line,
// which keeps the check from growing too strict.
TEST(Invariants, SharingAllowedSquaresBreaksNone) {
    const struct {
        const char* rule;
        std::function<void()> arrange;
    } cases[] = {
        {"the player on a guard", [] { game.player = guardList[0].position; }},
        {"the Phantom on a guard", [] { phantomList[0].position = guardList[0].position; }},
        {"the player in water", [] { cellAt(game.player).terrain = Terrain::Water; }},
        {"a window shut on a guard", [] { cellAt(guardList[0].position).terrain = Terrain::WindowClosed; }},
        {"a secret door shut on the Captain",
         [] { cellAt(captainList[0].position).terrain = Terrain::SecretDoorClosed; }},
        {"a popup left where it was under the glyph chart",
         [] {
             showCharacterChart = true;
             // The same place that is reported as sticking out above; only the chart being shown
             // makes it acceptable here.
             popupList.back().placedAt = {-40, 7};
         }},
        {"a popup that cannot fit sticking out",
         [] {
             // The anchor, column 200, is far outside the 30-column map.
             addPopup(PopupKind::GuardSpeech, {200, 6}, "Who goes there?");
             popupList.back().placedAt = {201, 6};
         }},
    };
    for (const auto& c : cases) {
        wellFormedWorld();
        c.arrange();
        EXPECT_EQ(joined(brokenInvariants()), "") << c.rule;
    }
}

TEST(Invariants, PlaybackPastTheLogsEndIsReported) {
    const struct {
        int64_t bytes, presses;
        // The limit is presses greater than bytes: 4 presses on 4 bytes may be 4 plain keys, a
        // fifth has nothing to read, and an empty log allows none.
        bool reported;
    } cases[] = {{4, 4, false}, {4, 5, true}, {0, 1, true}};
    for (const auto& c : cases) {
        wellFormedWorld();
        // Any open log will do: the check asks only whether playback is on.
        uint32_t seed = 0;
        ASSERT_TRUE(openPlayback(DUSKLIN_SOURCE_DIR "/tests/golden/toggles.log", seed));
        InvariantInput input;
        input.playback = true;
        input.logRecordBytes = c.bytes;
        input.pressesSincePlaybackBegan = c.presses;
        EXPECT_EQ(mentions(brokenInvariants(input), "playback still on"), c.reported)
            << c.bytes << " bytes, " << c.presses << " presses";
        // Playback is global state, so it is closed before the next case opens the log again.
        closeKeyLogs();
    }
}
