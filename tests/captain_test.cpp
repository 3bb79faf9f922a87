/*
 * Exercises the Captain's turn through the game's global state. A case resets the globals, puts
 * one Captain on a small field, sets what he senses and runs updateCaptains, movePlayer,
 * advanceTurn or drawCaptains. It then reads back his state, target, counter and cooldown, along
 * with the popups or cells produced. The set-up has to follow the reset, and a reference to a
 * Captain is good until the next one. Distances are compared as squares, so an offset of (5, 2)
 * counts as 29.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/actions.h"
#include "game/lifecycle.h"
#include "tests/characters_fixture.h"

namespace {

const Point captainSquare{10, 10};
// Squared distance 36 from captainSquare. A Captain who goes back to his route takes this square
// as his target, so finding it there shows that he left an alert state.
const Point waypoint{16, 10};
const Point awaySquare{16, 16};  // dark, out of an alert one's sight, within speech range

// The Captain on a 21 x 21 field heading for the second point of his route; the player at
// `player`, lit or not.
Captain& fieldCaptain(GuardState state, Point player, bool lit) {
    // The reset has to come first, since it would wipe light, loot or a Captain set up before it.
    // The reference returned below points into captainList and goes stale at the next reset.
    openGround(21, 21, player);
    cellAt(player).lit = lit;
    // With a total of 100, a loot of 99 leaves gold in the city and a loot of 100 means it is all
    // taken.
    totalLoot = 100;
    Captain& captain = putCaptain(captainSquare, state);
    // putCaptain has set his target to his own square, and the route is changed here without
    // touching it. A target still at captainSquare after a turn means he kept it; waypoint means
    // he took up the route afresh.
    captain.route = {captainSquare, waypoint};
    captain.routeIndex = 1;
    return captain;
}

// Reads the newest Captain's popup and ignores those of guards. An empty string means there is
// none, which the tables use as the expected line for a silent turn.
std::string lastLine() {
    const std::vector<std::string> lines = popupTexts(PopupKind::CaptainSpeech);
    return lines.empty() ? "" : lines.back();
}

}  // namespace

// ---- being hailed -------------------------------------------------------------------------

TEST(Hail, IsAnsweredBeforeAnythingElseHeDoes) {
    // The loot picks between two talk groups when he is hailed while patrolling. From an alert
    // state he gives the greeting instead, whatever the loot, as the fixing row with all 100 taken
    // shows, and turns back to his route.
    const struct {
        const char* name;
        GuardState state;
        int32_t loot;
        const char* line;
        Point target;
    } cases[] = {
        {"patrolling, gold left", GuardState::Patrolling, 99, "Fine night, eh?", captainSquare},
        {"patrolling, all the gold taken", GuardState::Patrolling, 100, "Ready to sail, sir?", captainSquare},
        {"watching", GuardState::Watching, 0, "Ah; it's you, sir.", waypoint},
        {"chasing", GuardState::Chasing, 0, "Ah; it's you, sir.", waypoint},
        {"fixing", GuardState::Fixing, 100, "Ah; it's you, sir.", waypoint},
    };
    for (const auto& c : cases) {
        // In his sight and heard, which he would react to but for the hail.
        Captain& captain = fieldCaptain(c.state, {13, 10}, true);
        captain.heardNoise = true;
        game.loot = c.loot;
        // The answer comes from the updateCaptains call below, which uses up both the hail and the
        // noise, so neither is left to act on in a later turn.
        hailCaptain(captain);
        // Taking up Watching, Listening or Investigating draws a counter from the generator. Zero
        // draws since this copy therefore rules out that he reacted to the player or the noise on
        // the way to his answer.
        const RandomGenerator before = randomGenerator;
        updateCaptains();
        EXPECT_EQ(lastLine(), c.line) << c.name;
        EXPECT_EQ(captain.state, GuardState::Patrolling) << c.name;
        EXPECT_EQ(captain.target, c.target) << c.name;
        EXPECT_EQ(captain.position, captainSquare) << c.name << ": no walking";
        EXPECT_EQ(captain.greetCooldown, 30) << c.name;
        EXPECT_FALSE(captain.hailed) << c.name;
        EXPECT_FALSE(captain.heardNoise) << c.name;
        EXPECT_EQ(drawsSince(before), 0) << c.name;
    }
}

// Each answer sets the cooldown to 30 and the next hail follows at once, so the cooldown does not
// run out between them and the talk moves on instead of starting over.
TEST(Hail, ChatterRunsLineByLineUntilTheGoldIsTaken) {
    Captain& captain = fieldCaptain(GuardState::Patrolling, awaySquare, false);
    const char* const expected[] = {
        "Fine night, eh?", "The breeze makes\nthe stars twinkle.",
        "When you've finished your\n\"business\" in the city,\nwe'll hoist anchor."};
    for (const char* line : expected) {
        hailCaptain(captain);
        updateCaptains();
        EXPECT_EQ(lastLine(), line);
    }
    // Loot now equals totalLoot, so the next hail switches to the other talk group, which begins
    // at its own first line.
    game.loot = 100;
    hailCaptain(captain);
    updateCaptains();
    EXPECT_EQ(lastLine(), "Ready to sail, sir?");
    hailCaptain(captain);
    updateCaptains();
    EXPECT_EQ(lastLine(), "Right, then.\nGive the word and\nwe'll be off.");
    // The two groups keep separate cursors: three chatter lines were used, and the two
    // ready-to-sail lines after them left this one at 3.
    EXPECT_EQ(chatterLines.cursor, 3);
}

TEST(Hail, ABumpIsAnsweredInTheSameTurn) {
    openGround(9, 9, {4, 4});
    // Leaves gold still to be taken, so that the answer comes from the chatter group.
    totalLoot = 10;
    game.breath = fullBreath;
    putCaptain({5, 4});
    // The step leads onto the Captain's square, so the player stays where he is and the bump
    // counts as a hail. No updateCaptains call follows because movePlayer itself has to run the
    // turn that answers it.
    movePlayer(1, 0, false);
    EXPECT_EQ(game.player, (Point{4, 4}));
    EXPECT_EQ(popupTexts(PopupKind::CaptainSpeech), std::vector<std::string>{"Fine night, eh?"});
    EXPECT_EQ(captainList[0].greetCooldown, 30);
}

// ---- the cooldown -------------------------------------------------------------------------

TEST(Cooldown, HoldsWhileHeSeesOrHearsThePlayer) {
    // While the cooldown runs, noticing the player puts it back to 30 and draws no reaction: even
    // a 1 becomes 30, not 0. A quiet turn takes one off while he patrols (5 to 4) but leaves it at
    // 5 in the alert and fixing rows. At 0 he reacts, by Watching to a sight and by Listening to a
    // sound.
    const struct {
        const char* name;
        GuardState state;
        bool sees, hears;
        int32_t cooldown;
        GuardState after;
        int32_t cooldownAfter;
        const char* line;
    } cases[] = {
        {"patrolling, sees", GuardState::Patrolling, true, false, 5, GuardState::Patrolling, 30, ""},
        {"patrolling, hears", GuardState::Patrolling, false, true, 1, GuardState::Patrolling, 30, ""},
        {"fixing, sees", GuardState::Fixing, true, false, 5, GuardState::Fixing, 30, ""},
        {"fixing, hears", GuardState::Fixing, false, true, 5, GuardState::Fixing, 30, ""},
        {"patrolling, quiet", GuardState::Patrolling, false, false, 5, GuardState::Patrolling, 4, ""},
        {"watching, quiet", GuardState::Watching, false, false, 5, GuardState::Watching, 5, ""},
        {"searching, quiet", GuardState::Searching, false, false, 5, GuardState::Searching, 5, ""},
        {"fixing, quiet", GuardState::Fixing, false, false, 5, GuardState::Fixing, 5, ""},
        {"patrolling, sees, no cooldown", GuardState::Patrolling, true, false, 0, GuardState::Watching, 0,
         "Who goes there?"},
        {"patrolling, hears, no cooldown", GuardState::Patrolling, false, true, 0, GuardState::Listening, 0,
         "Huh?"},
    };
    for (const auto& c : cases) {
        // Lit and six squares off: in his sight whatever his state.
        Captain& captain = fieldCaptain(c.state, c.sees ? Point{16, 10} : awaySquare, c.sees);
        // A route of one point gives him nowhere to walk. The index has to go back to 0 with it,
        // since 1 would lie past the end.
        captain.route = {captainSquare};
        captain.routeIndex = 0;
        captain.greetCooldown = c.cooldown;
        captain.heardNoise = c.hears;
        captain.counter = 3;
        // Has to be read before the turn, which uses up the same draw. The generator is put back
        // afterwards, so the turn still gets this value.
        const int32_t alertTurns = nextAlertTurns();
        if (c.state == GuardState::Fixing) {  // a lamp far off to put right, so he does not arrive
            WatchList* list = newWatchList();
            // The list remembers the lamp as lit while the map has it unlit; that difference is
            // what he sets out to mend.
            list->entries.push_back({{1, 1}, Terrain::LampLit});
            cellAt(1, 1).terrain = Terrain::LampUnlit;
            captain.watchList = list;
            // He is put straight into Fixing without having noticed the lamp himself, so the
            // target that noticing would give is set by hand.
            captain.target = {1, 1};
        }
        const Point before = captain.position;

        updateCaptains();
        EXPECT_EQ(captain.state, c.after) << c.name;
        EXPECT_EQ(captain.greetCooldown, c.cooldownAfter) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        // A changed state here is Watching or Listening, and either starts with a freshly drawn
        // counter in place of the 3 set above.
        if (c.state != c.after) {
            EXPECT_EQ(captain.counter, alertTurns) << c.name;
        } else if (c.state == GuardState::Watching) {
            EXPECT_EQ(captain.counter, 2) << c.name << ": one turn less to wait";
        }
        // A Fixing Captain walks towards his lamp, so the check that he stays put is for the rows
        // that began as Patrolling.
        if (c.state == GuardState::Patrolling) {
            EXPECT_EQ(captain.position, before) << c.name;
        }
    }
}

TEST(Cooldown, RunningOutStartsHisTalkAgain) {
    Captain& captain = fieldCaptain(GuardState::Patrolling, awaySquare, false);
    // One quiet turn away from running out. The cursors below are all non-zero, so a group that
    // starts again can be told from one left alone.
    captain.greetCooldown = 1;
    chatterLines.cursor = 7;
    readyToSailLines.cursor = 2;
    greetingLines.cursor = 3;
    spottedLines.cursor = 4;
    updateCaptains();
    EXPECT_EQ(captain.greetCooldown, 0);
    EXPECT_EQ(chatterLines.cursor, 0);
    EXPECT_EQ(readyToSailLines.cursor, 0);
    EXPECT_EQ(greetingLines.cursor, 3) << "only his two talk groups start again";
    EXPECT_EQ(spottedLines.cursor, 4);
}

TEST(Cooldown, TheQuietTurnThatEndsItStillLooksForChanges) {
    Captain& captain = fieldCaptain(GuardState::Patrolling, awaySquare, false);
    captain.route = {captainSquare};
    captain.routeIndex = 0;
    // This single quiet turn has to do two things: bring the cooldown to 0, with the talk reset
    // that goes with it, and still compare the watched squares with the map.
    captain.greetCooldown = 1;
    chatterLines.cursor = 5;
    WatchList* list = newWatchList();
    // Remembered closed but open on the map, so the door becomes his target and he goes over to
    // Fixing.
    list->entries.push_back({{10, 13}, Terrain::DoorClosed});
    cellAt(10, 13).terrain = Terrain::DoorOpen;
    captain.watchList = list;
    updateCaptains();
    EXPECT_EQ(captain.greetCooldown, 0);
    EXPECT_EQ(chatterLines.cursor, 0);
    EXPECT_EQ(captain.state, GuardState::Fixing);
    EXPECT_EQ(captain.target, (Point{10, 13}));
    EXPECT_EQ(lastLine(), "The door is open!");
}

TEST(Cooldown, ThirtyQuietTurnsAfterATalkHeStartsOver) {
    // The talk leaves the cooldown at 30. After 29 quiet turns it is 1 and the chatter cursor
    // still points to the second line; the 30th brings it to 0, which sends the cursor back to the
    // first.
    const struct {
        int quietTurns;
        const char* line;
    } cases[] = {
        {29, "The breeze makes\nthe stars twinkle."},
        {30, "Fine night, eh?"},
    };
    for (auto c : cases) {
        Captain& captain = fieldCaptain(GuardState::Patrolling, awaySquare, false);
        captain.route = {captainSquare};
        captain.routeIndex = 0;
        hailCaptain(captain);
        updateCaptains();
        for (int i = 0; i < c.quietTurns; ++i) updateCaptains();
        hailCaptain(captain);
        updateCaptains();
        EXPECT_EQ(lastLine(), c.line) << c.quietTurns << " quiet turns";
    }
}

// ---- meeting the player -------------------------------------------------------------------

TEST(Meet, HeGreetsAPlayerHeRecognisesAndGoesAfterOneHeDoesNot) {
    // He recognises a lit player at squared distance 29 but not at 32, and a dark one at 2 but not
    // at 4. No whole-number offset gives 30, 31 or 3, so these rows lie directly on either side of
    // the two limits. An unrecognised player gets a chase, and from Watching or Listening the
    // first step of it falls in the same turn.
    const struct {
        const char* name;
        GuardState state;
        Point offset;
        bool lit;
        bool greets;
        Point position;  // after the turn
    } cases[] = {
        {"watching, lit at 29", GuardState::Watching, {5, 2}, true, true, captainSquare},
        {"watching, lit at 32", GuardState::Watching, {4, 4}, true, false, {11, 11}},
        {"listening, dark at 2", GuardState::Listening, {-1, 1}, false, true, captainSquare},
        {"listening, dark at 4", GuardState::Listening, {0, -2}, false, false, {10, 9}},
        // Investigating and Searching do not turn to him the turn they see him.
        {"investigating, dark at 1", GuardState::Investigating, {1, 0}, false, true, captainSquare},
        {"investigating, lit at 32", GuardState::Investigating, {-4, 4}, true, false, captainSquare},
        {"searching, dark at 4", GuardState::Searching, {2, 0}, false, false, captainSquare},
    };
    for (const auto& c : cases) {
        Captain& captain = fieldCaptain(c.state, captainSquare + c.offset, c.lit);
        captain.counter = 3;
        captain.target = captainSquare;  // where an Investigating or Searching one already is
        updateCaptains();
        EXPECT_EQ(captain.state, c.greets ? GuardState::Patrolling : GuardState::Chasing) << c.name;
        EXPECT_EQ(lastLine(), c.greets ? "Ah; it's you, sir." : "Halt!") << c.name;
        EXPECT_EQ(captain.greetCooldown, c.greets ? 30 : 0) << c.name;
        EXPECT_EQ(captain.position, c.position) << c.name;
        // Greeting ends the alert, so he heads for his route again and not for the player.
        if (c.greets) {
            EXPECT_EQ(captain.target, waypoint) << c.name;
        }
        EXPECT_FALSE(game.spotted) << c.name << ": the Captain gives nobody away";
    }
}

// He starts at x = 10 with the player at x = 14 and closes in one square a turn. At x = 12 the
// squared distance is 4, too far to recognise a dark player; at x = 13 it is 1, and he greets from
// there.
TEST(Meet, ADarkPlayerIsApproachedButNeverKnockedOrSteppedOnThenGreeted) {
    Captain& captain = fieldCaptain(GuardState::Watching, {14, 10}, false);
    captain.counter = 5;
    std::vector<std::string> said;
    // Stops once both lines are heard. The limit of six turns makes a Captain who stays silent
    // fail the comparison below instead of looping forever.
    for (int turn = 0; turn < 6 && said.size() < 2; ++turn) {
        // Cleared each turn so that a line is collected once, and a silent turn adds nothing.
        popupList.clear();
        updateCaptains();
        EXPECT_NE(captain.position, game.player);
        if (!lastLine().empty()) said.push_back(lastLine());
    }
    EXPECT_EQ(said, (std::vector<std::string>{"Halt!", "Ah; it's you, sir."}));
    EXPECT_EQ(captain.position, (Point{13, 10}));
    EXPECT_EQ(captain.state, GuardState::Patrolling);
    EXPECT_EQ(game.life, 5);
    EXPECT_FALSE(game.spotted);
}

TEST(Alert, WithoutASightOfThePlayerHeActsAsAGuardButAnswersNoAlarm) {
    using enum GuardState;
    // Marks the rows whose counter is drawn in the turn. A real counter here is 0 or more, so -1
    // cannot be mistaken for one.
    constexpr int32_t drawn = -1;  // the counter is randomBelow(4) + 2
    // A noise sends Watching and Listening on to Investigating with a new counter. Investigating
    // and Searching keep their state and go on counting, 3 to 2, and just move their target to the
    // player's square. Without a noise, a counter of 1 runs out and he returns to his route.
    const struct {
        const char* name;
        GuardState state;
        bool heard;
        int32_t counterBefore;
        GuardState after;
        int32_t counter;
        Point target;
        const char* line;
    } cases[] = {
        // clang-format off
        {"watching hears",           Watching,      true,  3, Investigating, drawn, awaySquare,    "That noise again..."},
        {"listening hears",          Listening,     true,  3, Investigating, drawn, awaySquare,    "That noise again..."},
        {"watching calms down",      Watching,      false, 1, Patrolling,    0,     waypoint,      "I thought I saw something."},
        {"listening calms down",     Listening,     false, 1, Patrolling,    0,     waypoint,      "I thought I heard something."},
        {"listening waits",          Listening,     false, 3, Listening,     2,     captainSquare, ""},
        {"investigating hears",      Investigating, true,  3, Investigating, 2,     awaySquare,    ""},
        {"investigating gives up",   Investigating, false, 1, Patrolling,    0,     waypoint,      "Guess it was nothing."},
        {"searching hears",          Searching,     true,  3, Searching,     2,     awaySquare,    ""},
        {"searching gives up",       Searching,     false, 1, Patrolling,    0,     waypoint,      "(huff, huff)"},
        // clang-format on
    };
    for (const auto& c : cases) {
        Captain& captain = fieldCaptain(c.state, awaySquare, false);
        captain.heardNoise = c.heard;
        captain.counter = c.counterBefore;
        captain.target = captainSquare;  // no step for those that walk, so their counters run down
        sawNothingLines.cursor = heardNothingLines.cursor = 4;  // where the two groups differ
        const int32_t alertTurns = nextAlertTurns();
        // nextAlertTurns has put the generator back, so this copy counts just the draws of the
        // turn itself: one for a new counter, otherwise none.
        const RandomGenerator before = randomGenerator;

        updateCaptains();
        EXPECT_EQ(captain.state, c.after) << c.name;
        EXPECT_EQ(captain.counter, c.counter == drawn ? alertTurns : c.counter) << c.name;
        EXPECT_EQ(drawsSince(before), c.counter == drawn ? 1 : 0) << c.name;
        EXPECT_EQ(captain.target, c.target) << c.name;
        // Holds even where the noise gave him a new target: his target was his own square when the
        // turn began, and he does not set off for the new one until a later turn.
        EXPECT_EQ(captain.position, captainSquare) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        EXPECT_EQ(captain.greetCooldown, 0) << c.name;
    }
}

TEST(Speech, HisLinesAreShownNearThePlayerAsHisOwnButAlwaysUsedUp) {
    // His speech carries to a squared distance of 196 but not to 200. The last row, at 225, is
    // beyond that and is shown because showAll is on.
    const struct {
        Point offset;
        bool showAll, shown;
    } cases[] = {
        {{14, 0}, false, true},   // 196
        {{14, 2}, false, false},  // 200
        {{0, -15}, true, true},
    };
    for (auto c : cases) {
        openGround(40, 40, Point{20, 20} + c.offset);
        game.showAll = c.showAll;
        putCaptain({20, 20}).heardNoise = true;
        updateCaptains();
        EXPECT_EQ(captainList[0].state, GuardState::Listening) << "offset " << c.offset;
        // Speaking marks him and moves the cursor on even when no popup appears, so a line said
        // out of range is not said again when the player comes near.
        EXPECT_TRUE(captainList[0].spoke) << "offset " << c.offset;
        EXPECT_EQ(heardSomethingLines.cursor, 1) << "offset " << c.offset;
        EXPECT_EQ(popupTexts(PopupKind::CaptainSpeech),
                  (c.shown ? std::vector<std::string>{"Huh?"} : std::vector<std::string>{}))
            << "offset " << c.offset;
        EXPECT_TRUE(popupTexts(PopupKind::GuardSpeech).empty()) << "offset " << c.offset;
    }
}

// ---- chasing and walking ------------------------------------------------------------------

TEST(Chasing, HeGreetsOnceCloseElseWalksOnOrGivesUpSilently) {
    // A chasing Captain takes his step first and then judges what he finds. Beside the player that
    // step would land on him, so he stays and greets. From further off he heads for the player's
    // square even without seeing it, as the steps to (11, 11) show; a noise then keeps the chase
    // going, and silence turns it into a search.
    const struct {
        const char* name;
        Point player;
        bool lit, hidden, heard;
        GuardState after;
        Point position;
        const char* line;
    } cases[] = {
        {"beside him",
         {11, 10},
         true,
         false,
         false,
         GuardState::Patrolling,
         captainSquare,
         "Ah; it's you, sir."},
        {"beside him, hidden",
         {11, 10},
         false,
         true,
         false,
         GuardState::Patrolling,
         captainSquare,
         "Ah; it's you, sir."},
        {"dark, in sight", {13, 10}, false, false, false, GuardState::Chasing, {11, 10}, ""},
        {"out of sight, heard", awaySquare, false, false, true, GuardState::Chasing, {11, 11}, ""},
        {"out of sight", awaySquare, false, false, false, GuardState::Searching, {11, 11}, ""},
    };
    for (const auto& c : cases) {
        Captain& captain = fieldCaptain(GuardState::Chasing, c.player, c.lit);
        // The bush hides the player from sight, but recognition goes by distance and light, so at
        // squared distance 1 he is greeted all the same.
        if (c.hidden) cellAt(c.player).terrain = Terrain::Bush;
        captain.heardNoise = c.heard;
        updateCaptains();
        EXPECT_EQ(captain.state, c.after) << c.name;
        EXPECT_EQ(captain.position, c.position) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        EXPECT_EQ(game.life, 5) << c.name;
        if (c.after == GuardState::Searching) {
            EXPECT_EQ(captain.counter, 3) << c.name;
        }
    }
}

TEST(Chasing, HeGreetsAHiddenPlayerHeRecognisesBeforeAskingWhetherHeLostHim) {
    // Lit in a bush three squares east: after his step the player is two squares off, within
    // recognition but hidden from sight, and not heard.
    const Point player{13, 10};
    Captain& captain = fieldCaptain(GuardState::Chasing, player, true);
    cellAt(player).terrain = Terrain::Bush;
    // Checks the premise from the square and with the step he will have after moving. If he could
    // see the player from there, the greeting would prove nothing about which question comes
    // first, so the test stops here.
    ASSERT_FALSE(canSeePlayerFrom({11, 10}, {1, 0}, GuardState::Chasing));
    updateCaptains();
    EXPECT_EQ(captain.position, (Point{11, 10}));
    EXPECT_EQ(captain.state, GuardState::Patrolling);
    EXPECT_EQ(captain.target, waypoint);
    EXPECT_EQ(captain.greetCooldown, 30);
    EXPECT_EQ(lastLine(), "Ah; it's you, sir.");
}

TEST(Walking, AStepOntoThePlayerIsRefusedButStillFacesThatWay) {
    // The player on his route just after a talk, so the Patrolling Captain holds still otherwise.
    openGround(9, 5, {4, 2});
    Captain& captain = putCaptain({3, 2});
    // The straight way to the second point leads through (4, 2), where the player stands, so his
    // very first step is the one refused.
    captain.route = {{3, 2}, {6, 2}};
    // With a cooldown of 0, noticing the player would turn him to Watching or Listening and hide
    // what is tested here.
    captain.greetCooldown = 5;
    updateCaptains();
    EXPECT_EQ(captain.position, (Point{3, 2}));
    EXPECT_EQ(captain.lastStep, (Point{1, 0}));
    EXPECT_EQ(captain.state, GuardState::Patrolling);
    // 30 and not 4: he noticed the player this turn, which renews the cooldown instead of taking
    // one off.
    EXPECT_EQ(captain.greetCooldown, 30);
}

// ---- putting things right, hearing, drawing -----------------------------------------------

TEST(Fixing, HePutsASquareRightWithHisOwnVoice) {
    Captain& captain = fieldCaptain(GuardState::Patrolling, awaySquare, false);
    captain.route = {captainSquare};
    captain.routeIndex = 0;
    WatchList* list = newWatchList();
    cellAt(10, 12).terrain = Terrain::DoorClosed;
    // Has to run while the door is still closed, because the terrain it finds is what he will
    // later restore. Opening the door afterwards makes the difference he notices.
    watchSquare(list, {10, 12});
    captain.watchList = list;
    cellAt(10, 12).terrain = Terrain::DoorOpen;
    updateCaptains();
    EXPECT_EQ(captain.state, GuardState::Fixing);
    EXPECT_EQ(lastLine(), "The door is open!");
    // The door is two squares away, so he needs a few turns to reach it. The loop ends when he
    // leaves Fixing, and the limit keeps a Captain who never gets there from hanging the test.
    for (int turn = 0; turn < 4 && captain.state == GuardState::Fixing; ++turn) updateCaptains();
    EXPECT_EQ(captain.state, GuardState::Patrolling);
    EXPECT_EQ(cellAt(10, 12).terrain, Terrain::DoorClosed);
    EXPECT_EQ(lastLine(), "There.");
    EXPECT_TRUE(popupTexts(PopupKind::GuardSpeech).empty());
}

TEST(Earshot, TheCaptainHearsThroughWhatLetsSoundPass) {
    const struct {
        int32_t between;
        bool heard;
    } cases[] = {{Terrain::Ground, true}, {Terrain::DoorOpen, true}, {Terrain::DoorClosed, false}};
    for (auto c : cases) {
        // A passage one square high with the player at (0, 1) and the Captain at (4, 1), so that
        // sound between them has to cross (2, 1), the square changed below. drawnMap resets the
        // globals and so comes before both changes.
        drawnMap({"XXXXXX", "@.....", "XXXXXX"});
        cellAt(2, 1).terrain = c.between;
        putCaptain({4, 1});
        EXPECT_EQ(captainsInEarshot(game.player, 75).size(), c.heard ? 1u : 0u) << "terrain " << c.between;
    }
}

TEST(Turn, TheCaptainActsBeforeTheGuards) {
    openGround(9, 9, {4, 4});
    game.breath = fullBreath;
    // The guard is set up before the Captain, so the order of the popups below comes from
    // advanceTurn and not from the set-up. Both stand close enough to the player for their lines
    // to be shown.
    putGuard({2, 2}).heardNoise = true;
    hailCaptain(putCaptain({6, 6}));
    totalLoot = 1;
    advanceTurn();
    // Ends the test when a line is missing, since the indexing below would otherwise read past the
    // end of the list.
    ASSERT_EQ(popupList.size(), 2u);
    EXPECT_EQ(popupList[0].kind, PopupKind::CaptainSpeech);
    EXPECT_EQ(popupList[1].kind, PopupKind::GuardSpeech);
}

TEST(Drawing, TheCaptainIsLightCyanWhereAGuardWouldBeLightMagenta) {
    // Calm, he is dim in the dark and bright in the light; an alert state makes him bright even on
    // an unlit square. With visibleOnly on, a square that is merely marked as seen shows him in
    // 0x08, whatever its light or his state.
    const struct {
        const char* name;
        GuardState state;
        bool lit, visibleOnly;
        int glyph, attribute;
    } cases[] = {
        {"calm in the dark", GuardState::Patrolling, false, false, 2, 0x01},
        {"calm in the light", GuardState::Patrolling, true, false, 2, 0x0B},
        {"watching", GuardState::Watching, false, false, '?', 0x0B},
        {"chasing", GuardState::Chasing, true, false, '!', 0x0B},
        {"remembered only", GuardState::Chasing, true, true, '!', 0x08},
    };
    for (const auto& c : cases) {
        openGround(10, 10, {0, 0});
        const Captain& captain = putCaptain({3, 3}, c.state);
        cellAt(captain.position).seen = true;
        cellAt(captain.position).lit = c.lit;
        game.visibleOnly = c.visibleOnly;
        // The view puts square (0, 0) at the window's corner, which is what drawnAt relies on to
        // find a square's cell by its pixel position.
        drawCaptains(cornerView());
        const DrawnCell drawn = drawnAt(captain.position);
        EXPECT_EQ(drawn.glyph, c.glyph) << c.name;
        EXPECT_EQ(drawn.attribute, c.attribute) << c.name;
    }
}

TEST(Drawing, CalmHeIsDimAgainTheTurnAfterHeSpoke) {
    Captain& captain = fieldCaptain(GuardState::Watching, awaySquare, false);
    // Keeps him on the one square marked as seen below, so both turns draw him in the same place.
    captain.route = {captainSquare};
    captain.routeIndex = 0;
    // Runs out in the first turn, so he gives up aloud and is calm by the time he is drawn.
    captain.counter = 1;
    cellAt(captain.position).seen = true;
    // Successive turns of the same Captain, not separate cases, so their order matters. In both he
    // is calm and in the dark; having spoken is what makes him bright in the first, and the mark
    // is gone by the second.
    const struct {
        const char* name;
        bool spoke;
        int attribute;
    } turns[] = {{"gives up aloud", true, 0x0B}, {"silent", false, 0x01}};
    for (const auto& t : turns) {
        popupList.clear();
        updateCaptains();
        EXPECT_EQ(captain.state, GuardState::Patrolling) << t.name;
        EXPECT_EQ(captain.spoke, t.spoke) << t.name;
        EXPECT_EQ(popupTexts(PopupKind::CaptainSpeech).size(), t.spoke ? 1u : 0u) << t.name;
        // drawnAt returns the last cell found on the square, so without this a turn that drew
        // nothing would pass off the cell of the turn before as its own.
        vertexBatch.clear();
        drawCaptains(cornerView());
        EXPECT_EQ(drawnAt(captain.position).attribute, t.attribute) << t.name;
    }
}
