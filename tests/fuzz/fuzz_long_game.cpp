// Long games from a few bytes: the first byte picks the seed, then each byte is a command, most
// with a count byte after it, so that a short input plays thousands of turns. The keys go through
// the key handler with the invariants after every one, the game is recorded, and playing the
// recording back must give the same game.
//
//   0x00-0x5F  walk: direction b % 8 in key family b / 8 % 3, 1 + count steps, until a step is refused
//   0x60-0x7F  wait: 1 + count turns, family b % 3
//   0x80-0x9F  act: Ctrl and direction b % 8 on the square beside the player, family b / 8 % 3
//   0xA0-0xBF  pick: b & 31 below 9 is that lock digit on the keypad, below 18 the digit key of
//              (b & 31) - 9, and above that the lock's next right pin, as a player who read its note
//   0xC0-0xEF  a view or gauge key: the messages, the help, the chart, the map and light toggles,
//              the gauges, the frame capture, Esc
//   0xF0-0xFF  Ctrl+R, the same game again (even b), or Ctrl+N, the next game (odd b)
#include <cstddef>
#include <cstdint>

#include "console/vk.h"
#include "game/state.h"
#include "tests/fuzz/fuzz_common.h"
#include "tests/key_driver.h"
#include "world/population.h"

namespace {

constexpr std::size_t cut = 512;
// Enough for the longest games the commands can make, short enough for a run of a few seconds.
constexpr int64_t maxPresses = 8000;

struct Key {
    int vk;
    bool ctrl;
};

// The eight steps, each in the three key families: the keypad, the grey keys, the digits and letters.
const int directionKeys[8][3] = {
    {VK_NUMPAD7, VK_HOME, '7'}, {VK_NUMPAD8, VK_UP, '8'},    {VK_NUMPAD9, VK_PRIOR, '9'},
    {VK_NUMPAD4, VK_LEFT, 'U'}, {VK_NUMPAD6, VK_RIGHT, 'O'}, {VK_NUMPAD1, VK_END, 'J'},
    {VK_NUMPAD2, VK_DOWN, 'K'}, {VK_NUMPAD3, VK_NEXT, 'L'},
};
const int waitKeys[3] = {VK_NUMPAD5, VK_CLEAR, 'I'};
// Lock digit d on the keypad, and on the digit keys.
const int keypadDigits[9] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
                             VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9};
const Key viewKeys[] = {{VK_SPACE, false},   {VK_F1, false}, {VK_F2, false},    {'A', true}, {'C', true},
                        {'D', true},         {'S', true},    {'V', true},       {'W', true}, {VK_ADD, true},
                        {VK_SUBTRACT, true}, {VK_F3, false}, {VK_ESCAPE, false}};

struct Player {
    int64_t presses = 0;

    bool done() const { return presses >= maxPresses || quitRequested(); }
    void press(int vk, bool ctrl) { pressCheckedKey(vk, ctrl, ++presses, "commands"); }

    void walk(int vk, int steps) {
        for (int i = 0; i < steps && !done() && !game.gameOver; ++i) {
            const Point before = game.player;
            press(vk, false);
            if (game.player == before) return;  // a bump, a prompt or a lock: walking on repeats it
        }
    }
    void wait(int vk, int turns) {
        for (int i = 0; i < turns && !done() && !game.gameOver; ++i) press(vk, false);
    }
    void pick(int code) {
        if (code < 9) {
            press(keypadDigits[code], false);
        } else if (code < 18) {
            press('1' + code - 9, false);
        } else if (const Lock* lock = game.lockBeingPicked; lock && lock->combination) {
            const std::size_t next = std::size_t(game.pickProgress);
            if (next >= lock->combination->pins.size()) return;
            const int32_t pin = lock->combination->pins[next];
            if (pin >= 0 && pin < 9) press(keypadDigits[pin], false);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    requireMaxLenIsCut(*argc, *argv, cut);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if (size > cut) size = cut;
    static const std::string path = scratchLogPath("fuzz-long-game");
    if (startRecordedGame(path, data[0])) {
        Player player;
        for (std::size_t i = 1; i < size && !player.done();) {
            const uint8_t b = data[i++];
            auto count = [&] { return i < size ? 1 + int(data[i++]) : 1; };
            if (b < 0x60) {
                player.walk(directionKeys[b % 8][b / 8 % 3], count());
            } else if (b < 0x80) {
                player.wait(waitKeys[b % 3], count());
            } else if (b < 0xA0) {
                player.press(directionKeys[b % 8][b / 8 % 3], true);
            } else if (b < 0xC0) {
                player.pick(b & 31);
            } else if (b < 0xF0) {
                const Key key = viewKeys[(b - 0xC0) % std::size(viewKeys)];
                player.press(key.vk, key.ctrl);
            } else {
                player.press(b % 2 == 0 ? 'R' : 'N', true);
            }
        }
        requireSameReplay(path);
    }
    endInput();
    return 0;
}
