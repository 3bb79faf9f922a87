// Browser key events become the Windows virtual-key codes the game's key tables are written against.
#include "platform/web/keymap.h"

#include <gtest/gtest.h>

#include "console/vk.h"

TEST(WebKeyMap, KeysBecomeVirtualKeys) {
    struct Case {
        const char* key;
        const char* code;
        int virtualKey;
    };
    // clang-format off
    const Case cases[] = {
        // The keypad: NumLock on types digits, off (or with Shift) it is the keys printed on it.
        {"8", "Numpad8", VK_NUMPAD8},          {"ArrowUp", "Numpad8", VK_UP},
        {"1", "Numpad1", VK_NUMPAD1},          {"End", "Numpad1", VK_END},
        {"3", "Numpad3", VK_NUMPAD3},          {"PageDown", "Numpad3", VK_NEXT},
        {"7", "Numpad7", VK_NUMPAD7},          {"Home", "Numpad7", VK_HOME},
        {"9", "Numpad9", VK_NUMPAD9},          {"PageUp", "Numpad9", VK_PRIOR},
        {"5", "Numpad5", VK_NUMPAD5},          {"Clear", "Numpad5", VK_CLEAR},
        {"Unidentified", "Numpad5", VK_CLEAR}, {"0", "Numpad0", VK_NUMPAD0},
        {"Insert", "Numpad0", VK_INSERT},      {",", "NumpadDecimal", VK_DECIMAL},
        {".", "NumpadDecimal", VK_DECIMAL},    {"Delete", "NumpadDecimal", VK_DELETE},
        {"+", "NumpadAdd", VK_ADD},            {"-", "NumpadSubtract", VK_SUBTRACT},
        {"Enter", "NumpadEnter", VK_RETURN},
        // The navigation block.
        {"ArrowLeft", "ArrowLeft", VK_LEFT},   {"ArrowRight", "ArrowRight", VK_RIGHT},
        {"ArrowDown", "ArrowDown", VK_DOWN},   {"Home", "Home", VK_HOME},
        {"End", "End", VK_END},                {"PageUp", "PageUp", VK_PRIOR},
        {"PageDown", "PageDown", VK_NEXT},
        // Letters follow the layout; a letter that is not Latin keeps its key's position.
        {"k", "KeyK", 'K'},                    {"K", "KeyK", 'K'},
        {"a", "KeyQ", 'A'},                    {"\xD0\xBB", "KeyK", 'K'},
        // Digits go by position, whatever the layout types on them.
        {"7", "Digit7", '7'},                  {"&", "Digit1", '1'},
        {"0", "Digit0", '0'},
        // Function keys, Esc, Space, the main row's + and -, and modifiers.
        {"F1", "F1", VK_F1},                   {"F2", "F2", VK_F2},
        {"F3", "F3", VK_F3},                   {"Escape", "Escape", VK_ESCAPE},
        {" ", "Space", VK_SPACE},              {"-", "Minus", 0xBD},
        {"+", "Equal", 0xBB},                  {"Control", "ControlLeft", VK_CONTROL},
        {"Shift", "ShiftRight", VK_SHIFT},
        // Keys with no code.
        {"Unidentified", "", 0},               {"KanaMode", "Lang1", 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyOf(c.key, c.code), c.virtualKey) << "key " << c.key << " code " << c.code;
}

TEST(WebKeyMap, BrowserKeepsItsOwnKeys) {
    struct Case {
        const char* code;
        bool ctrl, alt, meta;
        bool kept;
    };
    // clang-format off
    const Case cases[] = {
        {"KeyN",       false, false, false, false},
        {"KeyN",       true,  false, false, false},
        {"ArrowRight", true,  false, false, false},
        {"F1",         false, false, false, false},
        {"F3",         false, false, false, false},
        {"F5",         false, false, false, true },
        {"F10",        false, false, false, true },
        {"F11",        false, false, false, true },
        {"F12",        false, false, false, true },
        {"KeyD",       false, true,  false, true },
        {"AltLeft",    false, false, false, true },
        {"KeyD",       true,  true,  false, false},
        {"KeyC",       false, false, true,  true },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(browserKeepsKey(c.code, c.ctrl, c.alt, c.meta), c.kept)
            << c.code << " ctrl " << c.ctrl << " alt " << c.alt << " meta " << c.meta;
}
