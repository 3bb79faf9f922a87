#include "platform/web/keymap.h"

#include "console/vk.h"

namespace {

// clang-format off
struct CodeKey { std::string_view code; int virtualKey; };

// Keys whose code does not depend on the keyboard layout or on NumLock.
constexpr CodeKey fixedKeys[] = {
    {"Escape", VK_ESCAPE},        {"Space", VK_SPACE},          {"Enter", VK_RETURN},
    {"NumpadEnter", VK_RETURN},   {"Tab", VK_TAB},              {"Backspace", VK_BACK},
    {"ArrowUp", VK_UP},           {"ArrowDown", VK_DOWN},       {"ArrowLeft", VK_LEFT},
    {"ArrowRight", VK_RIGHT},     {"Home", VK_HOME},            {"End", VK_END},
    {"PageUp", VK_PRIOR},         {"PageDown", VK_NEXT},        {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},        {"NumpadAdd", VK_ADD},        {"NumpadSubtract", VK_SUBTRACT},
    {"NumpadMultiply", VK_MULTIPLY}, {"NumpadDivide", VK_DIVIDE},
    {"ShiftLeft", VK_SHIFT},      {"ShiftRight", VK_SHIFT},     {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL}, {"AltLeft", VK_MENU},         {"AltRight", VK_MENU},
    {"MetaLeft", VK_LWIN},        {"MetaRight", VK_RWIN},       {"ContextMenu", VK_APPS},
    {"CapsLock", 0x14},           {"NumLock", VK_NUMLOCK},      {"ScrollLock", VK_SCROLL},
    {"Pause", 0x13},
    {"F1", VK_F1}, {"F2", VK_F2}, {"F3", VK_F3},   {"F4", VK_F4},   {"F5", VK_F5},   {"F6", VK_F6},
    {"F7", VK_F7}, {"F8", VK_F8}, {"F9", VK_F9}, {"F10", VK_F10}, {"F11", VK_F11}, {"F12", VK_F12},
    // Punctuation by position, as Windows' OEM codes are on a US layout.
    {"Semicolon", 0xBA},   {"Equal", 0xBB},        {"Comma", 0xBC},        {"Minus", 0xBD},
    {"Period", 0xBE},      {"Slash", 0xBF},        {"Backquote", 0xC0},    {"BracketLeft", 0xDB},
    {"Backslash", 0xDC},   {"BracketRight", 0xDD}, {"Quote", 0xDE},        {"IntlBackslash", 0xE2},
};

// The keypad: digits with NumLock on, the navigation keys printed on it with NumLock off.
struct KeypadKey { std::string_view code; int numLockOn, numLockOff; };
constexpr KeypadKey keypadKeys[] = {
    {"Numpad0", VK_NUMPAD0, VK_INSERT},
    {"Numpad1", VK_NUMPAD1, VK_END},
    {"Numpad2", VK_NUMPAD2, VK_DOWN},
    {"Numpad3", VK_NUMPAD3, VK_NEXT},
    {"Numpad4", VK_NUMPAD4, VK_LEFT},
    {"Numpad5", VK_NUMPAD5, VK_CLEAR},
    {"Numpad6", VK_NUMPAD6, VK_RIGHT},
    {"Numpad7", VK_NUMPAD7, VK_HOME},
    {"Numpad8", VK_NUMPAD8, VK_UP},
    {"Numpad9", VK_NUMPAD9, VK_PRIOR},
    {"NumpadDecimal", VK_DECIMAL, VK_DELETE},
};
// clang-format on

// What a keypad key types with NumLock on; Shift or NumLock off turn it into a navigation key.
bool typesDigit(std::string_view key) {
    return key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || key[0] == '.' || key[0] == ',');
}

int suffixOf(std::string_view code, std::string_view prefix, char first, char last) {
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return 0;
    const char c = code.back();
    return c >= first && c <= last ? c : 0;
}

}  // namespace

int virtualKeyOf(std::string_view key, std::string_view code) {
    for (const KeypadKey& k : keypadKeys)
        if (k.code == code) return typesDigit(key) ? k.numLockOn : k.numLockOff;
    for (const CodeKey& k : fixedKeys)
        if (k.code == code) return k.virtualKey;
    // Letters go by the layout, as Windows' codes do.
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return key[0] - 'a' + 'A';
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key[0];
    // The digit row is digits on every layout, shifted or not.
    if (const int digit = suffixOf(code, "Digit", '0', '9')) return digit;
    // A key without a Latin letter keeps the letter of its position.
    if (const int letter = suffixOf(code, "Key", 'A', 'Z')) return letter;
    return 0;
}

bool browserKeepsKey(std::string_view code, bool ctrl, bool alt, bool meta) {
    if (meta || code == "F5" || code == "F10" || code == "F11" || code == "F12") return true;
    // Ctrl makes an Alt chord an ordinary key, as on Windows.
    const bool altKey = code == "AltLeft" || code == "AltRight";
    return (alt || altKey) && !ctrl;
}
