#include "platform/tty/keys.h"

#include <curses.h>
#include <term.h>
// term.h names capabilities as macros that clash with ordinary words.
#undef columns
#undef lines

#include <cstdio>
#include <map>

#include "console/vk.h"

// Codes of our own for the sequences curses learns here, above any it hands out itself.
static int nextCode = 0x4000;
static std::map<int, TtyKey> learned;

static void learn(const char* sequence, int vk, bool ctrl) {
    if (!sequence || sequence == reinterpret_cast<const char*>(-1) || !*sequence) return;
    const int known = key_defined(sequence);
    if (known > 0) {
        // Known under a code of curses' own (kUP5 and the like) or learned already.
        if (!learned.count(known)) learned[known] = {TtyKey::Game, vk, ctrl};
        return;
    }
    if (known < 0) return;  // the start of a longer sequence that is already a key
    const int code = nextCode++;
    if (define_key(sequence, code) == OK) learned[code] = {TtyKey::Game, vk, ctrl};
}

// The navigation keys with Ctrl: the terminfo names, then the sequences xterm sends.
struct NavigationKey {
    const char* capability;
    const char* xterm;
    int vk;
};
static const NavigationKey controlNavigation[] = {
    {"kUP5", "\033[1;5A", VK_UP},     {"kDN5", "\033[1;5B", VK_DOWN},  {"kRIT5", "\033[1;5C", VK_RIGHT},
    {"kLFT5", "\033[1;5D", VK_LEFT},  {"kHOM5", "\033[1;5H", VK_HOME}, {"kEND5", "\033[1;5F", VK_END},
    {"kPRV5", "\033[5;5~", VK_PRIOR}, {"kNXT5", "\033[6;5~", VK_NEXT},
};

// The game's key for a character, with or without Ctrl; 0 for none.
static int vkOfCharacter(int c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
        case ' ':
            return VK_SPACE;
        case '\t':
            return VK_TAB;
        case '\r':
            return VK_RETURN;
        case 27:
            return VK_ESCAPE;
        case '+':
            return VK_ADD;
        case '-':
            return VK_SUBTRACT;
        case 127:
            return VK_BACK;
    }
    return 0;
}

// The keypad in application mode, as xterm sends it whatever NumLock says.
struct KeypadKey {
    const char* sequence;
    int vk;
};
static const KeypadKey keypadKeys[] = {
    {"\033Op", VK_NUMPAD0},  {"\033Oq", VK_NUMPAD1}, {"\033Or", VK_NUMPAD2}, {"\033Os", VK_NUMPAD3},
    {"\033Ot", VK_NUMPAD4},  {"\033Ou", VK_NUMPAD5}, {"\033Ov", VK_NUMPAD6}, {"\033Ow", VK_NUMPAD7},
    {"\033Ox", VK_NUMPAD8},  {"\033Oy", VK_NUMPAD9}, {"\033Ok", VK_ADD},     {"\033Om", VK_SUBTRACT},
    {"\033Oj", VK_MULTIPLY}, {"\033Oo", VK_DIVIDE},  {"\033On", VK_DECIMAL}, {"\033OM", VK_RETURN},
};

void defineControlKeys() {
    for (const KeypadKey& key : keypadKeys) learn(key.sequence, key.vk, false);
    for (const NavigationKey& key : controlNavigation) {
        learn(tigetstr(key.capability), key.vk, true);
        learn(key.xterm, key.vk, true);
    }
    // modifyOtherKeys sends Ctrl (5) and Ctrl+Shift (6) with a character in either of two forms.
    char sequence[32];
    for (int c = 1; c < 128; ++c) {
        const int vk = vkOfCharacter(c);
        if (!vk) continue;
        for (int modifier : {5, 6}) {
            std::snprintf(sequence, sizeof sequence, "\033[27;%d;%d~", modifier, c);
            learn(sequence, vk, true);
            std::snprintf(sequence, sizeof sequence, "\033[%d;%du", c, modifier);
            learn(sequence, vk, true);
        }
    }
}

TtyKey translateKey(int code) {
    if (const auto found = learned.find(code); found != learned.end()) {
        TtyKey key = found->second;
        if (key.ctrl && key.vk == 'X') key.kind = TtyKey::Prefix;
        return key;
    }
    const auto game = [](int vk, bool ctrl = false) { return TtyKey{TtyKey::Game, vk, ctrl}; };
    switch (code) {
        case KEY_RESIZE:
            return {TtyKey::Resize, 0, false};
        case KEY_UP:
            return game(VK_UP);
        case KEY_DOWN:
            return game(VK_DOWN);
        case KEY_LEFT:
            return game(VK_LEFT);
        case KEY_RIGHT:
            return game(VK_RIGHT);
        case KEY_HOME:
        case KEY_A1:  // the keypad's 7 in application mode
            return game(VK_HOME);
        case KEY_END:
        case KEY_C1:
            return game(VK_END);
        case KEY_PPAGE:
        case KEY_A3:
            return game(VK_PRIOR);
        case KEY_NPAGE:
        case KEY_C3:
            return game(VK_NEXT);
        case KEY_B2:
            return game(VK_CLEAR);
        case KEY_ENTER:
            return game(VK_RETURN);
        case KEY_BACKSPACE:
            return game(VK_BACK);
        case KEY_IC:
            return game(VK_INSERT);
        case KEY_DC:
            return game(VK_DELETE);
        case prefixControlCode:
            return {TtyKey::Prefix, 0, false};
        case 0:
            return game(VK_SPACE, true);  // Ctrl+Space, or Ctrl+2
        case '\n':
            return game('J', true);  // Enter is '\r' in raw mode, so this is Ctrl+J
        case 0x1C:
        case 0x1D:
        case 0x1E:
            return game('4' + (code - 0x1C), true);  // xterm's Ctrl+4, Ctrl+5, Ctrl+6
        case 0x1F:
            return game('7', true);  // xterm's Ctrl+7
    }
    if (code >= KEY_F(1) && code <= KEY_F(12)) return game(VK_F1 + (code - KEY_F(1)));
    if (code >= 1 && code <= 26 && code != '\t' && code != '\r' && code != '\b')
        return game('A' + code - 1, true);
    if (code == '\b') return game('H', true);
    if (code < 0 || code > 127) return {};
    if (const int vk = vkOfCharacter(code)) return game(vk);
    return {};
}
