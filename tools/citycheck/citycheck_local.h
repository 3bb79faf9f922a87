#pragma once
// What the check's files share: the text as rows, and the list of problems found.
#include <cstdint>
#include <string>
#include <vector>

struct CityText {
    std::vector<std::string> rows;  // row r (from 1) is rows[r - 1], without its line break
    bool wellShaped = false;        // exactly 43 rows of 98 characters

    // The character at design (row, column), or '\0' where a short or ragged text has none.
    char at(int32_t row, int32_t column) const;
};

struct Problems {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    void at(int32_t row, int32_t column, const std::string& what);
};

std::string squareName(int32_t row, int32_t column);
std::string charName(char c);

CityText splitCityText(const std::string& fileText, Problems& problems);
void checkCharacterCounts(const CityText& text, Problems& problems);
void checkExcerpts(const CityText& text, Problems& problems);
void checkLayout(const CityText& text, Problems& problems);
// These need the whole grid and rebuild it on the game's map.
void checkPlacedSquares(const CityText& text, Problems& problems);
void checkReachability(const CityText& text, Problems& problems);

// The grid as level loading builds it, unmirrored, walls joined; then population's first step,
// which opens two windows and puts out a torch.
void buildCityMap(const CityText& text);
void setInitialSquares();
// What population's later steps leave impassable: signs, notes and levers (all created on).
void placeFixtures();
std::string terrainName(int32_t id);
