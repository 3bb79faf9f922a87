// Every glyph the game can draw (the character chart draws all 256) must be one printable,
// single-width character in a terminal, in UTF-8 and in ASCII.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <cwctype>

#include "platform/common/glyph_chars.h"

TEST(GlyphChars, EveryGlyphIsOnePrintableSingleWidthCharacter) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int g = 0; g < 256; ++g) {
        const wchar_t c = wchar_t(glyphChars[g].unicode);
        EXPECT_TRUE(std::iswprint(wint_t(c))) << "glyph " << g;
        EXPECT_EQ(wcwidth(c), 1) << "glyph " << g;
        EXPECT_GE(glyphChars[g].ascii, ' ') << "glyph " << g;
        EXPECT_LE(glyphChars[g].ascii, '~') << "glyph " << g;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(GlyphChars, TextIsItself) {
    for (int g = 32; g < 127; ++g) {
        EXPECT_EQ(glyphChars[g].unicode, char32_t(g));
        EXPECT_EQ(glyphChars[g].ascii, char(g));
    }
}

TEST(GlyphChars, CodePageLinesAndBlocksAreThemselves) {
    struct Case {
        int glyph;
        char32_t unicode;
        char ascii;
    };
    const Case cases[] = {{179, U'│', '|'}, {196, U'─', '-'}, {218, U'┌', '+'}, {205, U'═', '#'},
                          {186, U'║', '#'}, {219, U'█', '#'}, {176, U'░', ':'}, {174, U'«', '<'},
                          {175, U'»', '>'}, {3, U'♥', '+'},   {0, U' ', ' '}};
    for (const Case& c : cases) {
        EXPECT_EQ(glyphChars[c.glyph].unicode, c.unicode) << "glyph " << c.glyph;
        EXPECT_EQ(glyphChars[c.glyph].ascii, c.ascii) << "glyph " << c.glyph;
    }
}

TEST(GlyphChars, TheGamesPicturesAreTellApartFromTheGround) {
    // The player, a guard, gold, a closed door and water must not look like floor.
    for (int g : {1, 2, 15, 254, 247, 12, 157})
        for (int floor : {249, 250, 253}) {
            EXPECT_NE(glyphChars[g].unicode, glyphChars[floor].unicode) << g << " vs " << floor;
            EXPECT_NE(glyphChars[g].ascii, glyphChars[floor].ascii) << g << " vs " << floor;
        }
}
