// The level built on the game's map, and the terrain every placement expects of its square.
#include "tools/citycheck/citycheck_local.h"
#include "world/level.h"
#include "world/map.h"
#include "world/placements.h"
#include "world/terrain.h"

// The placement tables use design coordinates, so without mirroring row r, column c is simply x =
// c - 1, y = cityHeight - r.
static const MirrorTransform unmirrored = {cityWidth, cityHeight, false, false};

// Gives a reference into the global map, so assigning through it changes the level; buildCityMap
// must have run first.
static Cell& designCell(DesignSquare s) { return cellAt(unmirrored.toMap(s.row, s.column)); }

void buildCityMap(const CityText& text) {
    // Row after row without line breaks, as cityText is laid out. A square missing from the text
    // would add '\0' and end the C string early, so the text must be well shaped.
    std::string joined;
    for (int32_t row = 1; row <= cityHeight; ++row)
        for (int32_t column = 1; column <= cityWidth; ++column) joined += text.at(row, column);
    buildLevelGrid(joined.c_str(), cityWidth, cityHeight, unmirrored);
}

void setInitialSquares() {
    // Written after the walls are joined and not joined again, so the table must already hold the
    // joined form, such as 35 for an open window in a left-right wall.
    for (const SquareTerrain& s : initialSquares) designCell(s.square).terrain = s.terrain;
}

void placeFixtures() {
    for (const TextPlacement& s : signPlacements) designCell(s.square).terrain = Terrain::Sign;
    for (const TextPlacement& n : notePlacements) designCell(n.square).terrain = Terrain::Note;
    for (const SwitchPlacement& s : switchPlacements) {
        // The lever replaces the terrain that checkPlacedSquares compares with terrainBefore, so
        // that check runs on a grid without fixtures.
        designCell(s.square).terrain = Terrain::SwitchOn;
        for (DesignSquare d : s.controlled) designCell(d).switchControlled = true;
    }
}

std::string terrainName(int32_t id) {
    // Appended rather than "(" + ...: GCC 12 at -O3 warns falsely of overlapping copies otherwise.
    std::string number = "(";
    number += std::to_string(id) + ")";
    if (id < 0 || id >= terrainCount) return "unknown terrain " + number;
    // Portcullises, 28 to 31, are openings too, but they lie below the windows and take their
    // names from the table.
    if (isOpening(id) && id >= Terrain::WindowClosed) {
        // Windows, doors and secret doors: closed and open, up-down and then left-right.
        static const char* const kinds[] = {"window", "door", "secret door"};
        // Each kind fills four ids. For 39, k is 7: 7 / 4 picks "door", 7 % 4 is 3, left-right,
        // and the id is open, giving "open door (39) in a left-right wall".
        const int32_t k = id - Terrain::WindowClosed;
        return std::string(isOpenOrLit(id) ? "open " : "") + kinds[k / 4] + " " + number +
               (k % 4 < 2 ? " in an up-down wall" : " in a left-right wall");
    }
    // clang-format off
    static const char* const names[terrainCount] = {
        "ground", "gravel", "grass", "water", "stone floor", "wooden floor", "loose floor board", "bush",
        "table", "chair",
        "wall", "wall", "wall", "wall", "wall", "wall", "wall", "wall",
        "wall", "wall", "wall", "wall", "wall", "wall", "wall", "wall",
        "grille", "grille", "portcullis", "open portcullis", "portcullis", "open portcullis",
        "", "", "", "", "", "", "", "", "", "", "", "",
        "unlit torch", "torch", "unlit lamp", "lamp", "switch (off)", "switch (on)", "sign", "note",
    };
    // clang-format on
    return std::string(names[id]) + " " + number;
}

// One square a placement names and the terrains it accepts.
struct Expectation {
    DesignSquare square;
    // Finding any one of these is enough.
    std::vector<int32_t> terrains;
    std::string who;
};

// Joins the names with commas and a final "or"; the two floors read "stone floor (4) or wooden
// floor (5)".
static std::string alternatives(const std::vector<int32_t>& terrains) {
    std::string text;
    for (std::size_t i = 0; i < terrains.size(); ++i)
        text += (i == 0 ? "" : i + 1 == terrains.size() ? " or " : ", ") + terrainName(terrains[i]);
    return text;
}

// Compares with the global map as it stands, so the caller decides which stage of the build is
// being checked.
static void expect(const Expectation& e, Problems& problems) {
    const int32_t found = designCell(e.square).terrain;
    for (int32_t t : e.terrains)
        if (t == found) return;
    problems.at(e.square.row, e.square.column,
                e.who + " expects " + alternatives(e.terrains) + ", found " + terrainName(found));
}

static const std::vector<int32_t> floors = {Terrain::StoneFloor, Terrain::WoodenFloor};

void checkPlacedSquares(const CityText& text, Problems& problems) {
    buildCityMap(text);
    // Population only flips these, so the text must hold their other state.
    for (const SquareTerrain& s : initialSquares)
        expect({s.square, {partner(s.terrain)}, "population's first step"}, problems);
    // Must follow the check above, which needs the text's own state, and come before the ones
    // below, which then see the map as population's first step leaves it.
    setInitialSquares();

    for (std::size_t i = 0; i < std::size(lockPlacements); ++i) {
        // Combinations are stored from 0 and reported from 1, so a stored 0 reads as C1.
        const LockPlacement& l = lockPlacements[i];
        expect({l.square,
                {l.terrain},
                "lock " + std::to_string(i + 1) + " (C" + std::to_string(l.combination + 1) + ")"},
               problems);
    }
    for (std::size_t w = 0; w < std::size(watchListPlacements); ++w)
        for (const SquareTerrain& s : watchListPlacements[w])
            expect({s.square, {s.terrain}, "watch list W" + std::to_string(w + 1)}, problems);
    for (std::size_t i = 0; i < std::size(lootPlacements); ++i)
        expect({lootPlacements[i].square, floors, "loot pile " + std::to_string(i + 1)}, problems);
    for (std::size_t i = 0; i < std::size(signPlacements); ++i)
        expect({signPlacements[i].square,
                {Terrain::Ground},
                "sign " + std::to_string(i + 1) + " (\"" + signPlacements[i].text + "\")"},
               problems);
    for (std::size_t i = 0; i < std::size(notePlacements); ++i)
        expect({notePlacements[i].square, floors, "note " + std::to_string(i + 1)}, problems);
    for (std::size_t i = 0; i < std::size(switchPlacements); ++i) {
        const SwitchPlacement& s = switchPlacements[i];
        const std::string who = "switch " + std::to_string(i + 1);
        expect({s.square, {s.terrainBefore}, who}, problems);
        for (DesignSquare d : s.controlled)
            expect({d, {Terrain::LampLit}, who + " (a lamp it works)"}, problems);
    }
}
