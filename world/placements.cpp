/*
 * Fixed tables that populateLevel walks to furnish the city. Squares are design coordinates and
 * pass through the mirroring before they touch the grid, while terrain ids are those found after
 * wall joining. The tables refer to each other by index: guards and the Captain to watch lists,
 * locks to pin counts. Row order matters too, because it sets the order of creation and of the
 * random draws.
 */
#include "world/placements.h"

#include "world/terrain.h"

using D = DesignDirection;

// These are written after the walls are joined, so each id must already be the final one:
// WindowOpen is 33, the up-down form, and a window in a left-right wall would need 35.
const SquareTerrain initialSquares[3] = {
    {{18, 65}, Terrain::TorchUnlit},  // the abandoned house's torch starts out
    {{24, 61}, Terrain::WindowOpen},
    {{25, 75}, Terrain::WindowOpen},
};

const DesignSquare playerStart = {25, 8};  // the ship's bow cabin

// The values add up to 90, which is what one population adds to totalLoot.
const LootPlacement lootPlacements[10] = {
    {{24, 91}, 4},  {{28, 31}, 7},  {{10, 42}, 2},  {{5, 91}, 20}, {{34, 33}, 6},
    {{34, 36}, 10}, {{34, 39}, 15}, {{34, 42}, 21}, {{5, 49}, 3},  {{18, 81}, 2},
};

// The first switch controls these lamps, and watch2 begins with the same 15 squares. A lamp that
// moves has to move in both tables.
const DesignSquare outdoorLamps[15] = {
    {14, 16}, {17, 16}, {8, 28},  {8, 34},  {12, 28}, {12, 34}, {14, 31}, {17, 31},
    {14, 58}, {22, 48}, {22, 58}, {29, 48}, {29, 58}, {37, 48}, {37, 58},
};

// In the watch tables population reads just the squares: an entry's expected terrain is copied
// from the grid when the list is made. Changing an id here therefore does not change what a
// character expects to find.
static const SquareTerrain watch1[] = {
    {{13, 43}, 34}, {{13, 44}, 34}, {{13, 47}, 34}, {{13, 48}, 34}, {{11, 41}, 32},
    {{11, 50}, 36}, {{9, 48}, 38},  {{10, 49}, 47}, {{15, 24}, 28}, {{16, 24}, 28},
};
static const SquareTerrain watch2[] = {
    {{14, 16}, 47}, {{17, 16}, 47}, {{8, 28}, 47},  {{8, 34}, 47},  {{12, 28}, 47},
    {{12, 34}, 47}, {{14, 31}, 47}, {{17, 31}, 47}, {{14, 58}, 47}, {{22, 48}, 47},
    {{22, 58}, 47}, {{29, 48}, 47}, {{29, 58}, 47}, {{37, 48}, 47}, {{37, 58}, 47},
    {{31, 87}, 45}, {{40, 61}, 32}, {{31, 93}, 36}, {{33, 89}, 38}, {{36, 86}, 36},
    {{40, 78}, 36}, {{41, 70}, 36}, {{41, 92}, 45}, {{38, 79}, 45}, {{39, 74}, 45},
};
static const SquareTerrain watch3[] = {{{21, 36}, 38}, {{28, 36}, 45}};
// The two 33s are windows that initialSquares opens. They hold because those squares are written
// before this list is filled; in the other order the entries would record closed windows, 32.
static const SquareTerrain watch4[] = {
    {{24, 61}, 33}, {{26, 61}, 36}, {{27, 65}, 45}, {{27, 72}, 45}, {{25, 75}, 33}, {{23, 72}, 38},
};
static const SquareTerrain watch5[] = {
    {{4, 77}, 42}, {{5, 80}, 47}, {{5, 85}, 47}, {{8, 81}, 28}, {{8, 84}, 28},
};
static const SquareTerrain watch6[] = {{{34, 35}, 45}, {{36, 27}, 38}, {{38, 30}, 36}, {{39, 45}, 36}};
static const SquareTerrain watch7[] = {{{21, 36}, 38}};
static const SquareTerrain watch8[] = {
    {{29, 4}, 45}, {{29, 12}, 45}, {{32, 5}, 38}, {{32, 11}, 38}, {{36, 8}, 45},
    {{37, 6}, 34}, {{37, 7}, 34},  {{37, 9}, 34}, {{37, 10}, 34},
};

// Indexes count from 0 while the names count from 1, so a placement's watchList of 3 means watch4.
// The spans own nothing and point into the static arrays above.
const std::span<const SquareTerrain> watchListPlacements[8] = {
    watch1, watch2, watch3, watch4, watch5, watch6, watch7, watch8,
};

static const DesignSquare route1[] = {{15, 50}, {15, 25}};
static const DesignSquare route2[] = {{42, 51}, {16, 51}};
static const DesignSquare route3[] = {{42, 55}, {16, 55}};
static const DesignSquare route4[] = {{22, 32}, {22, 40}, {27, 40}, {27, 32}};
// The way back is spelled out: after 26, 72 the list returns to 25, 68. The sixth route and the
// Phantom's repeat squares in the same way.
static const DesignSquare route5[] = {{26, 64}, {25, 68}, {26, 72}, {25, 68}};
static const DesignSquare route6[] = {{9, 78}, {9, 74}, {6, 74}, {6, 91}, {9, 91},
                                      {9, 87}, {9, 91}, {6, 91}, {6, 74}, {9, 74}};
static const DesignSquare route7[] = {{37, 31}, {41, 31}, {41, 44}, {37, 44}};
// The same four corners as route7, begun two places later, so the two lists start at opposite
// corners. route9 and route10 are paired likewise.
static const DesignSquare route8[] = {{41, 44}, {37, 44}, {37, 31}, {41, 31}};
static const DesignSquare route9[] = {{20, 28}, {30, 28}, {30, 44}, {20, 44}};
static const DesignSquare route10[] = {{30, 44}, {20, 44}, {20, 28}, {30, 28}};
static const DesignSquare captainRoute[] = {{35, 5}, {29, 5}, {29, 11}, {31, 16}, {35, 11}};
static const DesignSquare phantomRoute[] = {{40, 62}, {40, 88}, {32, 89}, {40, 88}};

// Guards with the same index share one watch list, as route2 and route3 do with index 1.
const RoutePlacement guardPlacements[10] = {
    {route1, 0}, {route2, 1}, {route3, 1}, {route4, 2}, {route5, 3},
    {route6, 4}, {route7, 5}, {route8, 5}, {route9, 6}, {route10, 6},
};
const RoutePlacement captainPlacement = {captainRoute, 7};
const RoutePlacement phantomPlacement = {phantomRoute, -1};

// Indexed by LockPlacement::combination. The entry at note3Combination must stay at 5 or more,
// because the third note prints that many of its pins.
const int32_t combinationPins[8] = {5, 3, 4, 9, 5, 3, 4, 9};

// Rows with the same combination must stay together. populateLevel draws a new permutation
// whenever the index changes from one row to the next, so a split group would end up with two
// different combinations under one index.
const LockPlacement lockPlacements[21] = {
    {0, {26, 78}, 36, D::West},  {0, {21, 81}, 38, D::North}, {1, {21, 36}, 38, D::North},
    {2, {11, 41}, 32, D::West},  {2, {13, 43}, 34, D::South}, {2, {13, 44}, 34, D::South},
    {2, {13, 47}, 34, D::South}, {2, {13, 48}, 34, D::South}, {2, {9, 48}, 38, D::North},
    {2, {11, 50}, 36, D::East},  {3, {8, 81}, 28, D::South},  {3, {8, 84}, 28, D::South},
    {3, {4, 77}, 42, D::North},  {4, {38, 30}, 36, D::East},  {4, {39, 45}, 36, D::East},
    {4, {36, 27}, 38, D::South}, {5, {6, 30}, 38, D::South},  {5, {6, 36}, 28, D::South},
    {5, {4, 51}, 36, D::East},   {6, {31, 93}, 36, D::East},  {7, {40, 61}, 32, D::West},
};

const TextPlacement signPlacements[5] = {
    {{19, 35}, "Temple of Theron"}, {{40, 46}, "City Bank"},    {{32, 60}, "The Dog and Pony"},
    {{12, 81}, "Breck Castle"},     {{21, 77}, "Water Temple"},
};

// Position matters: the entry at index 2 gets the castle's digits and note3Ending appended, and
// the one at index 3 is placed after the switches.
const TextPlacement notePlacements[4] = {
    {{28, 37},
     "Almighty Theron\nLook down from heaven\nAccept our humble gifts\nAnd bestow on us\nYour blessing."},
    {{24, 67},
     "Rob, an odd fellow, designs\nPoems of equal-length lines\nAnd he limericks with flair\nAs his "
     "forethought and care\nEnsure a word count of 3 9s"},
    {{16, 66}, "Too dangerus to meet\n   Worked out part\n of castle lock:\n "},
    {{25, 9}, " Will meet you in\n  abanduned house\nLook for open door\n     - Lefty"},
};
// Follows five digits, and its four question marks bring the count to the castle's nine pins.
const char* const note3Ending = "? ? ? ?\n   - Lefty\nP.S. J says there\n is a secret door";

static const DesignSquare switch2[] = {{5, 80}, {5, 85}};
static const DesignSquare switch3[] = {{18, 92}};
static const DesignSquare switch4[] = {{10, 49}};

// The switches are placed in the on position, whose id replaces the floor at the switch's square.
const SwitchPlacement switchPlacements[4] = {
    {{40, 64}, Terrain::WoodenFloor, outdoorLamps},
    {{5, 82}, Terrain::StoneFloor, switch2},
    {{18, 86}, Terrain::WoodenFloor, switch3},
    {{12, 49}, Terrain::WoodenFloor, switch4},
};
