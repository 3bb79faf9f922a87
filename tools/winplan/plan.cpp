// Plans a win with no aid key by a search over the game's own states. Each leg goes to one pile
// (the nearest left, or the one --first names) and, once all are taken, to the Captain. A leg is
// a breadth-first search one turn deep per layer: from every state kept, every step (the eight
// moves, a wait, Ctrl toward a light or an open opening beside him, the pins of a lock a step
// starts) is played from a checkpoint; a state in which the player is struck, or for a ghost is
// seen, is dropped; of the rest one is kept per square and stir among the guards, the nearest to
// the goal first, up to the beam's width.
//   dusklin-plan SEED ghost|spotted [--beam N] [--turns N] [--first X,Y] [--to X,Y] [--prefix FILE]
// A spotted plan may be seen, never struck. --prefix plays a file of key names first (a chase to
// be spotted in, say); --to plans one leg to a square and stops. Prints the run's key names (as
// far as it got) on standard output, each leg on standard error; exit status 0 for a win.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/play.h"
#include "characters/characters.h"
#include "characters/characters_local.h"
#include "console/vk.h"
#include "game/checkpoint.h"
#include "game/replay.h"
#include "game/state.h"
#include "tools/winplan/run_keys.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

struct Options {
    uint32_t seed = 0;
    bool ghost = true;
    int32_t beam = 1500;
    int32_t turns = 300;
    Point first{-1, -1};
    Point to{-1, -1};
    const char* prefix = nullptr;
};
Options options;

// Where a plan may lead him: what the thief walks on and open doors; and the water too, for
// choosing the nearest pile from a swim.
bool planWalk(Point p) {
    const int32_t t = cellAt(p).terrain;
    return walkable(p) || (isOpening(t) && isOpenOrLit(t));
}
bool planSwim(Point p) { return planWalk(p) || cellAt(p).terrain == Terrain::Water; }

bool chased() {
    for (const Guard& guard : guardList)
        if (guard.state == GuardState::Chasing) return true;
    return false;
}

int stirred() {
    int n = 0;
    for (const Guard& guard : guardList) n += guard.state != GuardState::Patrolling ? 1 : 0;
    return n;
}

// Plays one step and the pins of a lock it starts; false when he is struck or, for a ghost, seen.
bool play(const KeyRecord& key, std::vector<KeyRecord>& keys) {
    const int32_t life = game.life;
    const bool spotted = game.spotted;
    const auto wrong = [&] { return game.life < life || (options.ghost && game.spotted != spotted); };
    keys.push_back(key);
    replayKey(key);
    while (const Lock* lock = game.lockBeingPicked) {
        if (wrong()) return false;
        const std::vector<int32_t>& pins = lock->combination->pins;
        const std::size_t set = std::min(std::size_t(game.pickProgress), pins.size() - 1);
        keys.push_back({VK_NUMPAD1 + pins[set], false});
        replayKey(keys.back());
    }
    return !wrong();
}

struct Goal {
    Point square;
    enum Kind { Pile, Captain, Square } kind;
};

bool reached(const Goal& goal) {
    switch (goal.kind) {
        case Goal::Captain:
            return game.gameOver && game.life > 0;
        case Goal::Square:
            return game.player == goal.square;
        case Goal::Pile:
            break;
    }
    for (const Loot& pile : lootList)
        if (pile.position == goal.square) return false;
    return true;
}

std::vector<KeyRecord> stepsFromHere(const Goal& goal) {
    std::vector<KeyRecord> out;
    for (Point s : thiefSteps) {
        const Point q = game.player + s;
        if (!inBounds(q)) continue;
        if (goal.kind == Goal::Captain && captainAt(q)) {
            out.push_back({keypadKey(s), true});
            out.push_back({keypadKey(s), false});
            continue;
        }
        const int32_t t = cellAt(q).terrain;
        if (!terrainType(t).blocksMovement || isClosedOpening(t)) out.push_back({keypadKey(s), false});
        if (t == Terrain::TorchLit || t == Terrain::LampLit || (isOpening(t) && isOpenOrLit(t)))
            out.push_back({keypadKey(s), true});
    }
    out.push_back({VK_NUMPAD5, false});
    return out;
}

struct Node {
    Checkpoint state;
    std::vector<KeyRecord> keys;  // since the leg began
    int32_t score;
};

// The keys from the current state to the goal: true when found; otherwise those of the state
// that came nearest. With `unpursued` the goal counts only once no guard is chasing him.
bool leg(const Goal& goal, bool unpursued, std::vector<KeyRecord>& found) {
    const std::vector<int32_t> distance = stepsTo(goal.square, planWalk);
    std::vector<Node> layer;
    layer.push_back({takeCheckpoint(), {}, 0});
    for (int32_t turn = 0; turn < options.turns && !layer.empty(); ++turn) {
        std::vector<Node> next;
        std::unordered_map<uint64_t, std::size_t> kept;
        for (const Node& node : layer) {
            restoreCheckpoint(node.state);
            for (const KeyRecord& key : stepsFromHere(goal)) {
                restoreCheckpoint(node.state);
                std::vector<KeyRecord> keys = node.keys;
                const int32_t turns = gameTurns;
                if (!play(key, keys)) continue;
                if (reached(goal) && (!unpursued || !chased())) {
                    found = std::move(keys);
                    return true;
                }
                // A key that passed no turn only repeats the state.
                if (gameTurns == turns || game.gameOver) continue;
                // In the water he is off the walking map: far from everything.
                const int32_t d =
                    distance[cellIndex(game.player)] < 0 ? 500 : distance[cellIndex(game.player)];
                const int32_t score = d * 4 + stirred() * 6 + (cellAt(game.player).lit ? 3 : 0);
                // The same square with the guards calm and with one of them listening are
                // different chances, so both are kept.
                uint64_t place = uint64_t(cellIndex(game.player));
                for (const Guard& g : guardList)
                    if (g.state != GuardState::Patrolling)
                        place = place * 1000003u + uint64_t(cellIndex(g.position)) * 8u + uint64_t(g.state);
                const auto it = kept.find(place);
                if (it == kept.end()) {
                    kept[place] = next.size();
                    next.push_back({takeCheckpoint(), std::move(keys), score});
                } else if (score < next[it->second].score) {
                    next[it->second] = {takeCheckpoint(), std::move(keys), score};
                }
            }
        }
        std::stable_sort(next.begin(), next.end(),
                         [](const Node& a, const Node& b) { return a.score < b.score; });
        if (int32_t(next.size()) > options.beam) next.resize(std::size_t(options.beam));
        if (next.empty()) {
            found = layer.front().keys;
            return false;
        }
        layer = std::move(next);
    }
    if (!layer.empty()) found = layer.front().keys;
    return false;
}

// A whole decimal number, at least `least`.
bool parseNumber(const char* text, int32_t least, int32_t& n, char end = '\0', const char** rest = nullptr) {
    char* after = nullptr;
    const long value = std::strtol(text, &after, 10);
    if (after == text || *after != end || value < least || value > 1000000) return false;
    n = int32_t(value);
    if (rest) *rest = after + 1;
    return true;
}

bool parsePoint(const char* text, Point& p) {
    const char* y = nullptr;
    return parseNumber(text, 0, p.x, ',', &y) && parseNumber(y, 0, p.y);
}

bool parseOptions(int argc, char** argv) {
    if (argc < 3) return false;
    int32_t seed = 0;
    if (!parseNumber(argv[1], 0, seed)) return false;
    options.seed = uint32_t(seed);
    const std::string kind = argv[2];
    if (kind != "ghost" && kind != "spotted") return false;
    options.ghost = kind == "ghost";
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        bool good = true;
        if (option == "--beam")
            good = parseNumber(value, 1, options.beam);
        else if (option == "--turns")
            good = parseNumber(value, 1, options.turns);
        else if (option == "--first")
            good = parsePoint(value, options.first);
        else if (option == "--to")
            good = parsePoint(value, options.to);
        else if (option == "--prefix")
            options.prefix = value;
        else
            good = false;
        if (!good) return false;
    }
    return true;
}

Goal nextGoal() {
    if (options.to.x >= 0) return {options.to, Goal::Square};
    if (lootList.empty())
        return {captainList.empty() ? Point{-1, -1} : captainList.front().position, Goal::Captain};
    if (options.first.x >= 0 && game.loot == 0) return {options.first, Goal::Pile};
    // From the water (after a dive, say) the nearest pile is the nearest by a swim too.
    const std::vector<int32_t> d = stepsTo(game.player, planSwim);
    Goal goal{{-1, -1}, Goal::Pile};
    int32_t best = -1;
    for (const Loot& pile : lootList) {
        const int32_t n = d[cellIndex(pile.position)];
        if (n >= 0 && (best < 0 || n < best)) {
            best = n;
            goal.square = pile.position;
        }
    }
    return goal;
}

}  // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv)) {
        std::fprintf(stderr,
                     "usage: dusklin-plan SEED ghost|spotted [--beam N] [--turns N] [--first X,Y] [--to X,Y] "
                     "[--prefix FILE]\n");
        return 2;
    }
    startReplay(options.seed);
    std::vector<KeyRecord> run;
    if (options.prefix) {
        std::string bad;
        if (!readKeyNames(options.prefix, run, bad)) {
            std::fprintf(stderr, "dusklin-plan: %s: not a key name list (%s)\n", options.prefix, bad.c_str());
            return 2;
        }
        for (const KeyRecord& key : run) replayKey(key);
    }
    // Each leg's start, so that a leg that finds no way can send the one before it again, this
    // time to a goal reached with no guard on his heels.
    struct Start {
        Checkpoint state;
        std::size_t keys;
        bool retried;
    };
    std::vector<Start> starts;
    bool unpursued = false;
    while (!game.gameOver) {
        const Goal goal = nextGoal();
        if (goal.square.x < 0) {
            std::fprintf(stderr, "no pile or Captain in reach of (%d, %d)\n", game.player.x, game.player.y);
            break;
        }
        std::vector<KeyRecord> keys;
        starts.push_back({takeCheckpoint(), run.size(), unpursued});
        const bool found = leg(goal, unpursued, keys);
        restoreCheckpoint(starts.back().state);
        std::fprintf(stderr, "%s (%d, %d)%s: %zu keys\n", found ? "to" : "no way found to", goal.square.x,
                     goal.square.y, unpursued ? " unpursued" : "", keys.size());
        unpursued = false;
        if (!found) {
            starts.pop_back();
            if (starts.empty() || starts.back().retried || goal.kind == Goal::Square) {
                for (const KeyRecord& key : keys) replayKey(key);
                run.insert(run.end(), keys.begin(), keys.end());
                break;
            }
            restoreCheckpoint(starts.back().state);
            run.resize(starts.back().keys);
            starts.pop_back();
            unpursued = true;
            continue;
        }
        for (const KeyRecord& key : keys) replayKey(key);
        run.insert(run.end(), keys.begin(), keys.end());
        std::fprintf(stderr, "  now at (%d, %d), loot %d/%u, life %d, spotted %d, %zu keys\n", game.player.x,
                     game.player.y, game.loot, totalLoot, game.life, int(game.spotted), run.size());
        if (goal.kind == Goal::Square) break;
    }
    for (std::size_t i = 0; i < run.size(); ++i) std::printf("%s%s", i ? " " : "", keyName(run[i]).c_str());
    std::printf("\n");
    const bool won = game.gameOver && game.life > 0 && uint32_t(game.loot) == totalLoot;
    std::fprintf(stderr, "%s on seed %u: %zu keys, loot %d/%u, life %d, spotted %d\n", won ? "won" : "no win",
                 options.seed, run.size(), game.loot, totalLoot, game.life, int(game.spotted));
    return won ? 0 : 1;
}
