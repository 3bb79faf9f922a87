/*
 * Converts steps to keypad key codes, key records to names, and files of names to key records. A
 * file is read whole and parsed before the first key is appended, so a failure leaves the caller's
 * list as it was.
 */
#include "tools/winplan/run_keys.h"

#include <fstream>
#include <iterator>

#include "console/vk.h"
#include "platform/headless/keynames.h"

namespace {
// Index i stands for VK_NUMPAD1 + i, so the order must follow the keypad from its lowest row up:
// (1, 0) at index 5 gives VK_NUMPAD6.
constexpr Point keypadSteps[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
}

int keypadKey(Point step) {
    for (int i = 0; i < 9; ++i)
        if (keypadSteps[i] == step) return VK_NUMPAD1 + i;
    return VK_NUMPAD5;
}

std::string keyName(const KeyRecord& key) { return keyPressName({key.vk, key.ctrl}); }

bool readKeyNames(const char* path, std::vector<KeyRecord>& keys, std::string& bad) {
    std::ifstream in(path);
    if (!in) {
        bad = path;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int line = 0;
    const auto presses = parseKeyText(text, bad, line);
    if (!presses) return false;
    for (const KeyPress& press : *presses) keys.push_back({press.vk, press.ctrl});
    return true;
}
