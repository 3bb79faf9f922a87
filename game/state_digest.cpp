/*
 * Folds the game's globals and lists into one 64-bit number, so that two runs can be compared by a
 * single value. stateDigest starts a fresh Digest and feeds it the player's record, the map, the
 * characters, the popups and the random generator, each add ending in byte. The hash depends on
 * order, so digests compare only between builds that feed the same fields in the same sequence.
 */
#include "game/state_digest.h"

#include <string>

#include "characters/characters_local.h"
#include "game/list_index.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

namespace {

// FNV-1a over values fed one by one in a fixed width, so padding and pointers never reach it.
struct Digest {
    uint64_t value = 14695981039346656037ull;
    void byte(uint8_t b) {
        value ^= b;
        value *= 1099511628211ull;
    }
    void add(int64_t v) {
        // Eight bytes, lowest first, whatever the machine's byte order: 258 goes in as 2, 1 and
        // six zeros.
        for (int i = 0; i < 8; ++i) byte(uint8_t(uint64_t(v) >> (8 * i)));
    }
    void add(Point p) {
        add(p.x);
        add(p.y);
    }
    void add(const std::string& text) {
        // The length goes first, so that "ab" then "c" differs from "a" then "bc".
        add(int64_t(text.size()));
        for (char c : text) byte(uint8_t(c));
    }
    void add(const std::vector<Point>& points) {
        add(int64_t(points.size()));
        for (Point p : points) add(p);
    }
};

}  // namespace

uint64_t stateDigest() {
    Digest d;
    d.add(game.player);
    d.add(game.lastMove);
    // The lock goes in as its place in lockList, since its address may change from run to run.
    for (int64_t v :
         {int64_t(game.maxLife), int64_t(game.life), int64_t(game.loot), int64_t(game.madeNoise),
          int64_t(game.breath), int64_t(game.spotted), int64_t(indexIn(game.lockBeingPicked, lockList)),
          int64_t(game.pickProgress), int64_t(game.pickAttempts), int64_t(game.allLit),
          int64_t(game.visibleOnly), int64_t(game.showAll), int64_t(game.gameOver)})
        d.add(v);
    // gameTurns does not count: two games alike but for it give the same digest.
    for (int64_t v : {int64_t(totalLoot), int64_t(currentSeed), int64_t(helpShown), int64_t(showMessages),
                      int64_t(useNumpadNames), int64_t(showCharacterChart)})
        d.add(v);

    d.add(map.width);
    d.add(map.height);
    for (const Cell& c : map.cells) {
        d.add(c.terrain);
        // One bit per flag: a cell both visible and seen, with the rest unset, gives 1 + 4 = 5.
        d.byte(uint8_t(c.visible | c.lit << 1 | c.seen << 2 | c.switchControlled << 3 | c.soundMark << 4));
    }
    for (const Loot& pile : lootList) {
        d.add(pile.position);
        d.add(pile.value);
    }
    for (const Switch& s : switchList) d.add(s.on);

    for (const Guard& g : guardList) {
        d.add(g.position);
        d.add(g.lastStep);
        for (int64_t v : {int64_t(g.state), int64_t(g.spoke), int64_t(g.heardNoise), int64_t(g.alarmPending),
                          int64_t(g.alarmed), int64_t(g.counter), int64_t(g.routeIndex),
                          int64_t(indexIn(g.watchList, watchListList)), int64_t(g.watchIndex)})
            d.add(v);
        d.add(g.alarmPosition);
        d.add(g.target);
        d.add(g.route);
    }
    for (const Captain& c : captainList) {
        d.add(c.position);
        d.add(c.lastStep);
        for (int64_t v : {int64_t(c.state), int64_t(c.spoke), int64_t(c.heardNoise), int64_t(c.hailed),
                          int64_t(c.counter), int64_t(c.greetCooldown), int64_t(c.routeIndex),
                          int64_t(indexIn(c.watchList, watchListList)), int64_t(c.watchIndex)})
            d.add(v);
        d.add(c.target);
        d.add(c.route);
    }
    for (const Phantom& p : phantomList) {
        d.add(p.position);
        d.add(p.target);
        d.add(p.routeIndex);
        d.add(p.route);
    }
    for (const PhraseGroup* group : phraseGroups) d.add(group->cursor);

    for (const Popup& p : popupList) {
        d.add(int64_t(p.kind));
        d.add(p.anchor);
        d.add(p.size);
        d.add(p.text);
        d.add(p.placedAt);
    }
    d.add(statusMessage);
    // The generator's position counts too, so games that look alike but would draw different
    // numbers differ.
    d.add(randomGenerator.index);
    for (uint32_t word : randomGenerator.state) d.add(word);
    return d.value;
}
