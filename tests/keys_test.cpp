/*
 * Feeds key presses to handleKey in three modes (walking about, picking a lock, game over) and
 * checks what each leaves in the game's globals and in the fake console's counters. setUpField
 * builds a fresh field for a case, press sends the key down and up, and the checks then read the
 * state directly. Since the tests share those globals, the exact counts of redraws, quits and
 * debug lines hold only when each case starts from setUpField. The first group walks tables of
 * keys against modes, and the later ones take the Ctrl commands and the plain command keys one at
 * a time.
 */
#include "game/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/capture.h"
#include "console/vk.h"
#include "game/state.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

namespace {

// The modes differ only in two game fields: Picking has a non-null lockBeingPicked, Ended has
// gameOver set, and Free has neither.
enum class Mode { Free, Picking, Ended };

// Holds each pin from 0 to 8 once, in rising order, so only pin 0 is right as the first pin of
// testLock.
const Combination ninePins{{0, 1, 2, 3, 4, 5, 6, 7, 8}};
// The lock stores the address of ninePins, so the combination must live as long as the lock; both
// last for the whole program.
const Lock testLock{{2, 1}, {1, 0}, &ninePins};

// A small open field with the player in the middle, in the given mode.
void setUpField(Mode mode) {
    // On a 3 by 3 map the middle square has all eight neighbours in bounds, so a step in any
    // direction can succeed. The reset comes before the assignments below so that they have the
    // last word.
    resetGameGlobals(3, 3);
    game.player = {1, 1};
    game.lockBeingPicked = mode == Mode::Picking ? &testLock : nullptr;
    game.gameOver = mode == Mode::Ended;
}

// Ctrl is not an argument of handleKey, so it is set on the fake console and held through both the
// press and the release. The release is sent too, so a key that wrongly acted on it would show up
// as a doubled count or a toggle undone. Ctrl is let go at the end so that later direct calls to
// handleKey start without it.
void press(int vk, bool ctrl = false) {
    fakeConsole.ctrlDown = ctrl;
    handleKey(vk, true);
    handleKey(vk, false);
    fakeConsole.ctrlDown = false;
}

const char* modeName(Mode mode) {
    return mode == Mode::Free ? "free" : mode == Mode::Picking ? "picking" : "ended";
}

}  // namespace

// What a key does in each of the three modes: the key family it leaves for the prompts, and
// whether it waits, steps, acts on the next square, tries a pin or only reports itself.
TEST(KeyTables, EffectsByMode) {
    // Keep means that the key leaves useNumpadNames as it was, whichever value that is.
    enum Family { Keep, Numpad, Letter };
    enum Effect { None, Wait, Step, Act, Pin, Report };
    struct Case {
        int vk;
        bool ctrl;
        Mode mode;
        Family family;
        Effect effect;
        // Read only for Step and Act; the other rows carry zeros. Positive y is up, so from (1, 1)
        // the Home key's {-1, 1} leads to (0, 2).
        Point step;
        // Null means that the key must report nothing at all.
        const char* debugLine;
    };
    // clang-format off
    const Case cases[] = {
        { VK_NUMPAD8, false, Mode::Free,    Numpad, Step,   { 0,  1}, nullptr },
        { VK_HOME,    false, Mode::Free,    Numpad, Step,   {-1,  1}, nullptr },
        { VK_NEXT,    false, Mode::Free,    Numpad, Step,   { 1, -1}, nullptr },
        { VK_UP,      false, Mode::Picking, Numpad, Pin,    { 0,  0}, nullptr },
        { VK_HOME,    false, Mode::Ended,   Numpad, None,   { 0,  0}, nullptr },
        { VK_CLEAR,   false, Mode::Free,    Numpad, Wait,   { 0,  0}, nullptr },
        { VK_NUMPAD5, false, Mode::Free,    Numpad, Wait,   { 0,  0}, nullptr },
        { VK_NUMPAD5, false, Mode::Picking, Numpad, Pin,    { 0,  0}, nullptr },
        { VK_CLEAR,   false, Mode::Ended,   Numpad, None,   { 0,  0}, nullptr },
        { '8',        false, Mode::Free,    Letter, Step,   { 0,  1}, nullptr },
        { '7',        false, Mode::Picking, Keep,   Pin,    { 0,  0}, nullptr },
        { '9',        false, Mode::Ended,   Keep,   None,   { 0,  0}, nullptr },
        { 'U',        false, Mode::Free,    Letter, Step,   {-1,  0}, nullptr },
        { 'L',        false, Mode::Free,    Letter, Step,   { 1, -1}, nullptr },
        { 'L',        false, Mode::Picking, Letter, None,   { 0,  0}, nullptr },
        { 'K',        false, Mode::Ended,   Letter, None,   { 0,  0}, nullptr },
        { 'I',        false, Mode::Free,    Letter, Wait,   { 0,  0}, nullptr },
        { 'I',        false, Mode::Picking, Letter, None,   { 0,  0}, nullptr },
        { 'I',        false, Mode::Ended,   Letter, None,   { 0,  0}, nullptr },
        { '1',        false, Mode::Free,    Keep,   None,   { 0,  0}, nullptr },
        { '6',        false, Mode::Picking, Keep,   Pin,    { 0,  0}, nullptr },
        { '0',        false, Mode::Free,    Keep,   Report, { 0,  0}, "Key 48 pressed\n" },
        { 'A',        false, Mode::Free,    Keep,   Report, { 0,  0}, "Key 65 pressed\n" },
        { VK_F5,      false, Mode::Free,    Keep,   Report, { 0,  0}, "Key 116 pressed\n" },
        { VK_ADD,     false, Mode::Free,    Keep,   Report, { 0,  0}, "Key 107 pressed\n" },
        { VK_UP,      true,  Mode::Free,    Numpad, Act,    { 0,  1}, nullptr },
        { VK_NUMPAD3, true,  Mode::Free,    Numpad, Act,    { 1, -1}, nullptr },
        { VK_NUMPAD3, true,  Mode::Picking, Numpad, None,   { 0,  0}, nullptr },
        { VK_END,     true,  Mode::Ended,   Numpad, None,   { 0,  0}, nullptr },
        { '8',        true,  Mode::Free,    Letter, Act,    { 0,  1}, nullptr },
        { 'J',        true,  Mode::Free,    Letter, Act,    {-1, -1}, nullptr },
        { '9',        true,  Mode::Ended,   Letter, None,   { 0,  0}, nullptr },
        { 'J',        true,  Mode::Picking, Letter, None,   { 0,  0}, nullptr },
        { VK_CLEAR,   true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+12 pressed\n" },
        { VK_NUMPAD5, true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+101 pressed\n" },
        { 'I',        true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+73 pressed\n" },
        { '1',        true,  Mode::Picking, Keep,   Report, { 0,  0}, "Key Ctrl+49 pressed\n" },
        { '6',        true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+54 pressed\n" },
        { VK_F1,      true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+112 pressed\n" },
        { VK_ESCAPE,  true,  Mode::Free,    Keep,   Report, { 0,  0}, "Key Ctrl+27 pressed\n" },
        { 'B',        true,  Mode::Ended,   Keep,   Report, { 0,  0}, "Key Ctrl+66 pressed\n" },
    };
    // clang-format on
    const Point start{1, 1};
    for (const Case& c : cases) {
        // Running each row from both families tells a key that keeps the family from one that sets
        // it: a Keep row must end with true once and with false once.
        for (bool startFamily : {true, false}) {
            setUpField(c.mode);
            // Ctrl with a direction acts on the square: on water that is the confirmed step in.
            if (c.effect == Act) cellAt(start + c.step).terrain = Terrain::Water;
            useNumpadNames = startFamily;
            // A marker that survives only if the key begins no action.
            statusMessage = "old";
            press(c.vk, c.ctrl);
            const std::string label = std::string(c.ctrl ? "Ctrl+" : "") + std::to_string(c.vk) + " " +
                                      modeName(c.mode) + (startFamily ? " from numpad" : " from letters");
            const bool family = c.family == Keep ? startFamily : c.family == Numpad;
            // Report and None are not turns: they must leave both the message and the screen
            // alone.
            const bool turn = c.effect == Wait || c.effect == Step || c.effect == Act || c.effect == Pin;
            // Waiting and trying a pin take a turn without moving the player.
            const bool moves = c.effect == Step || c.effect == Act;
            EXPECT_EQ(useNumpadNames, family) << label;
            EXPECT_EQ(game.player, moves ? start + c.step : start) << label;
            // A turn begins an action, which clears the message.
            EXPECT_EQ(statusMessage != "old", turn) << label;
            // A wrong pin counts as an attempt too: the Pin rows press pins 7, 4, 6 and 5, while
            // testLock starts with pin 0.
            EXPECT_EQ(game.pickAttempts, c.effect == Pin ? 1 : 0) << label;
            EXPECT_EQ(fakeConsole.redraws > 0, turn) << label;
            EXPECT_EQ(fakeConsole.quits, 0) << label;
            if (c.debugLine) {
                // Comparing the whole list demands exactly one line, so the release must not
                // report the key again.
                EXPECT_EQ(fakeConsole.debugLines, std::vector<std::string>{c.debugLine}) << label;
            } else {
                EXPECT_TRUE(fakeConsole.debugLines.empty()) << label;
            }
            // Compares addresses: a single try must neither open the lock nor drop it, and no key
            // here may start picking one.
            EXPECT_EQ(game.lockBeingPicked, c.mode == Mode::Picking ? &testLock : nullptr) << label;
        }
    }
}

// During lock picking the main digits 1 to 9 and the keypad in either NumLock state give pins
// 0 to 8: a lock whose first pin is the key's pin takes it.
TEST(KeyTables, LockPins) {
    // clang-format off
    const struct { int vk; int pin; } keys[] = {
        { '1', 0 }, { '2', 1 }, { '3', 2 }, { '4', 3 }, { '5', 4 }, { '6', 5 }, { '7', 6 }, { '8', 7 }, { '9', 8 },
        { VK_NUMPAD1, 0 }, { VK_NUMPAD2, 1 }, { VK_NUMPAD3, 2 }, { VK_NUMPAD4, 3 }, { VK_NUMPAD5, 4 },
        { VK_NUMPAD6, 5 }, { VK_NUMPAD7, 6 }, { VK_NUMPAD8, 7 }, { VK_NUMPAD9, 8 },
        { VK_END, 0 }, { VK_DOWN, 1 }, { VK_NEXT, 2 }, { VK_LEFT, 3 }, { VK_CLEAR, 4 },
        { VK_RIGHT, 5 }, { VK_HOME, 6 }, { VK_UP, 7 }, { VK_PRIOR, 8 },
    };
    // clang-format on
    for (auto k : keys) {
        // Each key meets nine locks, one for each possible first pin, so it must advance on
        // exactly one of them and fail on the other eight.
        for (int first = 0; first < 9; ++first) {
            setUpField(Mode::Picking);
            Combination nine;
            // Rotates the nine pins: first = 7 gives 7, 8, 0, 1, 2, 3, 4, 5, 6.
            for (int i = 0; i < 9; ++i) nine.pins.push_back((first + i) % 9);
            const Lock lock{{2, 1}, {1, 0}, &nine};
            // Replaces the testLock that setUpField put in place, so progress is measured against
            // this rotation.
            game.lockBeingPicked = &lock;
            press(k.vk);
            EXPECT_EQ(game.pickProgress, first == k.pin ? 1 : 0)
                << k.vk << " on a lock starting with " << first;
            // The attempt is counted whether or not the pin fits.
            EXPECT_EQ(game.pickAttempts, 1) << k.vk;
            // Many of these keys would step in free play, so the player must be seen to stay put.
            EXPECT_EQ(game.player, (Point{1, 1})) << k.vk;
        }
    }
}

TEST(KeyTables, ReleasesAndModifiersDoNothing) {
    // Unlike other keys without a command, these must not even produce a debug line, with Ctrl or
    // without.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_LWIN, VK_RWIN, VK_APPS}) {
        setUpField(Mode::Free);
        press(vk);
        press(vk, true);
        EXPECT_TRUE(fakeConsole.debugLines.empty()) << vk;
        EXPECT_EQ(fakeConsole.redraws, 0) << vk;
    }
    setUpField(Mode::Free);
    // Pressed, Escape would quit here and F5 would write a debug line, so a release that acted
    // would be noticed.
    handleKey(VK_ESCAPE, false);
    handleKey(VK_F5, false);
    EXPECT_EQ(fakeConsole.quits, 0);
    EXPECT_TRUE(fakeConsole.debugLines.empty());
}

// The prompts follow the family of the last direction key: the same square above is "8" after a
// letter-family key and "Up" after a keypad one.
TEST(KeyTables, FamilyNamesThePrompts) {
    setUpField(Mode::Free);
    press('8');
    EXPECT_STREQ(directionName(0, 1), "8");
    press(VK_NUMPAD2);
    EXPECT_STREQ(directionName(0, 1), "Up");
    // Ctrl with a direction switches the family as well. The prompt is set after the press because
    // the press begins an action, which would clear it.
    press('K', true);
    setActionPrompt(0, 1, "close the door again");
    EXPECT_EQ(statusMessage, "Press Ctrl+8 to close the door again.");
}

TEST(CtrlKeys, TogglesWorkInEveryMode) {
    struct Toggle {
        int vk;
        // A pointer to member lets one loop check each flag by the same steps.
        bool GameState::*flag;
    };
    const Toggle toggles[] = {
        {'A', &GameState::showAll}, {'D', &GameState::allLit}, {'V', &GameState::visibleOnly}};
    for (Mode mode : {Mode::Free, Mode::Picking, Mode::Ended}) {
        for (const Toggle& t : toggles) {
            setUpField(mode);
            press(t.vk, true);
            EXPECT_TRUE(game.*t.flag) << char(t.vk) << " " << modeName(mode);
            press(t.vk, true);
            EXPECT_FALSE(game.*t.flag) << char(t.vk) << " " << modeName(mode);
            // One redraw for each of the two presses, none for the releases.
            EXPECT_EQ(fakeConsole.redraws, 2) << char(t.vk) << " " << modeName(mode);
        }
    }
    // Without Ctrl the same letters are something else.
    setUpField(Mode::Free);
    press('D');
    EXPECT_FALSE(game.allLit);
}

TEST(CtrlKeys, LifeStaysWithinItsBounds) {
    struct Case {
        int vk;
        int life;
        int expected;
    };
    // Life stays within 0 to 5: adding at 5 and subtracting at 0 change nothing.
    const Case cases[] = {{VK_ADD, 3, 4},      {VK_ADD, 5, 5},      {VK_ADD, 0, 1},
                          {VK_SUBTRACT, 3, 2}, {VK_SUBTRACT, 1, 0}, {VK_SUBTRACT, 0, 0}};
    for (const Case& c : cases) {
        setUpField(Mode::Free);
        game.life = c.life;
        press(c.vk, true);
        EXPECT_EQ(game.life, c.expected) << c.vk << " from " << c.life;
        // Lowering life from 1 to 0 with this key does not end the game.
        EXPECT_FALSE(game.gameOver) << c.vk << " from " << c.life;
        // The redraw comes even when life is already at its bound.
        EXPECT_EQ(fakeConsole.redraws, 1);
    }
}

TEST(CtrlKeys, MapMemoryIsForgottenAndRevealed) {
    setUpField(Mode::Ended);
    // One square seen beforehand gives S a mixed map, so it must set the flag everywhere rather
    // than flip it.
    cellAt(0, 0).seen = true;
    press('S', true);
    for (const Cell& cell : map.cells) EXPECT_TRUE(cell.seen);
    press('C', true);
    for (const Cell& cell : map.cells) EXPECT_FALSE(cell.seen);
    EXPECT_EQ(fakeConsole.redraws, 2);
}

TEST(CtrlKeys, TakeAllLootCreditsEveryPile) {
    for (Mode mode : {Mode::Free, Mode::Picking, Mode::Ended}) {
        setUpField(mode);
        game.loot = 7;
        // Leaves only the two piles below to be counted: 7 + 4 + 20 = 31.
        lootList.clear();
        lootList.push_back({{0, 0}, 4});
        lootList.push_back({{2, 2}, 20});
        press('W', true);
        EXPECT_EQ(game.loot, 31) << modeName(mode);
        EXPECT_TRUE(lootList.empty()) << modeName(mode);
        EXPECT_EQ(fakeConsole.redraws, 1) << modeName(mode);
    }
}

TEST(CtrlKeys, NewGameAndRestart) {
    for (Mode mode : {Mode::Free, Mode::Picking, Mode::Ended}) {
        setUpField(mode);
        // Past the first game: its help has been shown, and the generator runs on from its seed.
        helpShown = true;
        seedRandom(777);
        // Switched on so that the new game has something to clear.
        game.allLit = game.showAll = game.visibleOnly = true;
        showMessages = false;
        // The next game's seed is the generator's next output, so a run follows from its first seed.
        const RandomGenerator saved = randomGenerator;
        const uint32_t expectedSeed = randomNext();
        // Putting the saved generator back undoes the draw above, so the new game draws that same
        // number as its seed.
        randomGenerator = saved;
        press('N', true);
        EXPECT_EQ(currentSeed, expectedSeed) << modeName(mode);
        EXPECT_FALSE(game.gameOver || game.lockBeingPicked || game.allLit || game.showAll || game.visibleOnly)
            << modeName(mode);
        EXPECT_FALSE(showMessages) << "the message toggle outlives new games";
        // Set again because the new game cleared them. Restarting must clear them too, but keep
        // the seed instead of drawing another.
        game.gameOver = game.allLit = game.showAll = game.visibleOnly = true;
        press('R', true);
        EXPECT_EQ(currentSeed, expectedSeed) << modeName(mode);
        EXPECT_FALSE(game.gameOver || game.allLit || game.showAll || game.visibleOnly) << modeName(mode);
        EXPECT_EQ(fakeConsole.redraws, 2) << modeName(mode);
    }
}

TEST(PlainKeys, EscapeCancelsPickingOrQuits) {
    for (Mode mode : {Mode::Free, Mode::Picking, Mode::Ended}) {
        setUpField(mode);
        press(VK_ESCAPE);
        EXPECT_EQ(game.lockBeingPicked, nullptr) << modeName(mode);
        // While a lock is being picked, Escape only drops the lock and redraws; in the other modes
        // it asks to quit, without a redraw.
        EXPECT_EQ(fakeConsole.quits, mode == Mode::Picking ? 0 : 1) << modeName(mode);
        EXPECT_EQ(fakeConsole.redraws, mode == Mode::Picking ? 1 : 0) << modeName(mode);
    }
}

TEST(PlainKeys, SpaceAndHelpToggleMessages) {
    // One field serves the whole test: each press builds on the state left by the one before, so
    // the order matters.
    setUpField(Mode::Ended);
    press(VK_SPACE);
    EXPECT_FALSE(showMessages);
    press(VK_SPACE);
    EXPECT_TRUE(showMessages);

    // Messages shown: F1 only hides them; the help comes with the second F1.
    statusMessage = "The door is now closed.";
    press(VK_F1);
    EXPECT_FALSE(showMessages);
    EXPECT_TRUE(popupList.empty());
    press(VK_F1);
    EXPECT_TRUE(showMessages);
    // Bringing up the help also clears the message set above.
    EXPECT_EQ(statusMessage, "");
    // Stops the test here if the count is wrong, since the next lines read the first popup.
    ASSERT_EQ(popupList.size(), 1u);
    EXPECT_EQ(popupList[0].kind, PopupKind::FullScreen);
    EXPECT_EQ(popupList[0].text, helpText);
    press(VK_F1);
    EXPECT_FALSE(showMessages);
    EXPECT_EQ(popupList.size(), 1u) << "hiding keeps the popups";
    // Two presses of Space and three of F1, one redraw each.
    EXPECT_EQ(fakeConsole.redraws, 5);
}

TEST(PlainKeys, ChartAndCaptureToggles) {
    setUpField(Mode::Ended);
    press(VK_F2);
    EXPECT_TRUE(showCharacterChart);
    press(VK_F2);
    EXPECT_FALSE(showCharacterChart);
    EXPECT_EQ(fakeConsole.redraws, 2);
    // Capture waits for the next paint rather than asking for one.
    press(VK_F3);
    EXPECT_TRUE(frameCaptureOn);
    // Still the two redraws from F2, so the capture key added none.
    EXPECT_EQ(fakeConsole.redraws, 2);
    press(VK_F3);
    EXPECT_FALSE(frameCaptureOn);
}
