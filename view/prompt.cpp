#include <string>

#include "view/view.h"

bool useNumpadNames = true;

// Key names of the nine steps, by the signs of dx (column) and dy (row, top row first).
static const char* const numpadNames[3][3] = {
    {"Home", "Up", "PgUp"},
    {"Left", "5", "Right"},
    {"End", "Down", "PgDn"},
};
static const char* const letterNames[3][3] = {
    {"7", "8", "9"},
    {"U", "I", "O"},
    {"J", "K", "L"},
};

static int signIndex(int v) { return v < 0 ? 0 : v == 0 ? 1 : 2; }

const char* directionName(int dx, int dy) {
    const int column = signIndex(dx), row = 2 - signIndex(dy);
    return useNumpadNames ? numpadNames[row][column] : letterNames[row][column];
}

void setActionPrompt(int dx, int dy, const std::string& action) {
    clearPopups();
    setStatusMessage(std::string("Press Ctrl+") + directionName(dx, dy) + " to " + action + ".");
}
