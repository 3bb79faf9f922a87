#pragma once
// The 52 terrain kinds. Several rules compute with the ids themselves: a wall is 10 plus its
// neighbour mask, the open (or lit) form of a closed thing is the next id, a lever is 48 + on.
#include <cstdint>

constexpr int32_t impassable = 2147483647;

struct TerrainType {
    uint8_t glyph;
    uint8_t attribute;
    bool blocksLight;
    bool blocksSound;
    bool blocksMovement;
    int32_t pathCost;
    bool joinsWalls;
    bool keepsColourUnlit;
    bool hidesPlayer;
    bool fixture;
    uint8_t portalSet;
};

constexpr int terrainCount = 52;
extern const TerrainType terrainTable[terrainCount];

inline const TerrainType& terrainType(int32_t id) { return terrainTable[id]; }
int32_t terrainForChar(char c);

// Ids with fixed roles.
namespace Terrain {
enum Id : int32_t {
    Ground = 0,
    Gravel = 1,
    Grass = 2,
    Water = 3,
    StoneFloor = 4,
    WoodenFloor = 5,
    LooseBoard = 6,
    Bush = 7,
    Table = 8,
    Chair = 9,
    Wall = 10,
    Grille = 26,
    PortcullisClosed = 28,
    PortcullisOpen = 29,
    WindowClosed = 32,
    WindowOpen = 33,
    DoorClosed = 36,
    DoorOpen = 37,
    SecretDoorClosed = 40,
    SecretDoorOpen = 41,
    TorchUnlit = 44,
    TorchLit = 45,
    LampUnlit = 46,
    LampLit = 47,
    SwitchOff = 48,
    SwitchOn = 49,
    Sign = 50,
    Note = 51,
};
}  // namespace Terrain
