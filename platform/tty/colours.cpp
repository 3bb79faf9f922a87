/*
 * Turns a palette index into what a terminal is sent for it. chooseColourMode picks a mode from
 * the terminal's abilities, and terminalColour switches on that mode, going through nearest256 or
 * ansiIndex where the palette's own values cannot be sent. No state is kept between calls, so the
 * mode is the caller's to hold.
 */
#include "platform/tty/colours.h"

#include <cstring>

#include "console/cells.h"

int ansiIndex(int paletteIndex) {
    // Palette: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue
    // magenta cyan white.
    static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // The table reorders the low three bits and bit 3, the bright half, is added back: 12 gives
    // order[4] + 8 = 9.
    return order[paletteIndex & 7] + (paletteIndex & 8);
}

// The levels are 0, 95, 135, 175, 215 and 255; the first step is wider, so 0 needs its own case.
static int cubeLevel(int index) { return index == 0 ? 0 : 55 + 40 * index; }

int nearest256(int red, int green, int blue) {
    int best = 16, bestDistance = -1;
    const auto consider = [&](int index, int r, int g, int b) {
        const int distance = (r - red) * (r - red) + (g - green) * (g - green) + (b - blue) * (b - blue);
        // A tie keeps the earlier index, so the cube wins over an equally near grey.
        if (bestDistance < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    };
    for (int i = 0; i < 216; ++i) consider(16 + i, cubeLevel(i / 36), cubeLevel(i / 6 % 6), cubeLevel(i % 6));
    for (int i = 0; i < 24; ++i) consider(232 + i, 8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
    return best;
}

// Rounds up, so that scaling back with truncation loses nothing: 128 gives 502, and 502 * 255 /
// 1000 is 128, where 501 would give 127.
int curseScale(int component) { return (component * 1000 + 254) / 255; }

TerminalColour terminalColour(ColourMode mode, int paletteIndex, bool foreground) {
    const Colour c = palette[paletteIndex & 15];
    switch (mode) {
        case ColourMode::Direct:
            return {c.r << 16 | c.g << 8 | c.b, false};
        case ColourMode::Redefined:
            // These are the slots setUpColours fills; the two must change together.
            return {16 + (paletteIndex & 15), false};
        case ColourMode::Nearest256:
            return {nearest256(c.r, c.g, c.b), false};
        case ColourMode::Ansi16:
            return {ansiIndex(paletteIndex), false};
        case ColourMode::Ansi8:
            // Palette 12 is 1 with bold as a foreground, but plain 1 as a background.
            return {ansiIndex(paletteIndex) & 7, foreground && paletteIndex >= 8};
    }
    return {0, false};
}

bool wantsDirectColour(const char* colourTerm) {
    return colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
}

ColourMode chooseColourMode(const char* colourTerm, bool hasDirect, bool canRedefine, int colours) {
    if (hasDirect && (wantsDirectColour(colourTerm) || colours >= (1 << 24))) return ColourMode::Direct;
    // Slots 16 to 31 exist only from 32 colours up.
    if (canRedefine && colours >= 32) return ColourMode::Redefined;
    if (colours >= 256) return ColourMode::Nearest256;
    if (colours >= 16) return ColourMode::Ansi16;
    return ColourMode::Ansi8;
}

const char* colourModeName(ColourMode mode) {
    switch (mode) {
        case ColourMode::Direct:
            return "direct";
        case ColourMode::Redefined:
            return "redefined";
        case ColourMode::Nearest256:
            return "256";
        case ColourMode::Ansi16:
            return "16";
        case ColourMode::Ansi8:
            return "8";
    }
    return "?";
}

std::optional<ColourMode> parseColourMode(const std::string& name) {
    for (ColourMode mode : {ColourMode::Direct, ColourMode::Redefined, ColourMode::Nearest256,
                            ColourMode::Ansi16, ColourMode::Ansi8})
        if (name == colourModeName(mode)) return mode;
    return std::nullopt;
}
