#include "platform/common/glyph_chars.h"

// One character per glyph: text and line glyphs as themselves, the game's pictures as the
// symbol nearest in look or meaning, each with an ASCII look-alike for terminals without UTF-8.
// clang-format off
const GlyphChar glyphChars[256] = {
    {0x20, ' '},  //   0
    {U'\u263a', '@'},  //   1 hooded head, the player
    {U'\u263b', 'G'},  //   2 helmeted head, a guard
    {U'\u2665', '+'},  //   3 heart
    {U'\u2666', '*'},  //   4 black diamond suit
    {U'\u2663', '%'},  //   5 bush
    {U'\u2660', '*'},  //   6 black spade suit
    {U'\u2022', '.'},  //   7 small dot
    {U'\u25d8', '#'},  //   8 inverse bullet
    {U'\u25cb', '#'},  //   9 lone wall, a pillar
    {U'\u25cf', 'O'},  //  10 breath bubble, full
    {U'\u2642', 'm'},  //  11 male sign
    {U'\u263c', '*'},  //  12 lamp
    {U'\u00b6', '?'},  //  13 note
    {U'\u266b', 'd'},  //  14 beamed eighth notes
    {0x24, '$'},  //  15 gold coin
    {U'\u25ba', '>'},  //  16 black right-pointing pointer
    {U'\u25c4', '<'},  //  17 black left-pointing pointer
    {U'\u2195', '|'},  //  18 up down arrow
    {U'\u203c', '!'},  //  19 double exclamation mark
    {U'\u00b6', 'P'},  //  20 pilcrow sign
    {U'\u00a7', 'S'},  //  21 section sign
    {0x68, 'h'},  //  22 chair
    {U'\u21a8', '|'},  //  23 up down arrow with base
    {U'\u2191', '^'},  //  24 upwards arrow
    {U'\u2193', 'v'},  //  25 downwards arrow
    {U'\u2192', '>'},  //  26 rightwards arrow
    {U'\u2190', '<'},  //  27 leftwards arrow
    {U'\u221f', 'L'},  //  28 right angle
    {U'\u2194', '-'},  //  29 left right arrow
    {U'\u25b2', '^'},  //  30 black up-pointing triangle
    {U'\u25bc', 'v'},  //  31 black down-pointing triangle
    {0x20, ' '},  //  32
    {0x21, '!'},  //  33
    {0x22, '"'},  //  34
    {0x23, '#'},  //  35
    {0x24, '$'},  //  36
    {0x25, '%'},  //  37
    {0x26, '&'},  //  38
    {0x27, '\''},  //  39
    {0x28, '('},  //  40
    {0x29, ')'},  //  41
    {0x2a, '*'},  //  42
    {0x2b, '+'},  //  43
    {0x2c, ','},  //  44
    {0x2d, '-'},  //  45
    {0x2e, '.'},  //  46
    {0x2f, '/'},  //  47
    {0x30, '0'},  //  48
    {0x31, '1'},  //  49
    {0x32, '2'},  //  50
    {0x33, '3'},  //  51
    {0x34, '4'},  //  52
    {0x35, '5'},  //  53
    {0x36, '6'},  //  54
    {0x37, '7'},  //  55
    {0x38, '8'},  //  56
    {0x39, '9'},  //  57
    {0x3a, ':'},  //  58
    {0x3b, ';'},  //  59
    {0x3c, '<'},  //  60
    {0x3d, '='},  //  61
    {0x3e, '>'},  //  62
    {0x3f, '?'},  //  63
    {0x40, '@'},  //  64
    {0x41, 'A'},  //  65
    {0x42, 'B'},  //  66
    {0x43, 'C'},  //  67
    {0x44, 'D'},  //  68
    {0x45, 'E'},  //  69
    {0x46, 'F'},  //  70
    {0x47, 'G'},  //  71
    {0x48, 'H'},  //  72
    {0x49, 'I'},  //  73
    {0x4a, 'J'},  //  74
    {0x4b, 'K'},  //  75
    {0x4c, 'L'},  //  76
    {0x4d, 'M'},  //  77
    {0x4e, 'N'},  //  78
    {0x4f, 'O'},  //  79
    {0x50, 'P'},  //  80
    {0x51, 'Q'},  //  81
    {0x52, 'R'},  //  82
    {0x53, 'S'},  //  83
    {0x54, 'T'},  //  84
    {0x55, 'U'},  //  85
    {0x56, 'V'},  //  86
    {0x57, 'W'},  //  87
    {0x58, 'X'},  //  88
    {0x59, 'Y'},  //  89
    {0x5a, 'Z'},  //  90
    {0x5b, '['},  //  91
    {0x5c, '\\'},  //  92
    {0x5d, ']'},  //  93
    {0x5e, '^'},  //  94
    {0x5f, '_'},  //  95
    {0x60, '`'},  //  96
    {0x61, 'a'},  //  97
    {0x62, 'b'},  //  98
    {0x63, 'c'},  //  99
    {0x64, 'd'},  // 100
    {0x65, 'e'},  // 101
    {0x66, 'f'},  // 102
    {0x67, 'g'},  // 103
    {0x68, 'h'},  // 104
    {0x69, 'i'},  // 105
    {0x6a, 'j'},  // 106
    {0x6b, 'k'},  // 107
    {0x6c, 'l'},  // 108
    {0x6d, 'm'},  // 109
    {0x6e, 'n'},  // 110
    {0x6f, 'o'},  // 111
    {0x70, 'p'},  // 112
    {0x71, 'q'},  // 113
    {0x72, 'r'},  // 114
    {0x73, 's'},  // 115
    {0x74, 't'},  // 116
    {0x75, 'u'},  // 117
    {0x76, 'v'},  // 118
    {0x77, 'w'},  // 119
    {0x78, 'x'},  // 120
    {0x79, 'y'},  // 121
    {0x7a, 'z'},  // 122
    {0x7b, '{'},  // 123
    {0x7c, '|'},  // 124
    {0x7d, '}'},  // 125
    {0x7e, '~'},  // 126
    {0x23, '#'},  // 127 grille
    {U'\u00c7', 'C'},  // 128 latin capital letter c with cedilla
    {U'\u00fc', 'u'},  // 129 latin small letter u with diaeresis
    {U'\u00e9', 'e'},  // 130 latin small letter e with acute
    {U'\u00e2', 'a'},  // 131 latin small letter a with circumflex
    {U'\u00e4', 'a'},  // 132 latin small letter a with diaeresis
    {U'\u00e0', 'a'},  // 133 latin small letter a with grave
    {U'\u00e5', 'a'},  // 134 latin small letter a with ring above
    {U'\u00e7', 'c'},  // 135 latin small letter c with cedilla
    {U'\u00ea', 'e'},  // 136 latin small letter e with circumflex
    {U'\u00eb', 'e'},  // 137 latin small letter e with diaeresis
    {U'\u00e8', 'e'},  // 138 latin small letter e with grave
    {U'\u00ef', 'i'},  // 139 latin small letter i with diaeresis
    {U'\u00ee', 'i'},  // 140 latin small letter i with circumflex
    {U'\u2310', '['},  // 141 switch, off
    {U'\u00c4', 'A'},  // 142 latin capital letter a with diaeresis
    {U'\u00c5', 'A'},  // 143 latin capital letter a with ring above
    {U'\u00c9', 'E'},  // 144 latin capital letter e with acute
    {U'\u00e6', 'a'},  // 145 latin small letter ae
    {U'\u00c6', 'A'},  // 146 latin capital letter ae
    {U'\u00f4', 'o'},  // 147 latin small letter o with circumflex
    {U'\u00f6', 'o'},  // 148 latin small letter o with diaeresis
    {U'\u00f2', 'o'},  // 149 latin small letter o with grave
    {U'\u00fb', 'u'},  // 150 latin small letter u with circumflex
    {U'\u00f9', 'u'},  // 151 latin small letter u with grave
    {U'\u00ff', 'y'},  // 152 latin small letter y with diaeresis
    {U'\u00d6', 'O'},  // 153 latin capital letter o with diaeresis
    {U'\u00dc', 'U'},  // 154 latin capital letter u with diaeresis
    {U'\u00a2', 'c'},  // 155 cent sign
    {U'\u00a3', 'L'},  // 156 pound sign
    {U'\u2020', '!'},  // 157 torch
    {U'\u20a7', 'P'},  // 158 peseta sign
    {U'\u0192', 'f'},  // 159 latin small letter f with hook
    {U'\u00e1', 'a'},  // 160 latin small letter a with acute
    {U'\u00ac', ']'},  // 161 switch, on
    {U'\u00f3', 'o'},  // 162 latin small letter o with acute
    {U'\u00fa', 'u'},  // 163 latin small letter u with acute
    {U'\u00f1', 'n'},  // 164 latin small letter n with tilde
    {U'\u00d1', 'N'},  // 165 latin capital letter n with tilde
    {U'\u00aa', 'a'},  // 166 feminine ordinal indicator
    {U'\u00ba', 'o'},  // 167 masculine ordinal indicator
    {U'\u00bf', '?'},  // 168 inverted question mark
    {U'\u2310', '-'},  // 169 reversed not sign
    {U'\u00ac', '-'},  // 170 not sign
    {U'\u00bd', '%'},  // 171 vulgar fraction one half
    {U'\u00bc', '%'},  // 172 vulgar fraction one quarter
    {U'\u00a1', '!'},  // 173 inverted exclamation mark
    {U'\u00ab', '<'},  // 174 left-pointing double angle quotation mark
    {U'\u00bb', '>'},  // 175 right-pointing double angle quotation mark
    {U'\u2591', ':'},  // 176 light shade
    {U'\u2592', '%'},  // 177 medium shade
    {U'\u2593', '#'},  // 178 dark shade
    {U'\u2502', '|'},  // 179 box drawings light vertical
    {U'\u2524', '+'},  // 180 box drawings light vertical and left
    {U'\u2561', '#'},  // 181 box drawings vertical single and left double
    {U'\u2562', '#'},  // 182 box drawings vertical double and left single
    {U'\u2556', '#'},  // 183 box drawings down double and left single
    {U'\u2555', '#'},  // 184 box drawings down single and left double
    {U'\u2563', '#'},  // 185 box drawings double vertical and left
    {U'\u2551', '#'},  // 186 box drawings double vertical
    {U'\u2557', '#'},  // 187 box drawings double down and left
    {U'\u255d', '#'},  // 188 box drawings double up and left
    {U'\u255c', '#'},  // 189 box drawings up double and left single
    {U'\u255b', '#'},  // 190 box drawings up single and left double
    {U'\u2510', '+'},  // 191 box drawings light down and left
    {U'\u2514', '+'},  // 192 box drawings light up and right
    {U'\u2534', '+'},  // 193 box drawings light up and horizontal
    {U'\u252c', '+'},  // 194 box drawings light down and horizontal
    {U'\u251c', '+'},  // 195 box drawings light vertical and right
    {U'\u2500', '-'},  // 196 box drawings light horizontal
    {U'\u253c', '+'},  // 197 box drawings light vertical and horizontal
    {U'\u255e', '#'},  // 198 box drawings vertical single and right double
    {U'\u255f', '#'},  // 199 box drawings vertical double and right single
    {U'\u255a', '#'},  // 200 box drawings double up and right
    {U'\u2554', '#'},  // 201 box drawings double down and right
    {U'\u2569', '#'},  // 202 box drawings double up and horizontal
    {U'\u2566', '#'},  // 203 box drawings double down and horizontal
    {U'\u2560', '#'},  // 204 box drawings double vertical and right
    {U'\u2550', '#'},  // 205 box drawings double horizontal
    {U'\u256c', '#'},  // 206 box drawings double vertical and horizontal
    {U'\u2567', '#'},  // 207 box drawings up single and horizontal double
    {U'\u2568', '#'},  // 208 box drawings up double and horizontal single
    {U'\u2564', '#'},  // 209 box drawings down single and horizontal double
    {U'\u2565', '#'},  // 210 box drawings down double and horizontal single
    {U'\u2559', '#'},  // 211 box drawings up double and right single
    {U'\u2558', '#'},  // 212 box drawings up single and right double
    {U'\u2552', '#'},  // 213 box drawings down single and right double
    {U'\u2553', '#'},  // 214 box drawings down double and right single
    {U'\u256b', '#'},  // 215 box drawings vertical double and horizontal single
    {U'\u256a', '#'},  // 216 box drawings vertical single and horizontal double
    {U'\u2518', '+'},  // 217 box drawings light up and left
    {U'\u250c', '+'},  // 218 box drawings light down and right
    {U'\u2588', '#'},  // 219 full block
    {U'\u2584', '_'},  // 220 lower half block
    {U'\u258c', '['},  // 221 left half block
    {U'\u2590', ']'},  // 222 right half block
    {U'\u2580', '"'},  // 223 upper half block
    {U'\u2229', '^'},  // 224 portcullis, open
    {U'\u256b', '#'},  // 225 portcullis, closed
    {U'\u03c4', 'T'},  // 226 sign
    {U'\u03c0', 'n'},  // 227 table
    {U'\u03a3', 'E'},  // 228 greek capital letter sigma
    {U'\u03c3', 'o'},  // 229 greek small letter sigma
    {U'\u00b5', 'u'},  // 230 micro sign
    {U'\u03c4', 't'},  // 231 greek small letter tau
    {U'\u03a6', 'O'},  // 232 greek capital letter phi
    {U'\u0398', 'O'},  // 233 greek capital letter theta
    {U'\u03a9', 'O'},  // 234 greek capital letter omega
    {U'\u03b4', 'd'},  // 235 greek small letter delta
    {U'\u221e', '8'},  // 236 infinity
    {U'\u03c6', 'o'},  // 237 greek small letter phi
    {U'\u03b5', 'e'},  // 238 greek small letter epsilon
    {U'\u2229', 'n'},  // 239 intersection
    {U'\u2261', '='},  // 240 identical to
    {U'\u00b1', '+'},  // 241 plus-minus sign
    {U'\u2265', '>'},  // 242 greater-than or equal to
    {U'\u2264', '<'},  // 243 less-than or equal to
    {U'\u2320', '('},  // 244 top half integral
    {U'\u2321', ')'},  // 245 bottom half integral
    {U'\u00f7', '/'},  // 246 division sign
    {U'\u2248', '~'},  // 247 water ripples
    {U'\u00b0', 'o'},  // 248 degree sign
    {U'\u2219', '.'},  // 249 stone floor
    {U'\u00b7', '.'},  // 250 ground
    {U'\u2234', ':'},  // 251 gravel
    {0x22, '"'},  // 252 grass
    {0x3d, '='},  // 253 wooden floor
    {0x2b, '+'},  // 254 closed door
    {0x20, ' '},  // 255 no-break space
};
// clang-format on
