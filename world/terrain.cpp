#include "world/terrain.h"

constexpr int32_t max = impassable;

// One row per terrain id.
// clang-format off
const TerrainType terrainTable[terrainCount] = {
//    glyph attr light sound move cost joins keeps hides fixture portal
    {250, 0x07, 0, 0, 0, 0,   0, 0, 0, 0, 0},   //  0 ground
    {251, 0x07, 0, 0, 0, 2,   0, 0, 0, 0, 0},   //  1 gravel
    {252, 0x02, 0, 0, 0, 0,   0, 0, 0, 0, 0},   //  2 grass
    {247, 0x09, 0, 0, 0, max, 0, 0, 1, 0, 0},   //  3 water
    {249, 0x03, 0, 0, 0, 0,   0, 0, 0, 0, 0},   //  4 stone floor
    {253, 0x06, 0, 0, 0, 0,   0, 0, 0, 0, 0},   //  5 wooden floor
    {253, 0x06, 0, 0, 0, 0,   0, 0, 0, 0, 0},   //  6 loose floor board
    {5,   0x02, 1, 0, 0, 10,  0, 0, 1, 0, 0},   //  7 bush
    {227, 0x06, 0, 0, 0, 10,  0, 0, 1, 0, 0},   //  8 table
    {22,  0x06, 0, 0, 0, 4,   0, 0, 0, 0, 0},   //  9 chair
    {9,   0x07, 1, 1, 1, max, 1, 1, 0, 0, 1},   // 10 wall, no joining neighbour
    {205, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 2},   // 11 wall, left
    {205, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 2},   // 12 wall, right
    {205, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 2},   // 13 wall, left and right
    {186, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 3},   // 14 wall, down
    {187, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 7},   // 15 wall, down and left
    {201, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 6},   // 16 wall, down and right
    {203, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 11},  // 17 wall, down, left and right
    {186, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 3},   // 18 wall, up
    {188, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 5},   // 19 wall, up and left
    {200, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 4},   // 20 wall, up and right
    {202, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 10},  // 21 wall, up, left and right
    {186, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 3},   // 22 wall, up and down
    {185, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 9},   // 23 wall, up, down and left
    {204, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 8},   // 24 wall, up, down and right
    {206, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 12},  // 25 wall, all four
    {127, 0x07, 0, 0, 1, max, 1, 1, 0, 0, 0},   // 26 grille
    {127, 0x07, 0, 0, 1, max, 1, 1, 0, 0, 0},   // 27 grille, second id (never placed)
    {225, 0x07, 0, 0, 1, 0,   1, 1, 0, 0, 0},   // 28 portcullis, closed
    {224, 0x07, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 29 portcullis, open
    {225, 0x07, 0, 0, 1, 0,   1, 1, 0, 0, 0},   // 30 portcullis, closed, second pair
    {224, 0x07, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 31 portcullis, open, second pair
    {179, 0x0B, 0, 1, 1, max, 1, 1, 0, 0, 0},   // 32 window, closed, up-down wall
    {92,  0x0B, 0, 0, 0, 20,  1, 0, 0, 0, 0},   // 33 window, open, up-down wall
    {196, 0x0B, 0, 1, 1, max, 1, 1, 0, 0, 0},   // 34 window, closed, left-right wall
    {92,  0x0B, 0, 0, 0, 20,  1, 0, 0, 0, 0},   // 35 window, open, left-right wall
    {254, 0x06, 1, 1, 1, 0,   1, 1, 0, 0, 3},   // 36 door, closed, up-down wall
    {47,  0x06, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 37 door, open, up-down wall
    {254, 0x06, 1, 1, 1, 0,   1, 1, 0, 0, 2},   // 38 door, closed, left-right wall
    {47,  0x06, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 39 door, open, left-right wall
    {186, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 3},   // 40 secret door, closed, up-down wall
    {47,  0x07, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 41 secret door, open, up-down wall
    {205, 0x07, 1, 1, 1, max, 1, 1, 0, 0, 2},   // 42 secret door, closed, left-right wall
    {47,  0x07, 0, 0, 0, 0,   1, 0, 0, 0, 0},   // 43 secret door, open, left-right wall
    {157, 0x08, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 44 torch, unlit
    {157, 0x0E, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 45 torch, lit
    {12,  0x08, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 46 lamp, unlit
    {12,  0x0B, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 47 lamp, lit
    {141, 0x07, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 48 switch, off
    {161, 0x07, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 49 switch, on
    {226, 0x07, 0, 0, 1, max, 0, 1, 0, 1, 0},   // 50 sign
    {13,  0x0F, 0, 0, 1, max, 0, 0, 0, 1, 0},   // 51 note
};
// clang-format on

int32_t terrainForChar(char c) {
    switch (c) {
        case ':':
            return Terrain::Gravel;
        case ',':
            return Terrain::Grass;
        case '~':
            return Terrain::Water;
        case ';':
            return Terrain::StoneFloor;
        case '=':
            return Terrain::WoodenFloor;
        case '_':
            return Terrain::LooseBoard;
        case '*':
            return Terrain::Bush;
        case 't':
            return Terrain::Table;
        case 'c':
            return Terrain::Chair;
        case 'X':
            return Terrain::Wall;
        case '{':
            return Terrain::Grille;
        case '#':
            return Terrain::PortcullisClosed;
        case '+':
            return Terrain::WindowClosed;
        case '-':
            return Terrain::DoorClosed;
        case '/':
            return Terrain::DoorOpen;
        case 'S':
            return Terrain::SecretDoorClosed;
        case '?':
            return Terrain::TorchLit;
        case '!':
            return Terrain::LampLit;
        default:
            return Terrain::Ground;
    }
}
