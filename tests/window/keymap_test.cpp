// SDL key events become the Windows virtual-key codes the game's key tables are written against.
#include "platform/sdl/keymap.h"

#include <gtest/gtest.h>

#include "console/vk.h"

namespace {

// One key event and the code expected for it. The rows fill this struct by position, so reordering
// the fields means reordering every row in the three tests that use it.
struct Case {
    // The keycode the layout gives the key. It decides for Latin letters: SDLK_q on SDL_SCANCODE_A
    // must give 'Q', not 'A'.
    SDL_Keycode sym;
    // The key's physical position, which decides where the keycode cannot: 0x3b1 on SDL_SCANCODE_A
    // still gives 'A'.
    SDL_Scancode scancode;
    // KMOD_ bits joined with |. In these rows only NumLock and Shift ever change a result, and
    // only on the keypad.
    Uint16 mod;
    // Letters and digits are their own upper-case ASCII values; 0 means the key has no code.
    int virtualKey;
};

// Checks the half-open range [begin, end), so tables of different lengths share one loop.
// EXPECT_EQ lets the remaining rows run after a mismatch. Every failure is reported from the same
// line here, so the printed scancode, sym and mod are what identify the row.
void expectKeys(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(virtualKeyOf(c->sym, c->scancode, c->mod), c->virtualKey)
            << "scancode " << c->scancode << " sym " << c->sym << " mod " << c->mod;
}

}  // namespace

// A digit needs NumLock on and Shift up; any other mix gives the navigation key. For keypad 8,
// KMOD_NUM gives VK_NUMPAD8, while KMOD_NUM with Shift, Shift alone and no modifier all give
// VK_UP. Shift therefore does not act as a toggle. Ctrl changes nothing, and plus and minus ignore
// both NumLock and Shift.
TEST(KeyMap, KeypadFollowsNumLock) {
    // The keypad's own keycodes do not change with NumLock; its meaning does.
    const Case cases[] = {
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, VK_NUMPAD0},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, VK_NUMPAD1},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, VK_NUMPAD5},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, VK_NUMPAD9},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LCTRL, VK_NUMPAD8},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, VK_INSERT},
        {SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, VK_END},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, VK_DOWN},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, VK_NEXT},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, VK_LEFT},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, VK_CLEAR},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, VK_RIGHT},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, VK_HOME},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, VK_UP},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, VK_PRIOR},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, VK_DELETE},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_LCTRL, VK_UP},
        // Shift undoes NumLock, and does nothing more without it.
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, VK_UP},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM | KMOD_RSHIFT, VK_INSERT},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM | KMOD_LSHIFT, VK_CLEAR},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NUM | KMOD_LSHIFT | KMOD_LCTRL, VK_NEXT},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM | KMOD_LSHIFT, VK_DELETE},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_LSHIFT, VK_UP},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM | KMOD_LSHIFT, VK_ADD},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NONE, VK_ADD},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, VK_ADD},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_NONE, VK_SUBTRACT},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_NUM, VK_SUBTRACT},
    };
    // The array's own type supplies its length, so a row can be added without updating a count.
    expectKeys(std::begin(cases), std::end(cases));
}

// Letters and digits use opposite rules. A Latin keycode beats the position, but on the digit row
// the position beats the keycode, so SDLK_AMPERSAND on SDL_SCANCODE_1 is '1'. Falling back to a
// letter's position must not swallow punctuation: SDLK_COMMA on SDL_SCANCODE_M stays 0xBC rather
// than becoming 'M'.
TEST(KeyMap, LettersAndDigits) {
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_NONE, 'Z'},
        {SDLK_k, SDL_SCANCODE_K, KMOD_LSHIFT, 'K'},  // upper-case codes, shifted or not
        {SDLK_u, SDL_SCANCODE_U, KMOD_LCTRL, 'U'},
        {SDLK_q, SDL_SCANCODE_A, KMOD_NONE, 'Q'},       // a layout that moves letters
        {0x3b1, SDL_SCANCODE_A, KMOD_NONE, 'A'},        // a key without a Latin letter
        {SDLK_COMMA, SDL_SCANCODE_M, KMOD_NONE, 0xBC},  // punctuation where a letter would be
        {SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0'},
        {SDLK_1, SDL_SCANCODE_1, KMOD_NONE, '1'},
        {SDLK_9, SDL_SCANCODE_9, KMOD_NONE, '9'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1'},  // digit row of a layout with symbols on top
        {SDLK_8, SDL_SCANCODE_8, KMOD_RCTRL, '8'},
    };
    expectKeys(std::begin(cases), std::end(cases));
}

// Left and right Shift share one code, as do the two Ctrl keys, but the two GUI keys stay
// distinct. The Down and Home rows carry KMOD_NUM to show that NumLock leaves the separate
// navigation keys alone.
TEST(KeyMap, NavigationFunctionAndModifierKeys) {
    const Case cases[] = {
        {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NUM, VK_DOWN},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NUM, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_NEXT},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, VK_F1},
        {SDLK_F3, SDL_SCANCODE_F3, KMOD_NONE, VK_F3},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, VK_F12},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, VK_NUMLOCK},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, VK_CONTROL},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, KMOD_LGUI, VK_LWIN},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, KMOD_RGUI, VK_RWIN},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, KMOD_NONE, VK_APPS},
        {SDLK_F13, SDL_SCANCODE_F13, KMOD_NONE, 0},  // no code: never reaches the game
    };
    expectKeys(std::begin(cases), std::end(cases));
}

// F10 counts as a system key whatever is held, even Ctrl with Alt, so it has to be decided before
// the Ctrl exception. Otherwise either Alt makes a system key unless either Ctrl is down.
TEST(KeyMap, SystemKeysNeverReachTheGame) {
    const struct {
        // Needed as well as the modifiers: the release of Alt arrives with KMOD_NONE, and only the
        // scancode shows that it is Alt.
        SDL_Scancode scancode;
        Uint16 mod;
        bool system;
    } cases[] = {
        // F10 with or without anything held.
        {SDL_SCANCODE_F10, KMOD_NONE, true},
        {SDL_SCANCODE_F10, KMOD_LCTRL, true},
        {SDL_SCANCODE_F10, KMOD_LSHIFT, true},
        {SDL_SCANCODE_F10, KMOD_LCTRL | KMOD_LALT, true},
        // Alt, and keys held with it, without Ctrl.
        {SDL_SCANCODE_LALT, KMOD_LALT, true},
        {SDL_SCANCODE_LALT, KMOD_NONE, true},  // its release
        {SDL_SCANCODE_RALT, KMOD_RALT, true},
        {SDL_SCANCODE_X, KMOD_LALT, true},
        {SDL_SCANCODE_X, KMOD_LALT | KMOD_LSHIFT, true},
        {SDL_SCANCODE_KP_8, KMOD_RALT | KMOD_NUM, true},
        // With Ctrl held too, Alt and its chords are ordinary keys.
        {SDL_SCANCODE_LALT, KMOD_LCTRL | KMOD_LALT, false},
        {SDL_SCANCODE_LALT, KMOD_LCTRL, false},  // its release while Ctrl is held
        {SDL_SCANCODE_RALT, KMOD_RCTRL | KMOD_RALT, false},
        {SDL_SCANCODE_LCTRL, KMOD_LCTRL | KMOD_LALT, false},
        {SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LALT, false},
        {SDL_SCANCODE_X, KMOD_RCTRL | KMOD_LALT, false},
        {SDL_SCANCODE_KP_8, KMOD_LCTRL | KMOD_RALT | KMOD_NUM, false},
        // Neither Alt nor F10.
        {SDL_SCANCODE_F9, KMOD_NONE, false},
        {SDL_SCANCODE_X, KMOD_LCTRL, false},
        {SDL_SCANCODE_X, KMOD_LSHIFT, false},
        {SDL_SCANCODE_ESCAPE, KMOD_NUM, false},
    };
    // The row type has no name, hence auto.
    for (auto c : cases)
        EXPECT_EQ(isSystemKey(c.scancode, c.mod), c.system) << "scancode " << c.scancode << " mod " << c.mod;
}
