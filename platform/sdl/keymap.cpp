#include "platform/sdl/keymap.h"

#include "console/vk.h"

// clang-format off
struct ScancodeKey { SDL_Scancode scancode; int virtualKey; };

// Keys whose code does not depend on the keyboard layout or on NumLock.
constexpr ScancodeKey fixedKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},     {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_TAB, VK_TAB},           {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_UP, VK_UP},             {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_LEFT, VK_LEFT},         {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_HOME, VK_HOME},         {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},      {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},       {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},     {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},         {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},         {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_CAPSLOCK, 0x14},        {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, 0x13},
};

// The keypad: digits with NumLock on, the navigation keys printed on it with NumLock off.
struct KeypadKey { SDL_Scancode scancode; int numLockOn, numLockOff; };
constexpr KeypadKey keypadKeys[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
};

// Punctuation follows the character the layout puts on the key, as Windows' OEM codes do.
struct SymbolKey { SDL_Keycode sym; int virtualKey; };
constexpr SymbolKey symbolKeys[] = {
    {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},       {SDLK_COMMA, 0xBC},        {SDLK_MINUS, 0xBD},
    {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},        {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},
    {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
};
// clang-format on

int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    // Shift turns NumLock's digits back into the navigation keys, as on Windows.
    const bool digits = (mod & KMOD_NUM) && !(mod & KMOD_SHIFT);
    for (const KeypadKey& k : keypadKeys)
        if (k.scancode == scancode) return digits ? k.numLockOn : k.numLockOff;
    for (const ScancodeKey& k : fixedKeys)
        if (k.scancode == scancode) return k.virtualKey;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    // Letters and punctuation go by the layout, as Windows' codes do.
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    // The digit row is digits on every layout, shifted or not.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    for (const SymbolKey& k : symbolKeys)
        if (k.sym == sym) return k.virtualKey;
    // A key without a Latin letter keeps the letter of its position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    return 0;
}

bool isSystemKey(SDL_Scancode scancode, Uint16 mod) {
    if (scancode == SDL_SCANCODE_F10) return true;
    // Ctrl makes an Alt chord an ordinary key; the Alt key's own release no longer has Alt in mod.
    const bool alt = (mod & KMOD_ALT) || scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
    return alt && !(mod & KMOD_CTRL);
}
