#include <cstdlib>
#include <deque>

#include "actions/actions.h"
#include "characters/characters.h"
#include "characters/characters_local.h"
#include "game/state.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

bool isPlayerLit() { return game.allLit || cellAt(game.player).lit; }

// Water hides the player only while his breath lasts.
bool isPlayerHidden() {
    const int32_t t = cellAt(game.player).terrain;
    if (!terrainType(t).hidesPlayer) return false;
    return t != Terrain::Water || game.breath > 0;
}

int32_t squaredDistanceToPlayer(Point position) {
    const Point d = game.player - position;
    return d.x * d.x + d.y * d.y;
}

bool isNextToPlayer(Point position) {
    return std::abs(game.player.x - position.x) <= 1 && std::abs(game.player.y - position.y) <= 1;
}

// A walk of straight steps through the squares between the two ends, ties stepping in x; the
// ends themselves are not tested.
bool hasClearLine(Point from, Point to) {
    int32_t x = from.x, y = from.y;
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    int32_t e = ay - ax;
    for (int32_t n = ax + ay - 1; n > 0; --n) {
        if (e > 0) {
            y += sy;
            e -= 2 * ax;
        } else {
            x += sx;
            e += 2 * ay;
        }
        if (terrainType(cellAt(x, y).terrain).blocksLight) return false;
    }
    return true;
}

bool canSeePlayerFrom(Point position, Point lastStep, GuardState state) {
    const Point d = game.player - position;
    const bool calm = state == GuardState::Patrolling;
    // A calm watcher does not look back over its shoulder; one that stood still looks everywhere.
    if (calm && dot(lastStep, d) < 0) return false;
    const bool lit = isPlayerLit();
    const int32_t limit =
        calm ? (lit ? calmLitSight : calmDarkSight) : (lit ? alertLitSight : alertDarkSight);
    if (d.x * d.x + d.y * d.y >= limit) return false;
    if (!isPlayerHidden() && hasClearLine(position, game.player)) return true;
    // An alert watcher notices a hidden player, or one round a corner, right beside it.
    return !calm && state != GuardState::Fixing && std::abs(d.x) <= 1 && std::abs(d.y) <= 1;
}

bool canSeePlayer(const Guard& guard) {
    return canSeePlayerFrom(guard.position, guard.lastStep, guard.state);
}
bool canSeePlayer(const Captain& captain) {
    return canSeePlayerFrom(captain.position, captain.lastStep, captain.state);
}

// Sound spreads in straight steps through squares that let it pass, within range of the player
// (not of the source: an alarm is heard where the player could be).
void floodSound(Point source, int range) {
    for (Cell& cell : map.cells) cell.soundMark = false;
    std::deque<Point> queue;
    cellAt(source).soundMark = true;
    queue.push_back(source);
    static constexpr Point neighbours[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        for (Point d : neighbours) {
            const Point q = p + d;
            if (!inBounds(q)) continue;
            Cell& cell = cellAt(q);
            if (cell.soundMark || squaredDistanceToPlayer(q) >= range ||
                terrainType(cell.terrain).blocksSound)
                continue;
            cell.soundMark = true;
            queue.push_back(q);
        }
    }
}

std::vector<Guard*> guardsInEarshot(Point source, int range) {
    floodSound(source, range);
    std::vector<Guard*> reached;
    for (Guard& guard : guardList)
        if (inBounds(guard.position) && cellAt(guard.position).soundMark) reached.push_back(&guard);
    return reached;
}

std::vector<Captain*> captainsInEarshot(Point source, int range) {
    floodSound(source, range);
    std::vector<Captain*> reached;
    for (Captain& captain : captainList)
        if (inBounds(captain.position) && cellAt(captain.position).soundMark) reached.push_back(&captain);
    return reached;
}

void hearNoise(Guard& guard) { guard.heardNoise = true; }
void hearNoise(Captain& captain) { captain.heardNoise = true; }

// The most important change in view wins: a dark lamp before a dark torch, then secret doors,
// doors, windows and portcullises; among equals the first in the list.
int32_t noticeChange(Point position, Point lastStep, const WatchList* watchList) {
    if (!watchList) return -1;
    int32_t best = -1;
    for (std::size_t i = 0; i < watchList->entries.size(); ++i) {
        const WatchEntry& entry = watchList->entries[i];
        if (cellAt(entry.position).terrain == entry.expectedTerrain) continue;
        if (dot(lastStep, entry.position - position) < 0) continue;
        if (!hasClearLine(position, entry.position)) continue;
        if (best < 0 || entry.expectedTerrain > watchList->entries[std::size_t(best)].expectedTerrain)
            best = int32_t(i);
    }
    return best;
}

// A square worked by a lever is put right at the lever.
Point fixTarget(Point watched) {
    if (cellAt(watched).switchControlled)
        if (const Switch* s = findSwitchControlling(watched)) return s->position;
    return watched;
}

const char* changedSquareLine(int32_t expectedTerrain) {
    switch (expectedTerrain) {
        case Terrain::PortcullisClosed:
        case Terrain::PortcullisClosed + 2:
            return "The portcullis is open!";
        case Terrain::WindowClosed:
        case Terrain::WindowClosed + 2:
            return "The window is open!";
        case Terrain::DoorClosed:
        case Terrain::DoorClosed + 2:
            return "The door is open!";
        case Terrain::SecretDoorClosed:
        case Terrain::SecretDoorClosed + 2:
            return "The secret door is open!";
        case Terrain::TorchLit:
            return "The torch is out!";
        case Terrain::LampLit:
            return "The lamp is off!";
        default:
            return nullptr;
    }
}
