#include "platform/tty/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
// term.h names capabilities as macros that clash with ordinary words.
#undef columns
#undef lines
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "console/cells.h"
#include "platform/common/glyph_chars.h"
#include "platform/tty/keys.h"

static SCREEN* screen = nullptr;
static bool started = false;
static TerminalSetup current;
static CellGrid shown;
static void forgetLooks();
static bool forgotten = true;

bool terminalStarted() { return started; }

// Does the terminfo database have this entry?
static bool haveEntry(const std::string& name) {
    int error = 0;
    TERMINAL* saved = cur_term;
    if (setupterm(name.c_str(), STDOUT_FILENO, &error) != OK) {
        set_curterm(saved);
        return false;
    }
    TERMINAL* probe = set_curterm(saved);
    del_curterm(probe);
    return true;
}

// With 24-bit colour wanted, the direct-colour entry of the same terminal family, if there is one.
static std::string directEntry(const std::string& type) {
    if (type.find("direct") != std::string::npos) return type;
    const std::string family = type.substr(0, type.find('-'));
    return !family.empty() && haveEntry(family + "-direct") ? family + "-direct" : "";
}

// Colour pairs are made as the picture needs them: an 8-colour terminal has only 63.
static std::map<std::pair<int, int>, int> pairs;

static int pairOf(int foreground, int background) {
    const int f = terminalColour(current.colours, foreground, true).number;
    const int b = terminalColour(current.colours, background, false).number;
    const auto [place, made] = pairs.try_emplace({f, b}, int(pairs.size()) + 1);
    if (made && (place->second >= COLOR_PAIRS || init_extended_pair(place->second, f, b) != OK)) {
        pairs.erase(place);
        return 0;
    }
    return place->second;
}

static void setUpColours(const char* forced) {
    start_color();
    const char* colourTerm = std::getenv("COLORTERM");
    const bool direct = tigetflag("RGB") > 0 || current.type.find("direct") != std::string::npos;
    current.colours = chooseColourMode(colourTerm, direct, can_change_color(), COLORS);
    if (forced) {
        if (const auto mode = parseColourMode(forced)) current.colours = *mode;
    }
    if (current.colours == ColourMode::Redefined)
        for (int i = 0; i < 16; ++i)
            init_extended_color(16 + i, curseScale(palette[i].r), curseScale(palette[i].g),
                                curseScale(palette[i].b));
    pairs.clear();
    forgetLooks();
}

// Curses on out and in as the terminal type, in the modes the game plays in.
static bool openScreen(const std::string& type, FILE* out, FILE* in) {
    current.type = type;
    screen = newterm(type.c_str(), out, in);
    if (!screen) return false;
    started = true;
    // Runs of one character would go out as the character and a repeat count, which tmux repeats
    // only for ASCII: a terminal that claims to be xterm there would lose the map's water and floor.
    repeat_char = nullptr;
    raw();  // Ctrl+C, Ctrl+S, Ctrl+Z and Ctrl+\ are the game's keys, not signals or flow control
    noecho();
    nonl();  // Enter stays '\r', so '\n' is Ctrl+J
    keypad(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    leaveok(stdscr, TRUE);
    meta(stdscr, TRUE);
    if (has_colors()) setUpColours(std::getenv("DUSKLIN_COLOURS"));
    defineControlKeys();
    forgetScreen();
    return true;
}

bool startTerminal(TerminalSetup& setup, std::string& problem) {
    std::setlocale(LC_ALL, "");
    current.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* term = std::getenv("TERM");
    if (!term || !*term) {
        problem = "TERM is not set";
        return false;
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        problem = "standard input and output must be a terminal";
        return false;
    }
    std::string type = term;
    if (wantsDirectColour(std::getenv("COLORTERM")) && !std::getenv("DUSKLIN_COLOURS")) {
        if (const std::string direct = directEntry(term); !direct.empty()) type = direct;
    }
    if (!openScreen(type, stdout, stdin) && (type == term || !openScreen(term, stdout, stdin))) {
        problem = std::string("no terminfo entry for TERM=") + term;
        return false;
    }
    // xterm's modifyOtherKeys: Ctrl+I, Ctrl+J and Ctrl with digits come as sequences of their own.
    // No terminfo capability names it, so it goes out as it is, straight after curses' own start.
    refresh();
    std::fputs("\033[>4;2m", stdout);
    std::fflush(stdout);
    setup = current;
    return true;
}

bool startTerminalOn(FILE* out, FILE* in, const std::string& type, int columns, int rows, bool utf8) {
    current.utf8 = utf8;
    if (!openScreen(type, out, in)) return false;
    resize_term(rows, columns);
    return true;
}

void endTerminalOn() {
    if (!started) return;
    started = false;
    endwin();
    delscreen(screen);
    screen = nullptr;
}

void stopTerminal() {
    if (!started) return;
    started = false;
    endwin();
    std::fputs("\033[>4m", stdout);  // modifyOtherKeys back to the terminal's default
    std::fflush(stdout);
    delscreen(screen);
    screen = nullptr;
}

void terminalSize(int& columns, int& rows) { getmaxyx(stdscr, rows, columns); }

char32_t cellCharacter(const GridCell& cell, bool utf8) {
    // A cell whose ink and paper are one colour shows no glyph: a space keeps it so on any terminal.
    const int f = cell.attribute & 15, b = cell.attribute >> 4;
    if (f == b) return U' ';
    const GlyphChar& c = glyphChars[cell.glyph];
    return utf8 ? c.unicode : char32_t(c.ascii);
}

// Each glyph in each attribute as curses draws it, made once: a scrolling map redraws every cell.
static std::vector<cchar_t> looks;
static std::vector<bool> lookMade;

static void forgetLooks() { looks.clear(); }

static const cchar_t& lookOf(const GridCell& cell) {
    const std::size_t key = std::size_t(cell.glyph) | std::size_t(cell.attribute) << 8;
    if (looks.empty()) {
        looks.resize(65536);
        lookMade.assign(65536, false);
    }
    if (!lookMade[key]) {
        const int f = cell.attribute & 15, b = cell.attribute >> 4;
        const wchar_t text[2] = {wchar_t(cellCharacter(cell, current.utf8)), 0};
        int pair = has_colors() ? pairOf(f == b ? (b + 1) % 16 : f, b) : 0;
        attr_t attributes = A_NORMAL;
        if (terminalColour(current.colours, f, true).bold) attributes |= A_BOLD;
        if (!has_colors() && b > f) attributes |= A_REVERSE;
        setcchar(&looks[key], text, attributes, 0, &pair);
        lookMade[key] = true;
    }
    return looks[key];
}

void drawGrid(const CellGrid& grid) {
    const bool all = forgotten || shown.columns != grid.columns || shown.rows != grid.rows;
    if (all) {
        clearok(curscr, TRUE);
        erase();
    }
    for (int row = 0; row < grid.rows; ++row) {
        bool placed = false;  // the cursor is where the next cell goes
        for (int column = 0; column < grid.columns; ++column) {
            const GridCell& cell = grid.at(column, row);
            if (!all && cell == shown.at(column, row)) {
                placed = false;
                continue;
            }
            if (!placed) move(row, column);
            add_wch(&lookOf(cell));  // the last cell of the screen reports an error, but is drawn
            placed = true;
        }
    }
    shown = grid;
    forgotten = false;
    refresh();
}

void forgetScreen() { forgotten = true; }

void drawMessage(const std::string& text) {
    erase();
    attrset(A_NORMAL);
    int columns = 0, rows = 0;
    terminalSize(columns, rows);
    mvaddnstr(0, 0, text.c_str(), columns);
    refresh();
    forgetScreen();
}
