// The terminal's keys as the game's: control codes, curses' key codes and the sequences taught
// to curses, on a curses screen that writes nowhere.
#include "platform/tty/keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "console/vk.h"

namespace {

// One screen serves the whole suite. newterm makes it curses' current screen, and the sequences
// taught by defineControlKeys and looked up with key_defined belong to that screen, so the tests
// share a single key table.
struct Screen : ::testing::Test {
    static void SetUpTestSuite() {
        out = std::fopen("/dev/null", "w");
        in = std::fopen("/dev/null", "r");
        screen = newterm("xterm-256color", out, in);
        ASSERT_NE(screen, nullptr);
        keypad(stdscr, TRUE);
        // Has to follow newterm, since curses keeps taught sequences with the current screen.
        defineControlKeys();
    }
    static void TearDownTestSuite() {
        endwin();
        delscreen(screen);
        // Closed only after delscreen, because the screen uses both streams until then.
        std::fclose(out);
        std::fclose(in);
    }
    static SCREEN* screen;
    static FILE *out, *in;
};
SCREEN* Screen::screen = nullptr;
FILE* Screen::out = nullptr;
FILE* Screen::in = nullptr;

// A failure here reports a line of this helper, not of the table, so what has to identify the
// case.
void expectKey(TtyKey key, int vk, bool ctrl, const char* what) {
    EXPECT_EQ(key.kind, TtyKey::Game) << what;
    EXPECT_EQ(key.vk, vk) << what;
    EXPECT_EQ(key.ctrl, ctrl) << what;
}

TEST_F(Screen, ControlCodesAreCtrlLetters) {
    struct Case {
        int code, vk;
        bool ctrl;
    };
    // Codes below 32 give the letter 64 places higher: 0x0E is 14, and 14 + 64 is 'N'. Tab, Return
    // and Escape are exceptions with keys of their own, so '\r' is Return but '\n' is Ctrl+J.
    const Case cases[] = {
        {0x0E, 'N', true},         {0x12, 'R', true},     {0x03, 'C', true},      {0x13, 'S', true},
        {0x1A, 'Z', true},         {0x15, 'U', true},     {'\n', 'J', true},      {0x1F, '7', true},
        {'\r', VK_RETURN, false},  {'\t', VK_TAB, false}, {27, VK_ESCAPE, false}, {' ', VK_SPACE, false},
        {'u', 'U', false},         {'K', 'K', false},     {'8', '8', false},      {'+', VK_ADD, false},
        {'-', VK_SUBTRACT, false},
    };
    for (const Case& c : cases) expectKey(translateKey(c.code), c.vk, c.ctrl, keyname(c.code));
    EXPECT_EQ(translateKey(prefixControlCode).kind, TtyKey::Prefix);
    EXPECT_EQ(translateKey('~').kind, TtyKey::None);
}

TEST_F(Screen, CursesKeysAreTheNavigationKeys) {
    struct Case {
        int code, vk;
    };
    const Case cases[] = {{KEY_UP, VK_UP},       {KEY_DOWN, VK_DOWN},  {KEY_LEFT, VK_LEFT},
                          {KEY_RIGHT, VK_RIGHT}, {KEY_HOME, VK_HOME},  {KEY_END, VK_END},
                          {KEY_PPAGE, VK_PRIOR}, {KEY_NPAGE, VK_NEXT}, {KEY_F(1), VK_F1},
                          {KEY_F(3), VK_F3}};
    for (const Case& c : cases) expectKey(translateKey(c.code), c.vk, false, keyname(c.code));
    EXPECT_EQ(translateKey(KEY_RESIZE).kind, TtyKey::Resize);
}

TEST_F(Screen, SequencesAreKeysWithCtrl) {
    struct Case {
        const char* sequence;
        int vk;
        bool ctrl;
    };
    // In the 27;5;56 form the last number is the character, 56 for '8', and 5 means Ctrl. With 6,
    // Shift is held too, and 75 is already a capital 'K'.
    const Case cases[] = {
        {"\033[1;5A", VK_UP, true},    {"\033[1;5D", VK_LEFT, true},    {"\033[1;5H", VK_HOME, true},
        {"\033[6;5~", VK_NEXT, true},  {"\033[27;5;56~", '8', true},    {"\033[57;5u", '9', true},
        {"\033[27;5;105~", 'I', true}, {"\033[27;5;106~", 'J', true},   {"\033[27;5;110~", 'N', true},
        {"\033[27;6;75~", 'K', true},  {"\033[27;5;43~", VK_ADD, true}, {"\033Ox", VK_NUMPAD8, false},
        {"\033Ou", VK_NUMPAD5, false}, {"\033Ok", VK_ADD, false},
    };
    for (const Case& c : cases) {
        const int code = key_defined(c.sequence);
        // key_defined gives 0 for an unknown sequence and -1 for one that conflicts with longer
        // ones, so only a positive code can be translated. The label skips the escape character,
        // which would otherwise reach the terminal raw.
        ASSERT_GT(code, 0) << c.sequence + 1;
        expectKey(translateKey(code), c.vk, c.ctrl, c.sequence + 1);
    }
    EXPECT_EQ(translateKey(key_defined("\033[27;5;120~")).kind, TtyKey::Prefix);  // Ctrl+X
}

}  // namespace
