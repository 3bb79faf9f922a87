#pragma once
// The 52 terrain kinds. Several rules compute with the ids themselves: a wall is 10 plus its
// neighbour mask, the open (or lit) form of a closed thing is the next id, a lever is 48 + on.
// The calls at the end name the ranges and pairs those rules use.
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

// Things that open and close, four ids each from the portcullis on: closed and open in an
// up-down wall, then in a left-right one. The last is the open secret door in a left-right wall.
constexpr int32_t lastOpening = 43;
inline bool isOpening(int32_t id) { return id >= Terrain::PortcullisClosed && id <= lastOpening; }
inline bool isWindow(int32_t id) { return id >= Terrain::WindowClosed && id < Terrain::DoorClosed; }
// Torches, then lamps, each unlit and lit.
inline bool isLight(int32_t id) { return id >= Terrain::TorchUnlit && id <= Terrain::LampLit; }
inline bool isLamp(int32_t id) { return id == Terrain::LampUnlit || id == Terrain::LampLit; }

// Openings and lights come in pairs of neighbouring ids: the closed or unlit form is even, its
// open or lit partner the next id. Toggling swaps a square for its partner.
inline bool hasPartner(int32_t id) { return isOpening(id) || isLight(id); }
inline int32_t partner(int32_t id) { return id % 2 == 0 ? id + 1 : id - 1; }
inline bool isOpenOrLit(int32_t id) { return hasPartner(id) && id % 2 == 1; }
inline bool isClosedOpening(int32_t id) { return isOpening(id) && !isOpenOrLit(id); }
