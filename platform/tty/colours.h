#pragma once
// How the palette's 16 colours become a terminal's colours. No curses here: the tests that read
// a terminal's picture back map the palette the same way.
#include <optional>
#include <string>

enum class ColourMode {
    Direct,      // 24-bit colour: the palette exactly
    Redefined,   // colours 16 to 31 set to the palette's
    Nearest256,  // the nearest of the 256-colour cube and grey ramp
    Ansi16,      // the 16 ANSI colours
    Ansi8,       // the 8 ANSI colours, bold for the bright foregrounds
};

// A colour as the terminal is told it: an index, or with Direct a 24-bit value (red in the high
// byte) where values below 8 are the ANSI indices, as direct-colour terminfo entries have it.
struct TerminalColour {
    int number;
    bool bold;  // Ansi8 only: the bright half of the palette as a foreground
};
TerminalColour terminalColour(ColourMode mode, int paletteIndex, bool foreground);

// The first of the colours the terminal can show, in the order above. colourTerm is $COLORTERM;
// hasDirect tells that a direct-colour terminfo entry was found for the terminal.
ColourMode chooseColourMode(const char* colourTerm, bool hasDirect, bool canRedefine, int colours);
bool wantsDirectColour(const char* colourTerm);

const char* colourModeName(ColourMode mode);
// "direct", "redefined", "256", "16", "8", as DUSKLIN_COLOURS names a mode to force.
std::optional<ColourMode> parseColourMode(const std::string& name);

// The 256-colour index nearest to an RGB colour, among the cube (16-231) and greys (232-255),
// whose values do not depend on the terminal's own settings.
int nearest256(int red, int green, int blue);
// The palette index as an ANSI colour index (0-15): the two orders differ in red and blue.
int ansiIndex(int paletteIndex);
// A 0-255 component as curses' 0-1000 scale, rounded so that the terminal gets it back exactly.
int curseScale(int component);
