#pragma once
// The city's placements, in design coordinates (row, column from 1) and design directions.
// Population carries them onto the mirrored map; the city check holds the level text to them.
#include <cstdint>
#include <span>

struct DesignSquare {
    int32_t row, column;
};

enum class DesignDirection { West, East, North, South };

struct SquareTerrain {
    DesignSquare square;
    int32_t terrain;
};

struct LootPlacement {
    DesignSquare square;
    int32_t value;
};

struct RoutePlacement {
    std::span<const DesignSquare> route;
    int32_t watchList;  // index into watchListPlacements, or -1
};

struct LockPlacement {
    int32_t combination;  // index into combinationPins
    DesignSquare square;
    int32_t terrain;  // what the square holds after wall joining
    DesignDirection side;
};

struct TextPlacement {
    DesignSquare square;
    const char* text;
};

struct SwitchPlacement {
    DesignSquare square;
    int32_t terrainBefore;
    std::span<const DesignSquare> controlled;
};

extern const SquareTerrain initialSquares[3];
extern const DesignSquare playerStart;
extern const LootPlacement lootPlacements[10];
extern const std::span<const SquareTerrain> watchListPlacements[8];
extern const RoutePlacement guardPlacements[10];
extern const RoutePlacement captainPlacement;
extern const RoutePlacement phantomPlacement;
extern const int32_t combinationPins[8];
extern const LockPlacement lockPlacements[21];
extern const TextPlacement signPlacements[5];
extern const TextPlacement notePlacements[4];  // note 3's text is only its opening part
extern const char* const note3Ending;
constexpr int32_t note3Combination = 3;  // C4, the castle's
extern const SwitchPlacement switchPlacements[4];
extern const DesignSquare outdoorLamps[15];
