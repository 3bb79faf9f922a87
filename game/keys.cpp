/*
 * Turns a key press into a game action. handleKey drops releases and lone modifiers, lets the key
 * log step consume or replace the press, and passes the result to dispatchGameKey, which picks the
 * Ctrl or the plain commands. Both sets search one direction table first, so moving, interacting
 * and lock digits share its rows. What a key then does depends on game.gameOver and
 * game.lockBeingPicked.
 */
#include "game/keys.h"

#include "actions/actions.h"
#include "console/capture.h"
#include "console/console.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/random.h"

namespace {

// digit: what the key enters while a lock is picked, or -1 when it enters nothing.
struct DirectionKey {
    int vk;
    // y grows upwards, so VK_UP is {0, 1}; {0, 0} marks the centre keys, which wait a turn.
    Point step;
    bool numpad;
    // Zero-based: the key marked 7 enters 6.
    int digit;
};

// clang-format off
constexpr DirectionKey directionKeys[] = {
//    key          step       numpad digit
    { VK_HOME,    {-1,  1},  true,  6 },
    { VK_NUMPAD7, {-1,  1},  true,  6 },
    { VK_UP,      { 0,  1},  true,  7 },
    { VK_NUMPAD8, { 0,  1},  true,  7 },
    { VK_PRIOR,   { 1,  1},  true,  8 },
    { VK_NUMPAD9, { 1,  1},  true,  8 },
    { VK_LEFT,    {-1,  0},  true,  3 },
    { VK_NUMPAD4, {-1,  0},  true,  3 },
    { VK_CLEAR,   { 0,  0},  true,  4 },
    { VK_NUMPAD5, { 0,  0},  true,  4 },
    { VK_RIGHT,   { 1,  0},  true,  5 },
    { VK_NUMPAD6, { 1,  0},  true,  5 },
    { VK_END,     {-1, -1},  true,  0 },
    { VK_NUMPAD1, {-1, -1},  true,  0 },
    { VK_DOWN,    { 0, -1},  true,  1 },
    { VK_NUMPAD2, { 0, -1},  true,  1 },
    { VK_NEXT,    { 1, -1},  true,  2 },
    { VK_NUMPAD3, { 1, -1},  true,  2 },
    { '7',        {-1,  1},  false, 6 },
    { '8',        { 0,  1},  false, 7 },
    { '9',        { 1,  1},  false, 8 },
    { 'U',        {-1,  0},  false, -1 },
    { 'I',        { 0,  0},  false, -1 },
    { 'O',        { 1,  0},  false, -1 },
    { 'J',        {-1, -1},  false, -1 },
    { 'K',        { 0, -1},  false, -1 },
    { 'L',        { 1, -1},  false, -1 },
};
// clang-format on

const DirectionKey* findDirectionKey(int vk) {
    for (const DirectionKey& key : directionKeys)
        if (key.vk == vk) return &key;
    // Null sends both dispatchers on to their other keys.
    return nullptr;
}

// Not the opposite of isPicking: once the game is over, both are false.
bool isFree() { return !game.gameOver && !game.lockBeingPicked; }
bool isPicking() { return !game.gameOver && game.lockBeingPicked; }

// The clearing has to come first: after advanceTurn it would wipe any message or noise the turn
// itself left.
void waitOneTurn() {
    beginPlayerAction();
    advanceTurn();
    requestRedraw();
}

void setAllSeen(bool seen) {
    for (Cell& cell : map.cells) cell.seen = seen;
}

void toggleShowAll() { game.showAll = !game.showAll; }
void forgetMap() { setAllSeen(false); }
void toggleAllLit() { game.allLit = !game.allLit; }
// The seed is drawn from the running game's generator before newGame reseeds it, so replaying the
// same keys leads to the same next game.
void startNextGame() { newGame(randomNext()); }
void restartGame() { newGame(currentSeed); }
void revealMap() { setAllSeen(true); }
void toggleVisibleOnly() { game.visibleOnly = !game.visibleOnly; }
void takeEveryPile() { game.loot += takeAllLoot(); }
void gainLife() { game.life = game.life + 1 < game.maxLife ? game.life + 1 : game.maxLife; }
// Stops at 0, so 1 becomes 0 and 0 stays. Ending the game is left to damagePlayer.
void loseLife() { game.life = game.life - 1 > 0 ? game.life - 1 : 0; }

// The Ctrl keys that work in every mode; each one is followed by a redraw.
struct CtrlCommand {
    int vk;
    void (*run)();
};

// clang-format off
constexpr CtrlCommand ctrlCommands[] = {
    { 'A',         toggleShowAll },
    { 'C',         forgetMap },
    { 'D',         toggleAllLit },
    { 'N',         startNextGame },
    { 'R',         restartGame },
    { 'S',         revealMap },
    { 'V',         toggleVisibleOnly },
    { 'W',         takeEveryPile },
    { VK_ADD,      gainLife },
    { VK_SUBTRACT, loseLife },
};
// clang-format on

void dispatchCtrl(int vk) {
    const DirectionKey* key = findDirectionKey(vk);
    // The centre keys have no Ctrl meaning: there is nothing to act on under the player.
    if (key && (key->step.x != 0 || key->step.y != 0)) {
        // The key family changes even when a picked lock or a finished game keeps the key from
        // acting.
        useNumpadNames = key->numpad;
        if (isFree()) interact(key->step.x, key->step.y, true);
        return;
    }
    for (const CtrlCommand& command : ctrlCommands) {
        if (command.vk != vk) continue;
        command.run();
        requestRedraw();
        return;
    }
    debugPrint("Key Ctrl+%d pressed\n", vk);
}

// Handles three families: the numpad with the arrow keys, the digits 7 to 9, and the letters.
// Numpad 7, for example, enters digit 6 while a lock is picked and otherwise moves the player by
// (-1, 1).
void dispatchDirection(const DirectionKey& key) {
    const bool centre = key.step.x == 0 && key.step.y == 0;
    if (key.numpad) {
        useNumpadNames = true;
        if (game.gameOver) return;
        if (game.lockBeingPicked) {
            pickLockDigit(key.digit);
        } else if (centre) {
            waitOneTurn();
        } else {
            movePlayer(key.step.x, key.step.y, false);
        }
        return;
    }
    if (key.digit >= 0) {
        // 7, 8 and 9 double as lock digits, and entering a digit keeps the prompts' key family.
        if (game.gameOver) return;
        if (game.lockBeingPicked) {
            pickLockDigit(key.digit);
            return;
        }
        useNumpadNames = false;
        movePlayer(key.step.x, key.step.y, false);
        return;
    }
    useNumpadNames = false;
    // Letters carry no lock digit, so while a lock is picked they change the prompts' key family
    // and nothing else.
    if (!isFree()) return;
    if (centre) {
        waitOneTurn();
    } else {
        movePlayer(key.step.x, key.step.y, false);
    }
}

void dispatchPlain(int vk) {
    if (const DirectionKey* key = findDirectionKey(vk)) {
        dispatchDirection(*key);
        return;
    }
    // 7, 8 and 9 were caught by the direction table above. Here '1' gives 0 and '6' gives 5, below
    // the 6 to 8 of those keys.
    if (vk >= '1' && vk <= '6') {
        if (isPicking()) pickLockDigit(vk - '1');
        return;
    }
    switch (vk) {
        case VK_ESCAPE:
            // endsPlayback in game/replay.cpp foretells which way this goes, so the two conditions
            // must change together.
            if (isPicking()) {
                game.lockBeingPicked = nullptr;
                requestRedraw();
            } else {
                requestQuit();
            }
            return;
        case VK_SPACE:
            showMessages = !showMessages;
            requestRedraw();
            return;
        case VK_F1:
            if (showMessages) {
                showMessages = false;
            } else {
                showHelp();
            }
            requestRedraw();
            return;
        case VK_F2:
            showCharacterChart = !showCharacterChart;
            requestRedraw();
            return;
        case VK_F3:
            // Capture starts with the next paint, whatever causes it.
            toggleFrameCapture();
            return;
        default:
            debugPrint("Key %d pressed\n", vk);
    }
}

}  // namespace

// gatherRunEvents filters its live keys with this too, so both agree on what counts as a key
// press.
bool isModifierKey(int vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS;
}

// Replays enter here, past handleKey and the key log step. Whatever a replay must reproduce
// belongs below this point, and ctrl has to come from the record, not the keyboard.
void dispatchGameKey(int vk, bool ctrl) {
    if (ctrl) {
        dispatchCtrl(vk);
    } else {
        dispatchPlain(vk);
    }
}

void handleKey(int virtualKey, bool down) {
    if (!down) return;
    // Modifiers only change other keys; on their own they are neither logged nor dispatched.
    if (isModifierKey(virtualKey)) return;
    // Copies, because keyLogStep takes both by reference and may put a played-back key in their
    // place.
    int vk = virtualKey;
    bool ctrl = isCtrlDown();
    if (!keyLogStep(vk, ctrl)) return;
    dispatchGameKey(vk, ctrl);
}
