#include "characters/characters.h"
#include "game/state.h"
#include "world/map.h"
#include "world/terrain.h"

bool isPlayerLit() { return game.allLit || cellAt(game.player).lit; }

// Water hides the player only while his breath lasts.
bool isPlayerHidden() {
    const int32_t t = cellAt(game.player).terrain;
    if (!terrainType(t).hidesPlayer) return false;
    return t != Terrain::Water || game.breath > 0;
}
