// Shows where a run of key names stands, for planning a win: the player, the guards with their
// states and steps, and the map around a square as text beside which squares are lit and which a
// guard would see him on.
//   dusklin-show SEED KEYS_FILE [X Y [RADIUS_X RADIUS_Y]] [--trace FROM]
// --trace FROM also prints a line per key from key FROM on: the player and the guards near him.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/replay.h"
#include "game/state.h"
#include "platform/headless/state_json.h"
#include "tools/winplan/run_keys.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

// The level text's characters where there is one, and a letter of its own for each other id.
char terrainChar(int32_t t) {
    if (t == Terrain::Ground) return '.';                       // and every character the legend has not
    if (t >= Terrain::Wall && t < Terrain::Grille) return 'X';  // a wall, however it joins
    for (char c = '!'; c <= '~'; ++c)
        if (terrainForChar(c) == t) return c;
    switch (t) {
        case Terrain::TorchUnlit:
            return 'j';
        case Terrain::LampUnlit:
            return 'i';
        case Terrain::SwitchOff:
            return 'v';
        case Terrain::SwitchOn:
            return 'V';
        case Terrain::Sign:
            return 'g';
        case Terrain::Note:
            return 'n';
        default:
            break;
    }
    if (t < Terrain::WindowClosed) return t % 2 ? '"' : '#';  // portcullis
    if (isWindow(t)) return t % 2 ? '\'' : '+';
    if (t < Terrain::SecretDoorClosed) return t % 2 ? '/' : '-';
    return t % 2 ? 's' : 'S';
}

// Whether some guard would see the player standing on q now.
bool watched(Point q) {
    const Point at = game.player;
    game.player = q;
    bool seen = false;
    for (const Guard& guard : guardList) seen = seen || canSeePlayer(guard);
    game.player = at;
    return seen;
}

void traceLine(std::size_t key) {
    std::printf("%4zu @(%d,%d) life %d spotted %d:", key, game.player.x, game.player.y, game.life,
                int(game.spotted));
    for (std::size_t i = 0; i < guardList.size(); ++i) {
        const Guard& g = guardList[i];
        if (std::abs(g.position.x - game.player.x) > 12 || std::abs(g.position.y - game.player.y) > 12)
            continue;
        std::printf(" %c(%d,%d)%s%+d%+d", char('A' + i), g.position.x, g.position.y, guardStateName(g.state),
                    g.lastStep.x, g.lastStep.y);
    }
    std::printf("\n");
}

void show(std::size_t keys, Point c, int rx, int ry) {
    std::printf("key %zu at (%d, %d) loot %d/%u life %d spotted %d over %d picking %d\n", keys, game.player.x,
                game.player.y, game.loot, totalLoot, game.life, int(game.spotted), int(game.gameOver),
                int(game.lockBeingPicked != nullptr));
    for (std::size_t i = 0; i < guardList.size(); ++i) {
        const Guard& g = guardList[i];
        std::printf("  %c = guard %zu (%d, %d) %s step (%d, %d) target (%d, %d) counter %d\n", char('A' + i),
                    i, g.position.x, g.position.y, guardStateName(g.state), g.lastStep.x, g.lastStep.y,
                    g.target.x, g.target.y, g.counter);
    }
    std::printf("     ");
    for (int x = c.x - rx; x <= c.x + rx; ++x) std::printf("%d", (x % 10 + 10) % 10);
    std::printf("   o lit, W a guard would see him there\n");
    // Rows from the top of the screen down: y grows upward.
    for (int y = c.y + ry; y >= c.y - ry; --y) {
        std::string terrain, sight;
        for (int x = c.x - rx; x <= c.x + rx; ++x) {
            const Point p{x, y};
            if (!inBounds(p)) {
                terrain += ' ';
                sight += ' ';
                continue;
            }
            char t = terrainChar(cellAt(p).terrain);
            for (const Loot& pile : lootList)
                if (pile.position == p) t = '$';
            for (std::size_t i = 0; i < guardList.size(); ++i)
                if (guardList[i].position == p) t = char('A' + i);
            if (captainAt(p)) t = 'K';
            if (p == game.player) t = '@';
            terrain += t;
            const bool blocks = terrainType(cellAt(p).terrain).blocksMovement;
            sight += !blocks && watched(p) ? 'W' : cellAt(p).lit ? 'o' : blocks ? 'x' : ' ';
        }
        std::printf("%4d %s  %s\n", y, terrain.c_str(), sight.c_str());
    }
    std::printf("piles:");
    for (const Loot& pile : lootList)
        std::printf(" (%d, %d) %d", pile.position.x, pile.position.y, pile.value);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    long traceFrom = -1;
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--trace") {
            traceFrom = std::atol(args[i + 1].c_str());
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    if (args.size() != 2 && args.size() != 4 && args.size() != 6) {
        std::fprintf(stderr, "usage: dusklin-show SEED KEYS_FILE [X Y [RADIUS_X RADIUS_Y]] [--trace FROM]\n");
        return 2;
    }
    std::vector<KeyRecord> keys;
    std::string bad;
    if (!readKeyNames(args[1].c_str(), keys, bad)) {
        std::fprintf(stderr, "dusklin-show: %s: not a key name list (%s)\n", args[1].c_str(), bad.c_str());
        return 2;
    }
    startReplay(uint32_t(std::strtoul(args[0].c_str(), nullptr, 10)));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        replayKey(keys[i]);
        if (traceFrom >= 0 && long(i) + 1 >= traceFrom) traceLine(i + 1);
    }
    Point centre = game.player;
    if (args.size() >= 4) centre = {std::atoi(args[2].c_str()), std::atoi(args[3].c_str())};
    const int rx = args.size() == 6 ? std::atoi(args[4].c_str()) : 30;
    const int ry = args.size() == 6 ? std::atoi(args[5].c_str()) : 12;
    show(keys.size(), centre, rx, ry);
    return 0;
}
