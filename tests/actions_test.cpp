/*
 * Drives the player's actions on tiny hand-drawn maps and checks what they leave in the shared
 * game state. A test first calls a builder, which resets the globals and draws the terrain, then
 * adds locks, switches, signs or loot, then acts through calls such as movePlayer, interact or
 * pickLockDigit. The results are read back from game, the map cells, the popup list, the status
 * line and the fake console's redraw count. Whether a turn passed is read from the player's
 * breath, so building the map has to come before any other set-up. Later sections reuse the same
 * helpers for noises, openings, switches, light, reading and lock picking.
 */
#include "actions/actions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/state.h"
#include "sight/sight.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

// Any turn on land refills breath to 7 and one in water takes one breath, so starting every
// test at 3 tells whether a turn passed and, in water, how many.
constexpr int32_t startBreath = 3;

// A small map drawn with the level legend, top row first; '@' is the player on ground.
void build(const std::vector<std::string>& rows) {
    // The first row sets the width, so rows must not be empty and no row may be shorter than the
    // first, or row[x] would read past its end.
    const int32_t height = int32_t(rows.size());
    const int32_t width = int32_t(rows[0].size());
    resetGameGlobals(width, height);
    game.breath = startBreath;
    // y grows upward while the rows are listed from the top, so the count runs down: with three
    // rows the first is y = 2 and the last is y = 0.
    int32_t y = height - 1;
    for (const std::string& row : rows) {
        for (int32_t x = 0; x < width; ++x) {
            if (row[x] == '@') {
                game.player = {x, y};
            } else {
                cellAt(x, y).terrain = terrainForChar(row[x]);
            }
        }
        --y;
    }
}

// Stays true once a turn has changed the breath, so a test that checks a second action on the same
// map must set game.breath back to startBreath in between.
bool turnPassed() { return game.breath != startBreath; }

// The player alone in the middle of a 5 x 5 floor, with one thing at `at`.
void oneThing(Point at, int32_t terrain) {
    // The '@' is the third character of the third of five rows, which puts the player on (2, 2).
    // The constant centre below must agree with this drawing.
    build({".....", ".....", "..@..", ".....", "....."});
    cellAt(at).terrain = terrain;
}

// The player's square after oneThing. Tests compare against it to show he stayed put, and add a
// step to it to find the square he will bump.
const Point centre{2, 2};

// The caller gets a pointer to the element in combinationList, not a copy. The order lists pin
// numbers in the sequence they must be pressed: {2, 0, 1} wants pin 2 first, then 0, then 1.
const Combination* pins(std::vector<int32_t> order) {
    combinationList.push_back({std::move(order)});
    return &combinationList.back();
}

// What the previous turn leaves behind and a new action must clear first.
void leaveLastTurnBehind() {
    // Each value set here is the opposite of what actionBegan looks for, so the two functions have
    // to change together.
    addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
    game.madeNoise = true;
    game.lastMove = {1, 0};
    showMessages = false;
}

::testing::AssertionResult actionBegan() {
    // Fits actions that leave the player in place and add no popup or noise of their own; a
    // successful step would fail on lastMove. Returning an AssertionResult lets the failure say
    // which leftover stayed.
    if (!popupList.empty()) return ::testing::AssertionFailure() << "the old popups stayed";
    if (game.madeNoise) return ::testing::AssertionFailure() << "the old noise stayed";
    if (game.lastMove != Point{0, 0}) return ::testing::AssertionFailure() << "the old move stayed";
    if (!showMessages) return ::testing::AssertionFailure() << "messages stayed hidden";
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---- steps -------------------------------------------------------------------------------

TEST(Step, BarringAndSliding) {
    // Points are (x, y) with y upward. A blocked diagonal slides when exactly one of its two
    // straight parts is free: from (1, 1) with step (1, 1) and a wall above, (1, 2) is barred and
    // (2, 1) is open, so he ends on (2, 1). With both parts free, as at the pillar, there is no
    // single way to slide and he stays.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        Point step, end;
        bool turn;
    } cases[] = {
        {"open diagonal", {"...", ".@.", "..."}, {1, 1}, {2, 2}, true},
        {"wall above slides right", {"XXX", ".@.", "..."}, {1, 1}, {2, 1}, true},
        {"wall right slides up", {"..X", ".@X", "..X"}, {1, 1}, {1, 2}, true},
        {"mirrored: wall above slides left", {"XXX", ".@.", "..."}, {-1, 1}, {0, 1}, true},
        {"wall below slides right", {"...", ".@.", "XXX"}, {1, -1}, {2, 1}, true},
        {"pillar with both sides free", {"..X", ".@.", "..."}, {1, 1}, {1, 1}, false},
        {"inner corner", {"XXX", ".@X", "..X"}, {1, 1}, {1, 1}, false},
        {"straight into a wall", {"XXX", ".@.", "..."}, {0, 1}, {1, 1}, false},
        {"top edge slides along it", {".@.", "..."}, {1, 1}, {2, 1}, true},
        {"off the map", {"@..", "..."}, {-1, 0}, {0, 1}, false},
        {"closed window bars", {".+.", ".@.", "..."}, {0, 1}, {1, 1}, true},  // it opens instead
        {"grille bars", {".{.", ".@.", "..."}, {0, 1}, {1, 1}, false},
        {"open door lets through", {"./.", ".@.", "..."}, {0, 1}, {1, 2}, true},
        {"land into water", {".~.", ".@.", "..."}, {0, 1}, {1, 1}, false},
        {"land diagonally into water", {"..~", ".@.", "..."}, {1, 1}, {1, 1}, false},
    };
    for (const auto& c : cases) {
        build(c.rows);
        const Point start = game.player;
        movePlayer(c.step.x, c.step.y, false);
        EXPECT_EQ(game.player, c.end) << c.name;
        EXPECT_EQ(turnPassed(), c.turn) << c.name;
        // After a slide lastMove must hold the way he really went, not the step asked for: a (1,
        // 1) step that slides right records (1, 0).
        if (game.player != start) {
            EXPECT_EQ(game.lastMove, game.player - start) << c.name;
        }
        // Refused steps must redraw too, including the one off the map.
        EXPECT_GT(fakeConsole.redraws, 0) << c.name;
    }
}

// Starting in water, the player needs no confirmation to move on to more water. One step to ground
// refills his breath to fullBreath, while one step to water takes it from 3 to 2.
TEST(Step, FromWaterIsOrdinary) {
    const struct {
        int32_t to;
        int32_t breathAfter;
    } cases[] = {{Terrain::Ground, fullBreath}, {Terrain::Water, startBreath - 1}};
    for (auto c : cases) {
        build({"...", ".@.", "..."});
        // build leaves ground under the '@', so the water below the player has to be set
        // afterwards.
        cellAt(1, 1).terrain = Terrain::Water;
        cellAt(2, 1).terrain = c.to;
        movePlayer(1, 0, false);
        EXPECT_EQ(game.player, (Point{2, 1})) << "to " << c.to;
        EXPECT_EQ(game.breath, c.breathAfter) << "to " << c.to;
    }
}

TEST(Step, WaterFromLandOnlyPrompts) {
    build({".~.", ".@.", "..."});
    movePlayer(0, 1, false);
    EXPECT_EQ(statusMessage, "Press Ctrl+Up to dive into the water.");
    EXPECT_FALSE(turnPassed());

    build({".~.", ".@.", "..."});
    // The same direction has two names: "Up" while useNumpadNames is on and "8" while it is off.
    // The first half relies on the flag being on after build.
    useNumpadNames = false;
    movePlayer(0, 1, false);
    EXPECT_EQ(statusMessage, "Press Ctrl+8 to dive into the water.");
}

TEST(Step, ConfirmedDiveEntersTheWater) {
    build({".~.", ".@.", "..."});
    // Confirming is what the prompt asks for with Ctrl: interact then carries the player into the
    // water instead of showing the prompt again.
    interact(0, 1, true);
    EXPECT_EQ(game.player, (Point{1, 2}));
    EXPECT_EQ(game.lastMove, (Point{0, 1}));
    EXPECT_EQ(game.breath, startBreath - 1);  // one turn, spent in the water
}

TEST(Step, ConfirmedStepSkipsTheChecksButNotTheMapEdge) {
    build({"XXX", ".@.", "..."});
    // With the last argument true the wall at (1, 2) does not stop him, so a caller that passes
    // true takes over the terrain checks.
    movePlayer(0, 1, true);
    EXPECT_EQ(game.player, (Point{1, 2}));

    // Two rows put the player on y = 1, the top row, so the step aims at y = 2, outside the map.
    // That limit holds even for a confirmed step.
    build({".@.", "..."});
    movePlayer(0, 1, true);
    EXPECT_EQ(game.player, (Point{1, 1}));
    EXPECT_FALSE(turnPassed());
}

TEST(Step, NothingHappensWithoutLife) {
    build({".-.", ".@.", "..."});
    // At zero life a free step, a bump into a closed door and a confirmed interaction must all
    // return early, before any change to the map, the breath or the screen.
    game.life = 0;
    movePlayer(1, 0, false);
    movePlayer(0, 1, false);
    interact(0, 1, true);
    EXPECT_EQ(game.player, (Point{1, 1}));
    EXPECT_EQ(cellAt(1, 2).terrain, Terrain::DoorClosed);
    EXPECT_FALSE(turnPassed());
    EXPECT_EQ(fakeConsole.redraws, 0);
}

TEST(Step, FixturesAreUsedNeverSlidPast) {
    // With the wall above, a plain obstacle in the corner would slide the player right.
    const int32_t fixtures[] = {Terrain::TorchLit, Terrain::LampLit, Terrain::SwitchOff, Terrain::Sign,
                                Terrain::Note};
    for (int32_t f : fixtures) {
        build({"XX.", ".@.", "..."});
        cellAt(2, 2).terrain = f;
        // This answer is what keeps the step from sliding: the corner holds something to use, so
        // the player stays and acts on it although (2, 1) is free.
        EXPECT_TRUE(hasFixtureOrOccupant({2, 2})) << f;
        movePlayer(1, 1, false);
        EXPECT_EQ(game.player, (Point{1, 1})) << f;
    }
    // The torch was acted on.
    build({"XX?", ".@.", "..."});
    // The '?' draws a lit torch, so bumping it diagonally puts it out and costs a turn.
    movePlayer(1, 1, false);
    EXPECT_EQ(cellAt(2, 2).terrain, Terrain::TorchUnlit);
    EXPECT_TRUE(turnPassed());
}

TEST(Step, WhatCountsAsAFixture) {
    // The map is 3 x 3, so (0, 3) lies just above the top row. Squares outside the map must answer
    // false and not be looked up.
    build({"X..", ".@.", "..."});
    EXPECT_FALSE(hasFixtureOrOccupant({0, 2}));   // wall
    EXPECT_FALSE(hasFixtureOrOccupant({1, 2}));   // ground
    EXPECT_FALSE(hasFixtureOrOccupant({-1, 0}));  // off the map
    EXPECT_FALSE(hasFixtureOrOccupant({0, 3}));
}

// ---- floor noises and loot ---------------------------------------------------------------

TEST(Noise, BoardsAndGravelSoundOff) {
    // The octal escapes end after three digits, so the letter that follows stays a letter. A hex
    // escape would swallow the c of both words, since c is a hex digit.
    const struct {
        char floor;
        const char* word;
        const char* sentence;
    } cases[] = {
        {'_', "\256creak\257", "The floor board squeaks as you step on it!"},
        {':', "\256crunch\257", "The gravel crunches under your feet!"},
    };
    for (auto c : cases) {
        // The closing 0 makes the array a C string, which build needs to turn it into a row of
        // three characters.
        const char row[] = {'.', c.floor, '.', 0};
        build({"...", ".@.", row});
        // With this old popup in place, a list size of 1 below proves that the step cleared the
        // list before it added the sound word.
        addPopup(PopupKind::SignText, {0, 0}, "stale");
        movePlayer(0, -1, false);
        ASSERT_EQ(game.player, (Point{1, 0}));
        EXPECT_TRUE(game.madeNoise) << c.word;
        ASSERT_EQ(popupList.size(), 1u) << c.word;
        EXPECT_EQ(popupList[0].kind, PopupKind::SoundWord);
        EXPECT_EQ(popupList[0].anchor, (Point{1, 0}));
        EXPECT_EQ(popupList[0].text, c.word);
        EXPECT_EQ(statusMessage, c.sentence);
        EXPECT_TRUE(turnPassed());

        // The next quiet step clears it all again.
        movePlayer(1, 0, false);
        EXPECT_FALSE(game.madeNoise);
        EXPECT_TRUE(popupList.empty());
        EXPECT_EQ(statusMessage, "");
    }
}

TEST(Noise, LootOnANoisyFloorKeepsTheMessageLineFree) {
    build({"...", ".@.", ".:."});
    addLoot({1, 0}, 4);
    movePlayer(0, -1, false);
    EXPECT_TRUE(game.madeNoise);
    EXPECT_EQ(game.loot, 4);
    // The noise still counts, but its sentence gives way to the loot: the same step without loot
    // would set the gravel message.
    EXPECT_EQ(statusMessage, "");  // so the status line shows the new total
}

TEST(Loot, AllPilesOnTheSquareAreTaken) {
    build({"...", ".@.", "..."});
    addLoot({2, 1}, 7);
    addLoot({0, 0}, 3);
    // Two piles share (2, 1) with another square's pile between them in the list, so the pick-up
    // has to go through the whole list: 7 + 20 = 27, and the 3 stays.
    addLoot({2, 1}, 20);
    movePlayer(1, 0, false);
    EXPECT_EQ(game.loot, 27);
    ASSERT_EQ(lootList.size(), 1u);
    EXPECT_EQ(lootList[0].position, (Point{0, 0}));
    // totalLoot is the sum of what was placed, 7 + 3 + 20 = 30, and picking loot up does not lower
    // it.
    EXPECT_EQ(totalLoot, 30u);
    EXPECT_EQ(pickUpLoot({2, 1}), 0);
}

TEST(Loot, TakeAllEmptiesTheLevel) {
    build({"...", ".@.", "..."});
    addLoot({2, 1}, 7);
    addLoot({0, 0}, 3);
    EXPECT_EQ(takeAllLoot(), 10);
    EXPECT_TRUE(lootList.empty());
    // On an empty list the result is 0, and totalLoot keeps the 10 that was placed.
    EXPECT_EQ(takeAllLoot(), 0);
    EXPECT_EQ(totalLoot, 10u);
    EXPECT_FALSE(turnPassed());
}

// ---- opening, closing and lights ---------------------------------------------------------

TEST(Interact, OpeningsOpenByBumpAndCloseByCtrl) {
    // The closed codes are even and the open form is one higher, so 36 opens to 37 and closes back
    // to 36. Each kind of opening has two closed codes that share their messages.
    const struct {
        int32_t closed;
        const char* prompt;
        const char* closedMessage;
    } cases[] = {
        {28, "Press Ctrl+Up to close the portcullis again.", "The portcullis is now closed."},
        {30, "Press Ctrl+Up to close the portcullis again.", "The portcullis is now closed."},
        {32, "Press Ctrl+Up to close the window again.", "The window is now closed."},
        {34, "Press Ctrl+Up to close the window again.", "The window is now closed."},
        {36, "Press Ctrl+Up to close the door again.", "The door is now closed."},
        {38, "Press Ctrl+Up to close the door again.", "The door is now closed."},
        {40, "Press Ctrl+Up to close the secret door again.", "The secret door is now closed."},
        {42, "Press Ctrl+Up to close the secret door again.", "The secret door is now closed."},
    };
    for (auto c : cases) {
        oneThing({2, 3}, c.closed);
        leaveLastTurnBehind();
        movePlayer(0, 1, false);
        EXPECT_EQ(cellAt(2, 3).terrain, c.closed + 1) << c.closed;
        EXPECT_EQ(statusMessage, c.prompt) << c.closed;
        EXPECT_TRUE(turnPassed()) << c.closed;
        EXPECT_TRUE(actionBegan()) << c.closed;
        EXPECT_EQ(game.player, centre) << c.closed;

        // Without this reset the breath changed by opening would make turnPassed true for the
        // close as well.
        game.breath = startBreath;
        leaveLastTurnBehind();
        // A bump opens, but closing takes the confirmed form; the same direction now finds the
        // open square and shuts it.
        interact(0, 1, true);
        EXPECT_EQ(cellAt(2, 3).terrain, c.closed) << c.closed;
        EXPECT_EQ(statusMessage, c.closedMessage) << c.closed;
        EXPECT_TRUE(turnPassed()) << c.closed;
        EXPECT_TRUE(actionBegan()) << c.closed;
    }
}

TEST(Interact, PromptNamesTheDiagonalKey) {
    // (3, 1) is one right and one down from the centre. With useNumpadNames off that diagonal is
    // named L.
    oneThing({3, 1}, Terrain::DoorClosed);
    useNumpadNames = false;
    movePlayer(1, -1, false);
    EXPECT_EQ(cellAt(3, 1).terrain, Terrain::DoorOpen);
    EXPECT_EQ(statusMessage, "Press Ctrl+L to close the door again.");
}

TEST(Interact, TorchesAndLamps) {
    // Unlit is the even code and lit the one above it. An unconfirmed bump switches either way,
    // unlike doors, which need Ctrl to close.
    const struct {
        int32_t before, after;
        const char* message;
    } cases[] = {
        {44, 45, "The torch is now lit."},
        {45, 44, "The torch is now unlit."},
        {46, 47, "The lamp is now lit."},
        {47, 46, "The lamp is now unlit."},
    };
    for (auto c : cases) {
        oneThing({1, 2}, c.before);
        leaveLastTurnBehind();
        movePlayer(-1, 0, false);
        EXPECT_EQ(cellAt(1, 2).terrain, c.after) << c.before;
        EXPECT_EQ(statusMessage, c.message) << c.before;
        EXPECT_TRUE(turnPassed()) << c.before;
        EXPECT_TRUE(actionBegan()) << c.before;
    }
}

TEST(Interact, SwitchWorkedSquaresRefuseTheHand) {
    // Refused are the closed portcullises, doors and secret doors, and the lamps in both states.
    // Their open forms and the windows are in the next test.
    const struct {
        int32_t terrain;
        const char* message;
    } cases[] = {
        {28, "This portcullis is operated via a switch elsewhere."},
        {30, "This portcullis is operated via a switch elsewhere."},
        {36, "The door has no visible latch."},
        {38, "The door has no visible latch."},
        {40, "The secret door has no visible latch."},
        {42, "The secret door has no visible latch."},
        {46, "The lamp is controlled elsewhere."},
        {47, "The lamp is controlled elsewhere."},
    };
    for (auto c : cases) {
        oneThing({2, 3}, c.terrain);
        cellAt(2, 3).switchControlled = true;
        // A lock on the square must not start picking on a latchless door.
        addLock({2, 3}, {0, -1}, pins({0, 1, 2}));
        addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
        showMessages = false;
        movePlayer(0, 1, false);
        EXPECT_EQ(cellAt(2, 3).terrain, c.terrain) << c.terrain;
        EXPECT_EQ(statusMessage, c.message) << c.terrain;
        EXPECT_FALSE(turnPassed()) << c.terrain;
        EXPECT_EQ(game.lockBeingPicked, nullptr) << c.terrain;
        // Only the message changes: the popups stay and hidden messages stay hidden.
        EXPECT_EQ(popupList.size(), 1u) << c.terrain;
        EXPECT_FALSE(showMessages) << c.terrain;
    }
}

TEST(Interact, SwitchWorkedSquaresTheHandStillWorks) {
    // Open things close by hand; windows and torches never look at the lever.
    const struct {
        int32_t before, after;
    } cases[] = {{29, 28}, {31, 30}, {37, 36}, {39, 38}, {41, 40},
                 {43, 42}, {32, 33}, {33, 32}, {44, 45}, {45, 44}};
    for (auto c : cases) {
        oneThing({2, 3}, c.before);
        cellAt(2, 3).switchControlled = true;
        // Confirmed, because the open codes in the table close that way; the closed windows and
        // the torches react to it too.
        interact(0, 1, true);
        EXPECT_EQ(cellAt(2, 3).terrain, c.after) << c.before;
        EXPECT_TRUE(turnPassed()) << c.before;
    }
}

TEST(Interact, InertSquaresDoNothing) {
    const int32_t inert[] = {
        Terrain::Ground, Terrain::Gravel, Terrain::Grass, Terrain::StoneFloor, Terrain::LooseBoard,
        Terrain::Bush,   Terrain::Table,  Terrain::Chair, Terrain::Wall,       25,
        Terrain::Grille};
    for (int32_t t : inert) {
        oneThing({2, 3}, t);
        setStatusMessage("kept");
        // Even a confirmed interaction does not walk onto plain ground or through these obstacles.
        // Water is different: there the same call moves the player.
        interact(0, 1, true);
        EXPECT_EQ(cellAt(2, 3).terrain, t);
        EXPECT_EQ(game.player, centre) << t;
        EXPECT_EQ(statusMessage, "kept") << t;
        EXPECT_FALSE(turnPassed()) << t;
        // Nothing changes, yet the screen is drawn exactly once, while a direction off the map
        // draws nothing.
        EXPECT_EQ(fakeConsole.redraws, 1) << t;
    }
}

TEST(Interact, OffTheMapDoesNothingAtAll) {
    build({"@.", ".."});
    // The player is on (0, 1) of a 2 x 2 map, so these two directions leave it at the left and at
    // the top.
    interact(-1, 0, true);
    interact(0, 1, false);
    EXPECT_FALSE(turnPassed());
    EXPECT_EQ(fakeConsole.redraws, 0);
}

// ---- switches ----------------------------------------------------------------------------

TEST(Switches, FlippingWorksEverySquareOnce) {
    build({".......", ".......", "..@....", "......."});
    // All seven squares lie in the bottom row. The player stands on (2, 1), directly below the
    // lever at (2, 2).
    const Point lamp{0, 0}, door{1, 0}, openDoor{2, 0}, torch{3, 0}, floor{4, 0}, grate{5, 0}, secret{6, 0};
    cellAt(lamp).terrain = Terrain::LampLit;
    cellAt(door).terrain = Terrain::DoorClosed;
    cellAt(openDoor).terrain = Terrain::DoorOpen;
    cellAt(torch).terrain = Terrain::TorchLit;
    cellAt(grate).terrain = Terrain::PortcullisClosed;
    cellAt(secret).terrain = 42;  // closed, in a left-right wall
    addSwitch({2, 2}, true, {lamp, door, openDoor, torch, floor, grate, secret});

    movePlayer(0, 1, false);
    EXPECT_EQ(statusMessage, "Flipped the switch.");
    EXPECT_TRUE(turnPassed());
    EXPECT_FALSE(switchList[0].on);
    EXPECT_EQ(cellAt(2, 2).terrain, Terrain::SwitchOff);
    // Squares are toggled from their own state, not set to match the lever: one flip opens the
    // closed door and closes the open one.
    EXPECT_EQ(cellAt(lamp).terrain, Terrain::LampUnlit);
    EXPECT_EQ(cellAt(door).terrain, Terrain::DoorOpen);
    EXPECT_EQ(cellAt(openDoor).terrain, Terrain::DoorClosed);
    // The torch and the bare floor are in the lever's list as well, but a flip must leave them as
    // they are.
    EXPECT_EQ(cellAt(torch).terrain, Terrain::TorchLit);
    EXPECT_EQ(cellAt(floor).terrain, Terrain::Ground);
    EXPECT_EQ(cellAt(grate).terrain, Terrain::PortcullisOpen);
    EXPECT_EQ(cellAt(secret).terrain, 43);

    // A second flip undoes the first, so the lever and its squares return to where they began.
    interact(0, 1, true);
    EXPECT_TRUE(switchList[0].on);
    EXPECT_EQ(cellAt(2, 2).terrain, Terrain::SwitchOn);
    EXPECT_EQ(cellAt(lamp).terrain, Terrain::LampLit);
    EXPECT_EQ(cellAt(door).terrain, Terrain::DoorClosed);
    EXPECT_EQ(cellAt(openDoor).terrain, Terrain::DoorOpen);
}

TEST(Switches, LeverWithoutItsRecordTakesTheTurnAndChangesNothing) {
    // The lever is terrain without an entry in switchList. The bump still reports a flip and
    // spends the turn, but the lever's own picture does not change either.
    oneThing({2, 3}, Terrain::SwitchOff);
    movePlayer(0, 1, false);
    EXPECT_EQ(cellAt(2, 3).terrain, Terrain::SwitchOff);
    EXPECT_EQ(statusMessage, "Flipped the switch.");
    EXPECT_TRUE(turnPassed());
}

TEST(Switches, LookupsTakeTheFirstInListOrder) {
    build({"....", "...."});
    // (2, 1) is worked by both levers and the first in the list is returned. findSwitch goes by
    // the lever's own square and findSwitchControlling by the squares it works, so (0, 0) is found
    // by the one and not by the other.
    addSwitch({0, 0}, false, {{3, 1}, {2, 1}});
    addSwitch({1, 0}, true, {{2, 1}});
    EXPECT_EQ(findSwitch({1, 0}), &switchList[1]);
    EXPECT_EQ(findSwitch({2, 1}), nullptr);
    EXPECT_EQ(findSwitchControlling({2, 1}), &switchList[0]);
    EXPECT_EQ(findSwitchControlling({0, 0}), nullptr);
}

TEST(Light, EveryToggleLeavesTheLightMapCurrent) {
    // By a lever: its lamp goes out and so does its own square.
    build({".....", ".....", "..@..", "....."});
    addSwitch({2, 2}, true, {{0, 0}});
    cellAt(0, 0).terrain = Terrain::LampLit;
    // Writing the terrain directly does not update the lit flags, so the starting light has to be
    // cast by hand. After this the test makes no further relight call, and the flips must do it
    // themselves.
    relight();
    ASSERT_TRUE(cellAt(0, 0).lit);
    movePlayer(0, 1, false);
    EXPECT_FALSE(cellAt(0, 0).lit);
    interact(0, 1, true);
    EXPECT_TRUE(cellAt(0, 0).lit);

    // Even a square with nothing to toggle recasts: a stale lit flag goes.
    build({"...", ".@.", "..."});
    // No lamp or torch is on this map, so the flag set here is false light that a recast must
    // remove.
    cellAt(0, 0).lit = true;
    toggleSquare({2, 2});
    EXPECT_FALSE(cellAt(0, 0).lit);
}

// ---- signs and notes ---------------------------------------------------------------------

TEST(Reading, SignShowsItsTextAtTheSign) {
    build({"...", ".@.", "..."});
    addSign({2, 2}, "City Bank");
    addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
    showMessages = false;
    movePlayer(1, 1, false);
    EXPECT_EQ(statusMessage, "Reading the sign");
    EXPECT_TRUE(showMessages);
    // One entry remains although a guard's speech was there before: the old popups go and the
    // sign's text takes their place, at no cost in turns.
    ASSERT_EQ(popupList.size(), 1u);
    EXPECT_EQ(popupList[0].kind, PopupKind::SignText);
    EXPECT_EQ(popupList[0].anchor, (Point{2, 2}));
    EXPECT_EQ(popupList[0].text, "City Bank");
    EXPECT_FALSE(turnPassed());
}

TEST(Reading, NotesNeedLight) {
    // Without its record a dark note still says so: the light is tested before the lookup.
    const struct {
        // Light on the square or allLit is enough to read. The last case is dark and has no
        // record, and must give the darkness message.
        bool lit, allLit, record, read;
    } cases[] = {{false, false, true, false},
                 {true, false, true, true},
                 {false, true, true, true},
                 {false, false, false, false}};
    for (auto c : cases) {
        build({"...", ".@.", "..."});
        if (c.record) addNote({1, 2}, "Look for\nopen door");
        // Set by hand so that the case without a record still has a note on the square to bump
        // into.
        cellAt(1, 2).terrain = Terrain::Note;
        // The flag is written directly and must be left alone until the bump, since a recast would
        // clear it on a map without lights.
        cellAt(1, 2).lit = c.lit;
        game.allLit = c.allLit;
        addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
        showMessages = false;
        movePlayer(0, 1, false);
        const std::string name = std::string(c.lit ? "lit" : "dark") + (c.allLit ? ", allLit" : "") +
                                 (c.record ? "" : ", no record");
        EXPECT_TRUE(showMessages) << name;
        EXPECT_FALSE(turnPassed()) << name;
        if (c.read) {
            EXPECT_EQ(statusMessage, "Reading the note") << name;
            ASSERT_EQ(popupList.size(), 1u) << name;
            EXPECT_EQ(popupList[0].kind, PopupKind::NoteText);
            EXPECT_EQ(popupList[0].anchor, (Point{1, 2}));
            EXPECT_EQ(popupList[0].text, "Look for\nopen door");
        } else {
            EXPECT_EQ(statusMessage, "It's too dark to read the note.") << name;
            // The old popup is gone even though nothing was read: being told it is too dark also
            // begins a new action.
            EXPECT_TRUE(popupList.empty()) << name;
        }
    }
}

TEST(Reading, SignOrNoteWithoutItsRecordDoesNothing) {
    for (int32_t t : {Terrain::Sign, Terrain::Note}) {
        oneThing({2, 3}, t);
        // A dark note would stop at the light test. Lit, it gets as far as the lookup, which finds
        // no record.
        cellAt(2, 3).lit = true;
        addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
        interact(0, 1, true);
        EXPECT_EQ(statusMessage, "") << t;
        // With no record, the old popup stays and the status line stays empty, but the screen is
        // still redrawn.
        EXPECT_EQ(popupList.size(), 1u) << t;
        EXPECT_GT(fakeConsole.redraws, 0) << t;
    }
}

// ---- locks -------------------------------------------------------------------------------

TEST(Locks, SideLetsThroughOnlyStepsTowardIt) {
    const Point steps[] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // A lock lets a step through when the step has a part along its side, that is, when their dot
    // product is positive. For side (0, 1), step (1, 1) gives 1 and passes, while (1, 0) gives 0
    // and (0, -1) gives -1, so both are barred.
    const struct {
        Point side;
        Point through[3];
    } cases[] = {
        {{0, 1}, {{-1, 1}, {0, 1}, {1, 1}}},
        {{0, -1}, {{-1, -1}, {0, -1}, {1, -1}}},
        {{-1, 0}, {{-1, 1}, {-1, 0}, {-1, -1}}},
        {{1, 0}, {{1, 1}, {1, 0}, {1, -1}}},
    };
    for (const auto& c : cases) {
        for (Point step : steps) {
            bool through = false;
            for (Point t : c.through) through = through || t == step;
            // Placing the door one step from the centre makes the same step serve both as
            // findLock's argument and as the bump.
            const Point door = centre + step;
            oneThing(door, Terrain::DoorClosed);
            addLock(door, c.side, pins({0, 1, 2}));
            EXPECT_EQ(findLock(door, step) == nullptr, through)
                << "side " << c.side.x << "," << c.side.y << " step " << step.x << "," << step.y;

            // The same through the bump: a barred approach starts picking, the other opens.
            setStatusMessage("stale");
            movePlayer(step.x, step.y, false);
            if (through) {
                EXPECT_EQ(cellAt(door).terrain, Terrain::DoorOpen);
                EXPECT_EQ(game.lockBeingPicked, nullptr);
                EXPECT_TRUE(turnPassed());
            } else {
                EXPECT_EQ(cellAt(door).terrain, Terrain::DoorClosed);
                // Starting to pick clears the status line but takes no turn; turns are spent on
                // the pins tried.
                EXPECT_EQ(game.lockBeingPicked, &lockList[0]);
                EXPECT_EQ(statusMessage, "");
                EXPECT_FALSE(turnPassed());
            }
        }
    }
}

TEST(Locks, EveryLockableThingStartsPicking) {
    for (int32_t t : {28, 30, 32, 34, 36, 38, 40, 42}) {
        oneThing({2, 3}, t);
        // Side (0, -1) bars the upward step made next, so the bump begins picking and the closed
        // code stays.
        addLock({2, 3}, {0, -1}, pins({3, 1, 0, 2}));
        movePlayer(0, 1, false);
        EXPECT_EQ(game.lockBeingPicked, &lockList[0]) << t;
        EXPECT_EQ(cellAt(2, 3).terrain, t);
    }
}

TEST(Locks, FirstBarringLockOnTheSquareWins) {
    build({"...", "...", "..."});
    addLock({1, 1}, {0, 1}, pins({0, 1, 2}));
    addLock({1, 1}, {0, -1}, pins({3, 1, 0, 2}));
    // Step (1, 0) has no part along either side, so both locks bar it and list order decides. For
    // (0, 1) the first lock lets the step through, and the search must go on to the second.
    EXPECT_EQ(findLock({1, 1}, {1, 0}), &lockList[0]);  // both bar
    EXPECT_EQ(findLock({1, 1}, {0, 1}), &lockList[1]);  // only the second bars
    EXPECT_EQ(findLock({1, 0}, {1, 0}), nullptr);       // another square
}

TEST(Locks, StartingClearsTheLineAndTheCounters) {
    oneThing({2, 3}, Terrain::DoorClosed);
    addLock({2, 3}, {0, -1}, pins({0, 1, 2}));
    // Leftovers of an earlier attempt; without the reset the new lock would start with pins
    // already counted as set.
    game.pickProgress = 2;
    game.pickAttempts = 9;
    addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
    setStatusMessage("stale");
    startLockPicking(lockList[0]);
    EXPECT_EQ(game.lockBeingPicked, &lockList[0]);
    EXPECT_EQ(game.pickProgress, 0);
    EXPECT_EQ(game.pickAttempts, 0);
    EXPECT_TRUE(popupList.empty());
    EXPECT_EQ(statusMessage, "");
    EXPECT_EQ(fakeConsole.redraws, 1);
}

// ---- picking -----------------------------------------------------------------------------

namespace {

// The player stands in water below a door locked against him, so every counted try costs one
// breath and the breath left counts the turns.
void lockedDoor(std::vector<int32_t> order) {
    build({".-.", ".@.", "..."});
    cellAt(1, 1).terrain = Terrain::Water;
    // build sets the breath to 3, so it is filled again here, after the build, for turnsTaken to
    // start from 0.
    game.breath = fullBreath;
    addLock({1, 2}, {0, -1}, pins(std::move(order)));
    // This bump opens the picking and takes no turn, so a test that calls lockedDoor starts with
    // no turns and no attempts.
    movePlayer(0, 1, false);
}

// Correct only while the player stays in the water, because a turn on land would refill the breath
// and wipe out the count.
int turnsTaken() { return fullBreath - game.breath; }

}  // namespace

TEST(Picking, ThreePinSequence) {
    lockedDoor({2, 0, 1});
    ASSERT_EQ(game.lockBeingPicked, &lockList[0]);
    // The order is 2, 0, 1. After the first 2 the lock waits for 0, so another 2 is ignored at no
    // cost, while 1 drops all the pins and costs a turn. Then 2 and 0 bring the progress to 2 with
    // 4 attempts, and the last pin makes 5.
    const struct {
        int pin;
        int progress, attempts;
    } tries[] = {
        {2, 1, 1},  // the first pin
        {2, 1, 1},  // already set: ignored
        {1, 0, 2},  // neither set nor next: all fall
        {2, 1, 3}, {0, 2, 4},
    };
    for (auto t : tries) {
        pickLockDigit(t.pin);
        EXPECT_EQ(game.pickProgress, t.progress) << "pin " << t.pin;
        EXPECT_EQ(game.pickAttempts, t.attempts) << "pin " << t.pin;
        EXPECT_EQ(turnsTaken(), t.attempts) << "pin " << t.pin;
        EXPECT_EQ(game.lockBeingPicked, &lockList[0]);
        EXPECT_EQ(cellAt(1, 2).terrain, Terrain::DoorClosed);
    }
    pickLockDigit(1);
    EXPECT_EQ(game.pickProgress, 3);
    EXPECT_EQ(game.lockBeingPicked, nullptr);
    EXPECT_EQ(cellAt(1, 2).terrain, Terrain::DoorOpen);
    EXPECT_EQ(statusMessage, "Success in 5 moves!");
    EXPECT_EQ(turnsTaken(), 5);
}

TEST(Picking, KeysBeyondTheLockAreIgnored) {
    // A lock of three pins has pins 0 to 2, so 3 is the first number past the end, and a negative
    // one must not be used as an index.
    for (int pin : {3, 8, -1}) {
        lockedDoor({2, 0, 1});
        // The bump in lockedDoor has already drawn the screen, so the count is compared with this
        // value and not with 0.
        const int redraws = fakeConsole.redraws;
        setStatusMessage("kept");
        pickLockDigit(pin);
        EXPECT_EQ(game.pickAttempts, 0) << pin;
        EXPECT_EQ(turnsTaken(), 0) << pin;
        EXPECT_EQ(statusMessage, "kept") << pin;
        EXPECT_EQ(fakeConsole.redraws, redraws) << pin;
    }
}

TEST(Picking, WrongPinAfterARightOneCostsTwoTurns) {
    lockedDoor({3, 1, 4, 0, 2});
    pickLockDigit(3);
    // After 3 the lock waits for 1, so 0 drops the pin already set. The two tries cost a turn each
    // and the fall adds none.
    pickLockDigit(0);
    EXPECT_EQ(game.pickProgress, 0);
    EXPECT_EQ(turnsTaken(), 2);
}

TEST(Picking, EachTryIsAFreshAction) {
    lockedDoor({0, 1, 2});
    addPopup(PopupKind::GuardSpeech, {0, 0}, "Halt!");
    setStatusMessage("stale");
    pickLockDigit(0);
    EXPECT_TRUE(popupList.empty());
    EXPECT_EQ(statusMessage, "");
}

TEST(Picking, AbandoningLosesTheProgress) {
    lockedDoor({0, 1, 2});
    pickLockDigit(0);
    pickLockDigit(1);
    // Leaving clears just the pointer; the progress of 2 goes when the next bump starts the
    // picking again.
    game.lockBeingPicked = nullptr;  // Esc
    movePlayer(0, 1, false);
    EXPECT_EQ(game.lockBeingPicked, &lockList[0]);
    EXPECT_EQ(game.pickProgress, 0);
    EXPECT_EQ(game.pickAttempts, 0);
    // Pin 2 would have finished the abandoned attempt. Now it is a wrong first pin, which shows
    // that the old progress does not count.
    pickLockDigit(2);
    EXPECT_EQ(game.pickProgress, 0);
}

TEST(Picking, ClosedAgainTheLockBarsAgain) {
    lockedDoor({1, 0, 2});
    // Three tries, the close and three more tries make seven turns in the water, which is the
    // whole of a full breath, so this test has no room for another counted action.
    for (int pin : {1, 0, 2}) pickLockDigit(pin);
    ASSERT_EQ(cellAt(1, 2).terrain, Terrain::DoorOpen);
    interact(0, 1, true);
    ASSERT_EQ(cellAt(1, 2).terrain, Terrain::DoorClosed);
    movePlayer(0, 1, false);
    EXPECT_EQ(game.lockBeingPicked, &lockList[0]);
    for (int pin : {1, 0, 2}) pickLockDigit(pin);
    EXPECT_EQ(cellAt(1, 2).terrain, Terrain::DoorOpen);
    // The count starts again with the second picking, so the message says 3 moves and not 6.
    EXPECT_EQ(statusMessage, "Success in 3 moves!");
}

TEST(Picking, NothingWithoutALock) {
    build({"...", ".@.", "..."});
    // No lock is being picked after build, so the key must return before it spends a turn or
    // draws.
    pickLockDigit(0);
    EXPECT_FALSE(turnPassed());
    EXPECT_EQ(fakeConsole.redraws, 0);
}
