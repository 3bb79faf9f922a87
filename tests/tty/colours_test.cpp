/*
 * Checks how palette colours become terminal colour numbers in each colour mode, and how the mode
 * is picked from what the terminal offers.
 */
#include "platform/tty/colours.h"

#include <gtest/gtest.h>

#include "console/cells.h"

TEST(TtyColours, DirectIsThePaletteExactly) {
    for (int i = 1; i < 16; ++i) {
        const Colour c = palette[i];
        EXPECT_EQ(terminalColour(ColourMode::Direct, i, true).number, c.r << 16 | c.g << 8 | c.b);
    }
}

// The scale must make up for that rounding: 84 sent as 329 would return as 83, while 330 returns
// as 84.
TEST(TtyColours, RedefinedColoursComeBackExactly) {
    // curses takes 0-1000; the terminal gets value * 255 / 1000, rounded down.
    for (const Colour& c : palette)
        for (int component : {int(c.r), int(c.g), int(c.b)})
            EXPECT_EQ(curseScale(component) * 255 / 1000, component);
    EXPECT_EQ(terminalColour(ColourMode::Redefined, 9, true).number, 25);
}

// Cube colours are 16 + 36r + 6g + b with levels 0, 95, 135, 175, 215, 255. Brown takes levels 3,
// 1, 0, so 16 + 108 + 6 = 130. Grey 84 is 4 away from the ramp's 88 but 11 from the cube's 95.
TEST(TtyColours, NearestOf256) {
    EXPECT_EQ(nearest256(0, 0, 0), 16);
    EXPECT_EQ(nearest256(254, 254, 254), 231);
    EXPECT_EQ(nearest256(0, 0, 168), 19);    // blue: 175 is the nearest level
    EXPECT_EQ(nearest256(168, 84, 0), 130);  // brown
    EXPECT_EQ(nearest256(84, 84, 84), 240);  // dark grey from the grey ramp (88)
    EXPECT_EQ(nearest256(168, 168, 168), 248);
}

TEST(TtyColours, AnsiOrderSwapsRedAndBlue) {
    // Bits 0 and 2 change places and bit 3 stays: 1 becomes 4, 9 becomes 12.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(terminalColour(ColourMode::Ansi16, i, true).number, expected[i]);
        // With eight colours the bright bit is dropped from the number, and bold stands in for it
        // only when the last argument is true.
        EXPECT_EQ(terminalColour(ColourMode::Ansi8, i, false).number, expected[i] & 7);
        EXPECT_EQ(terminalColour(ColourMode::Ansi8, i, true).bold, i >= 8);
        EXPECT_FALSE(terminalColour(ColourMode::Ansi8, i, false).bold);
    }
}

TEST(TtyColours, ChoiceGoesFromBestToLast) {
    struct Case {
        const char* colourTerm;
        bool direct, redefine;
        int colours;
        ColourMode mode;
    };
    // Direct needs its flag plus either a known colourTerm or 1 << 24 colours, and beats
    // redefining. Redefining beats Nearest256 at 256 colours but is passed over at 16.
    const Case cases[] = {
        {"truecolor", true, true, 256, ColourMode::Direct},
        {"24bit", true, false, 256, ColourMode::Direct},
        {nullptr, true, false, 1 << 24, ColourMode::Direct},
        {"truecolor", false, true, 256, ColourMode::Redefined},
        {nullptr, false, true, 256, ColourMode::Redefined},
        {nullptr, false, true, 16, ColourMode::Ansi16},
        {nullptr, false, false, 256, ColourMode::Nearest256},
        {"yes", true, false, 256, ColourMode::Nearest256},
        {nullptr, false, false, 16, ColourMode::Ansi16},
        {nullptr, false, false, 8, ColourMode::Ansi8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseColourMode(c.colourTerm, c.direct, c.redefine, c.colours), c.mode)
            << (c.colourTerm ? c.colourTerm : "-") << " " << c.colours;
    for (ColourMode mode : {ColourMode::Direct, ColourMode::Redefined, ColourMode::Nearest256,
                            ColourMode::Ansi16, ColourMode::Ansi8})
        EXPECT_EQ(parseColourMode(colourModeName(mode)), mode);
    EXPECT_FALSE(parseColourMode("rgb"));
}
