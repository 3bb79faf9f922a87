/*
 * Turns the thief's moves into key presses and hands keys to the headless frame loop through the
 * global `script`. startRun comes first, then the caller starts the game, and after that keyFor
 * and pressAlone alternate.
 */
#include "bench/thief_keys.h"

#include <utility>

#include "console/console.h"
#include "console/vk.h"
#include "game/state.h"
#include "view/view.h"

namespace {

// Each step's key in the three ways players give it: the arrows and navigation keys, the keypad,
// and the letter block.
struct StepKeys {
    // y grows upwards: {0, 1} is the up arrow.
    Point step;
    int navigation, keypad, letter;
};
// clang-format off
constexpr StepKeys stepKeys[9] = {
//    step        navigation  keypad      letter
    { {-1,  1},   VK_HOME,    VK_NUMPAD7, '7' },
    { { 0,  1},   VK_UP,      VK_NUMPAD8, '8' },
    { { 1,  1},   VK_PRIOR,   VK_NUMPAD9, '9' },
    { {-1,  0},   VK_LEFT,    VK_NUMPAD4, 'U' },
    { { 0,  0},   VK_CLEAR,   VK_NUMPAD5, 'I' },
    { { 1,  0},   VK_RIGHT,   VK_NUMPAD6, 'O' },
    { {-1, -1},   VK_END,     VK_NUMPAD1, 'J' },
    { { 0, -1},   VK_DOWN,    VK_NUMPAD2, 'K' },
    { { 1, -1},   VK_NEXT,    VK_NUMPAD3, 'L' },
};
// clang-format on

int stepKey(Thief& thief, Point step) {
    // Rolls 0 to 4 pick navigation, 5 to 7 the keypad, 8 and 9 the letters: a 6 with {1, 0} gives
    // VK_NUMPAD6.
    const uint32_t family = thiefRandom(thief, 10);
    for (const StepKeys& keys : stepKeys)
        if (keys.step == step) return family < 5 ? keys.navigation : family < 8 ? keys.keypad : keys.letter;
    return VK_CLEAR;
}

}  // namespace

KeyPress keyFor(Thief& thief, const PlayerMove& move) {
    switch (move.kind) {
        case PlayerMove::Step:
            return {stepKey(thief, move.step), false};
        case PlayerMove::Act:
            return {stepKey(thief, move.step), true};
        case PlayerMove::Wait:
            return {stepKey(thief, {0, 0}), false};
        case PlayerMove::Pin:
            // Pins count from 0 and keys from 1, so pin 4 becomes VK_NUMPAD5 or '5'.
            return {thiefRandom(thief, 2) ? VK_NUMPAD1 + move.pin : '1' + move.pin, false};
        case PlayerMove::Cancel:
            break;
    }
    return {VK_ESCAPE, false};
}

// Replaces the whole script and clears the paint hook, so a caller sets the script's size and
// framePainted afterwards.
void startRun(uint32_t seed, std::vector<KeyPress> keys) {
    helpShown = false;
    showMessages = true;
    useNumpadNames = true;
    showCharacterChart = false;
    script = Script{};
    script.seed = seed;
    script.keys = std::move(keys);
    framePainted = nullptr;
    runError.clear();
}

void pressAlone(KeyPress key) {
    // Only the keys change; the seed and size stay as set for the run.
    script.keys = {key};
    runFrameLoop();
}
