#pragma once
// The terminal under curses: set up and put back, and the frame's cells drawn into it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/common/cell_grid.h"
#include "platform/tty/colours.h"

struct TerminalSetup {
    ColourMode colours = ColourMode::Ansi8;
    bool utf8 = false;
    std::string type;  // the terminfo entry in use
};

// Raw mode, no echo, keypad keys, a short Esc, modifyOtherKeys on, the cursor hidden. False with
// problem set when curses cannot run on this terminal.
bool startTerminal(TerminalSetup& setup, std::string& problem);
// Curses on a stream that is not the process's terminal, of this type and size: what a paint
// sends, for the benchmark.
bool startTerminalOn(FILE* out, FILE* in, const std::string& type, int columns, int rows, bool utf8);
// Ends the curses screen startTerminalOn made.
void endTerminalOn();
// Puts the terminal back as it was; safe to call more than once.
void stopTerminal();
bool terminalStarted();
// Columns and rows of the terminal now.
void terminalSize(int& columns, int& rows);

// Draws the cells that differ from the last grid drawn (all after forgetScreen) and refreshes,
// which sends only what changed on the screen.
void drawGrid(const CellGrid& grid);
// The next drawGrid draws every cell, and the terminal is cleared first (after a resize, or a
// message that covered the picture).
void forgetScreen();
// One line at the top of an otherwise empty screen.
void drawMessage(const std::string& text);
// The character and colour pair a cell is drawn with, as the tests read them back.
char32_t cellCharacter(const GridCell& cell, bool utf8);
