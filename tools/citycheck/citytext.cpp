// The checks that need only the characters: shape, counts, excerpts and the layout's fixed lines.
#include <array>
#include <utility>

#include "tools/citycheck/citycheck_local.h"
#include "world/level.h"

char CityText::at(int32_t row, int32_t column) const {
    if (row < 1 || row > int32_t(rows.size())) return '\0';
    const std::string& line = rows[std::size_t(row - 1)];
    if (column < 1 || column > int32_t(line.size())) return '\0';
    return line[std::size_t(column - 1)];
}

void Problems::at(int32_t row, int32_t column, const std::string& what) {
    add(squareName(row, column) + ": " + what);
}

std::string squareName(int32_t row, int32_t column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

std::string charName(char c) {
    if (c == '\0') return "nothing";
    if (c < ' ' || c > '~') return "byte " + std::to_string(int(static_cast<unsigned char>(c)));
    return std::string("'") + c + "'";
}

CityText splitCityText(const std::string& fileText, Problems& problems) {
    CityText text;
    std::size_t start = 0;
    while (start < fileText.size()) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string::npos) end = fileText.size();
        std::string line = fileText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();  // tolerate a Windows checkout
        text.rows.push_back(line);
        start = end + 1;
    }
    text.wellShaped = int32_t(text.rows.size()) == cityHeight;
    if (!text.wellShaped)
        problems.add("city.txt has " + std::to_string(text.rows.size()) + " lines, expected " +
                     std::to_string(cityHeight));
    for (std::size_t i = 0; i < text.rows.size(); ++i)
        if (int32_t(text.rows[i].size()) != cityWidth) {
            text.wellShaped = false;
            problems.add("row " + std::to_string(i + 1) + ": " + std::to_string(text.rows[i].size()) +
                         " characters, expected " + std::to_string(cityWidth));
        }
    return text;
}

// The city's nineteen characters and how often each one occurs.
struct CharacterCount {
    char c;
    int32_t count;
};
// clang-format off
constexpr CharacterCount expectedCounts[] = {
    {'.', 1594}, {'X', 689}, {'~', 636}, {'=', 420}, {';', 356}, {',', 158}, {':', 130},
    {'{', 35},   {'*', 34},  {'t', 32},  {'c', 30},  {'-', 25},  {'!', 19},  {'+', 19},
    {'?', 18},   {'_', 9},   {'#', 6},   {'S', 3},   {'/', 1},
};
// clang-format on

// A text full of strangers should not bury the rest of the report.
constexpr int32_t strangerReportLimit = 10;

void checkCharacterCounts(const CityText& text, Problems& problems) {
    std::array<int32_t, 256> seen{};
    int32_t strangers = 0;
    for (std::size_t i = 0; i < text.rows.size(); ++i)
        for (std::size_t j = 0; j < text.rows[i].size(); ++j) {
            const char c = text.rows[i][j];
            ++seen[static_cast<unsigned char>(c)];
            bool known = false;
            for (const CharacterCount& e : expectedCounts) known = known || e.c == c;
            if (known) continue;
            if (strangers++ < strangerReportLimit)
                problems.at(int32_t(i + 1), int32_t(j + 1),
                            charName(c) + " is not one of the city's characters");
        }
    if (strangers > strangerReportLimit)
        problems.add("... and " + std::to_string(strangers - strangerReportLimit) +
                     " more characters that are not the city's");
    for (const CharacterCount& e : expectedCounts) {
        const int32_t n = seen[static_cast<unsigned char>(e.c)];
        if (n != e.count)
            problems.add("character " + charName(e.c) + " occurs " + std::to_string(n) + " times, expected " +
                         std::to_string(e.count));
    }
}

struct Excerpt {
    const char* name;
    int32_t firstRow, firstColumn;
    std::vector<const char*> lines;
};

static const Excerpt excerpts[] = {
    {"the ship and the quay",
     21,
     1,
     {
         "~~~~~~~~~~~X.......X..",  // 21
         "~~~~~~~X~~~~~~~~...X{X",  // 22
         "~~~~~~XXX~~~~~~~.....X",  // 23
         "~~~~~XX?XX~~~~~~.....X",  // 24
         "~~~~XX===XX~~~~~.....X",  // 25
         "~~~~Xtc=ctX~~~~~.....X",  // 26
         "~~~=XXX-XXX=~~~~X....X",  // 27
         "~~~====_====~~~~.....X",  // 28
         "~~~?=======?~~~~.....X",  // 29
         "~~~=_==X====~~~~.....X",  // 30
         "~~~=============.....X",  // 31
         "~~~X-XXXXX-X~~~~.....X",  // 32
         "~~~X==ctc==X~~~~.....X",  // 33
         "~~~+==ctc==+~~~~.....X",  // 34
         "~~~X=======X~~~~X....X",  // 35
         "~~~XX==?==XX~~~~.....X",  // 36
         "~~~~X++X++X~~~~~.....X",  // 37
     }},
    {"the gate",
     12,
     17,
     {
         "...X{X.....",  // 12
         ".....X.....",  // 13
         ".....X{XX..",  // 14
         ".......#...",  // 15
         ".......#...",  // 16
         ".....X{XX..",  // 17
         ".....X.....",  // 18
         "...X{X....X",  // 19
     }},
};

void checkExcerpts(const CityText& text, Problems& problems) {
    for (const Excerpt& e : excerpts)
        for (std::size_t i = 0; i < e.lines.size(); ++i) {
            const std::string line = e.lines[i];
            for (std::size_t j = 0; j < line.size(); ++j) {
                const int32_t row = e.firstRow + int32_t(i), column = e.firstColumn + int32_t(j);
                const char found = text.at(row, column);
                if (found != line[j])
                    problems.at(
                        row, column,
                        "expected " + charName(line[j]) + " of " + e.name + ", found " + charName(found));
            }
        }
}

// The sea's eastern edge: columns 1 to lastColumn are water in rows firstRow to lastRow.
struct SeaStretch {
    int32_t firstRow, lastRow, lastColumn;
};
// clang-format off
constexpr SeaStretch seaStretches[] = {
    {1, 3, 21},
    {4, 21, 11},
    {22, 43, 16},
};
// clang-format on

// The ship lies in the sea; its own squares are held to the excerpt.
static bool onShip(int32_t row, int32_t column) {
    return 22 <= row && row <= 37 && 4 <= column && column <= 16;
}

static bool isWallChar(char c) { return c == 'X' || c == 'S' || c == '{'; }
// Everything that closes a wall line: walls, grilles, windows, doors, portcullises, secret doors.
static bool closesWall(char c) { return isWallChar(c) || c == '+' || c == '-' || c == '/' || c == '#'; }

static void checkSea(const CityText& text, Problems& problems) {
    for (const SeaStretch& s : seaStretches)
        for (int32_t row = s.firstRow; row <= s.lastRow; ++row) {
            for (int32_t column = 1; column <= s.lastColumn; ++column) {
                const char c = text.at(row, column);
                if (c != '~' && !onShip(row, column))
                    problems.at(row, column,
                                "the sea fills columns 1 to " + std::to_string(s.lastColumn) +
                                    " here, found " + charName(c));
            }
        }
}

// Where the city wall stands in each row: column 20 where it steps out beside the gate, the cross
// pieces above and below each step included; column 22 everywhere else.
static int32_t cityWallColumn(int32_t row) {
    return (9 <= row && row <= 12) || (19 <= row && row <= 22) ? 20 : 22;
}

// A quay runs from the sea's edge to the city wall with no water on it; in rows 1..3 the sea meets
// the wall itself. The ship keeps within the sea's columns, its deck at row 31 ending at the quay.
static void checkQuay(const CityText& text, Problems& problems) {
    for (const SeaStretch& s : seaStretches)
        for (int32_t row = s.firstRow; row <= s.lastRow; ++row)
            for (int32_t column = s.lastColumn + 1; column < cityWallColumn(row); ++column)
                if (text.at(row, column) == '~')
                    problems.at(row, column,
                                "the quay runs from the sea's edge (column " + std::to_string(s.lastColumn) +
                                    ") to the city wall (column " + std::to_string(cityWallColumn(row)) +
                                    ") here, found " + charName('~'));
}

// The wall runs down column 22 but steps out to column 20 beside the gate, rows 10..11 and 20..21,
// with cross pieces from column 20 to 22 above and below each step; rows 15..16 are the gate.
static void checkCityWall(const CityText& text, Problems& problems) {
    auto expectWall = [&](int32_t row, int32_t column) {
        const char c = text.at(row, column);
        if (!isWallChar(c)) problems.at(row, column, "the city wall runs here, found " + charName(c));
    };
    auto expectOpen = [&](int32_t row, int32_t column, const char* why) {
        const char c = text.at(row, column);
        if (isWallChar(c) || c == '\0') problems.at(row, column, std::string(why) + ", found " + charName(c));
    };
    for (int32_t row = 1; row <= cityHeight; ++row) {
        const bool steppedOut = row == 10 || row == 11 || row == 20 || row == 21;
        const bool crossPiece = row == 9 || row == 12 || row == 19 || row == 22;
        if (steppedOut) {
            expectWall(row, 20);
            expectOpen(row, 21, "the city wall stands in column 20 in this row");
            expectOpen(row, 22, "the city wall stands in column 20 in this row");
        } else if (crossPiece) {
            for (int32_t column = 20; column <= 22; ++column) expectWall(row, column);
        } else if (row == 15 || row == 16) {
            expectOpen(row, 22, "the gate passes the city wall here");
        } else {
            expectWall(row, 22);
        }
    }
}

struct FixedChar {
    int32_t row, column;
    char c;
    const char* what;
};
// clang-format off
const FixedChar fixedChars[] = {
    {5, 22, 'S', "the secret door in the city wall"},
    {42, 22, 'S', "the secret door in the city wall"},
    {4, 77, 'S', "the castle's secret door"},
    {15, 65, '/', "the abandoned house's open door"},
};
// clang-format on

static void checkFixedChars(const CityText& text, Problems& problems) {
    for (const FixedChar& f : fixedChars) {
        const char c = text.at(f.row, f.column);
        if (c != f.c)
            problems.at(f.row, f.column,
                        "expected " + charName(f.c) + ", " + f.what + ", found " + charName(c));
    }
    // These two characters stand only where placed above.
    for (int32_t row = 1; row <= int32_t(text.rows.size()); ++row)
        for (int32_t column = 1; column <= int32_t(text.rows[std::size_t(row - 1)].size()); ++column) {
            const char c = text.at(row, column);
            if (c != 'S' && c != '/') continue;
            bool placed = false;
            for (const FixedChar& f : fixedChars)
                placed = placed || (f.row == row && f.column == column && f.c == c);
            if (!placed)
                problems.at(row, column,
                            charName(c) + (c == 'S' ? " is a secret door the level does not place"
                                                    : " is an open door besides the abandoned house's"));
        }
}

static void checkAbandonedHouse(const CityText& text, Problems& problems) {
    constexpr int32_t top = 15, bottom = 21, left = 61, right = 69;
    for (int32_t row = top; row <= bottom; ++row)
        for (int32_t column = left; column <= right; ++column) {
            const bool edge = row == top || row == bottom || column == left || column == right;
            const char c = text.at(row, column);
            if (edge && !closesWall(c))
                problems.at(row, column, "the abandoned house's wall is open here, found " + charName(c));
        }
}

static void checkPond(const CityText& text, Problems& problems) {
    for (int32_t row = 7; row <= 14; ++row)
        for (int32_t column = 25; column <= 40; ++column)
            if (text.at(row, column) == '~') return;
    problems.add("the park (rows 7 to 14, columns 25 to 40) has no pond");
}

// The castle's block: its edge squares are its moat, so the castle is cut off by water but for one
// causeway. That can only face the city, west or south: north is the map's edge and east the
// city's outer wall.
constexpr int32_t castleTop = 1, castleBottom = 12, castleLeft = 68, castleRight = 97;

static void checkMoat(const CityText& text, Problems& problems) {
    auto moat = [&](int32_t row, int32_t column) {
        const char c = text.at(row, column);
        if (c != '~') problems.at(row, column, "the castle's moat runs here, found " + charName(c));
    };
    for (int32_t column = castleLeft + 1; column <= castleRight; ++column) moat(castleTop, column);
    for (int32_t row = castleTop + 1; row < castleBottom; ++row) moat(row, castleRight);

    // Down the west side, then along the south side; each unbroken stretch of land is a way across.
    std::vector<std::pair<int32_t, int32_t>> facingCity;
    for (int32_t row = castleTop; row <= castleBottom; ++row) facingCity.push_back({row, castleLeft});
    for (int32_t column = castleLeft + 1; column <= castleRight; ++column)
        facingCity.push_back({castleBottom, column});
    std::vector<std::pair<int32_t, int32_t>> waysAcross;
    bool onLand = false;
    for (auto [row, column] : facingCity) {
        const bool water = text.at(row, column) == '~';
        if (!water && !onLand) waysAcross.push_back({row, column});
        onLand = !water;
    }
    if (waysAcross.empty()) problems.add("the castle's moat has no causeway on its west or south side");
    for (std::size_t i = 1; i < waysAcross.size(); ++i)
        problems.at(waysAcross[i].first, waysAcross[i].second,
                    "the castle's moat is crossed here as well as at " +
                        squareName(waysAcross[0].first, waysAcross[0].second) + "; it leaves one causeway");
}

void checkLayout(const CityText& text, Problems& problems) {
    checkSea(text, problems);
    checkQuay(text, problems);
    checkMoat(text, problems);
    checkCityWall(text, problems);
    checkFixedChars(text, problems);
    checkAbandonedHouse(text, problems);
    checkPond(text, problems);
}
