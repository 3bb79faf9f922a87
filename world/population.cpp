/*
 * Fills a freshly built grid with the level's contents and records them in per-level lists.
 * populateLevel drives the work: it carries each design square through the mirroring, then calls
 * the add functions, which append to a list and, for signs, notes and switches, also overwrite the
 * cell. Locks and characters keep pointers into the combination and watch list deques. The grid
 * must have its walls joined beforehand, and random draws are consumed along the way.
 */
#include "world/population.h"

#include "characters/characters.h"
#include "game/state.h"
#include "world/placements.h"
#include "world/random.h"
#include "world/terrain.h"

std::vector<Loot> lootList;
std::vector<Lock> lockList;
std::deque<Combination> combinationList;
std::vector<Switch> switchList;
std::vector<Sign> signList;
std::vector<Note> noteList;
std::deque<WatchList> watchListList;

// populateLevel only appends, so without this call a second load would add to the first one's
// contents. Pointers to combinations and watch lists are invalid afterwards, including those the
// characters hold.
void clearLevelLists() {
    lootList.clear();
    lockList.clear();
    combinationList.clear();
    switchList.clear();
    signList.clear();
    noteList.clear();
    watchListList.clear();
}

void addLoot(Point position, int32_t value) {
    lootList.push_back({position, value});
    totalLoot += uint32_t(value);
}

// The pointer stays valid while more combinations are added, until clearLevelLists.
const Combination* newCombination(int32_t n) {
    combinationList.push_back({randomPermutation(n)});
    return &combinationList.back();
}

WatchList* newWatchList() {
    watchListList.emplace_back();
    return &watchListList.back();
}

// A snapshot: later changes to the cell leave the entry as it was, so the two can be compared.
void watchSquare(WatchList* list, Point position) {
    list->entries.push_back({position, cellAt(position).terrain});
}

void addLock(Point position, Point side, const Combination* combination) {
    lockList.push_back({position, side, combination});
}

void addSign(Point position, const std::string& text) {
    signList.push_back({position, text});
    cellAt(position).terrain = Terrain::Sign;
}

void addNote(Point position, const std::string& text) {
    noteList.push_back({position, text});
    cellAt(position).terrain = Terrain::Note;
}

// Marks the controlled squares but leaves their terrain alone, so the caller must pass an on state
// that agrees with what they already show.
void addSwitch(Point position, bool on, const std::vector<Point>& squares) {
    switchList.push_back({position, on, squares});
    cellAt(position).terrain = Terrain::SwitchOff + (on ? 1 : 0);
    for (Point p : squares) cellAt(p).switchControlled = true;
}

// In the 98 x 43 city, row 18, column 65 becomes (64, 25) unmirrored and (33, 17) with both axes
// mirrored.
static Point toMap(const MirrorTransform& mirror, DesignSquare s) { return mirror.toMap(s.row, s.column); }

// Directions turn with the map, so a lock's side stays on the same side of its door: north is (0,
// 1), or (0, -1) when y is mirrored.
static Point toMap(const MirrorTransform& mirror, DesignDirection d) {
    switch (d) {
        case DesignDirection::West:
            return mirror.west();
        case DesignDirection::East:
            return mirror.east();
        case DesignDirection::North:
            return mirror.north();
        case DesignDirection::South:
            return mirror.south();
    }
    return {};
}

static std::vector<Point> toMap(const MirrorTransform& mirror, std::span<const DesignSquare> route) {
    std::vector<Point> points;
    for (DesignSquare s : route) points.push_back(toMap(mirror, s));
    return points;
}

// Each watch list is made and filled the first time a character needs it, so its entries copy
// the terrain of that moment.
static const WatchList* watchListFor(const MirrorTransform& mirror, int32_t index,
                                     std::vector<const WatchList*>& made) {
    if (index < 0) return nullptr;
    // A null slot means not made yet. Later characters with the same index get the same pointer,
    // and the terrain is not read again.
    if (!made[std::size_t(index)]) {
        WatchList* list = newWatchList();
        for (const SquareTerrain& entry : watchListPlacements[index])
            watchSquare(list, toMap(mirror, entry.square));
        made[std::size_t(index)] = list;
    }
    return made[std::size_t(index)];
}

// Guards, then the Captain, then the Phantom: each one's first path search sees those before it.
static void placeCharacters(const MirrorTransform& mirror) {
    // Local to one population, so the next load builds its own lists instead of reusing pointers
    // to cleared ones.
    std::vector<const WatchList*> made(std::size(watchListPlacements), nullptr);
    for (const RoutePlacement& g : guardPlacements)
        addGuard(toMap(mirror, g.route), watchListFor(mirror, g.watchList, made));
    addCaptain(toMap(mirror, captainPlacement.route), watchListFor(mirror, captainPlacement.watchList, made));
    addPhantom(toMap(mirror, phantomPlacement.route));
}

// Needs at least five pins. Pins count from 0 and are printed from 1, so 3, 0, 7, 5, 1 reads "4 1
// 8 6 2 "; the highest of nine pins, 8, still fits one digit.
static std::string note3Text(const char* opening, const Combination& castle) {
    std::string text = opening;
    for (std::size_t i = 0; i < 5; ++i) {
        text += char('1' + castle.pins[i]);
        text += ' ';
    }
    return text + note3Ending;
}

// The order is fixed: watch entries copy the terrain of the moment, the characters' first path
// search sees what was placed before them, and the random draws must come in this order.
void populateLevel(const MirrorTransform& mirror) {
    // Comes before the characters, whose watch lists would otherwise record these squares as the
    // level text has them.
    for (const SquareTerrain& s : initialSquares) cellAt(toMap(mirror, s.square)).terrain = s.terrain;

    game.player = toMap(mirror, playerStart);

    for (const LootPlacement& l : lootPlacements) addLoot(toMap(mirror, l.square), l.value);

    placeCharacters(mirror);

    // No row uses -1, so the first lock always creates a combination.
    int32_t lastCombination = -1;
    const Combination* combination = nullptr;
    const Combination* castle = nullptr;
    for (const LockPlacement& l : lockPlacements) {
        if (l.combination != lastCombination) {
            combination = newCombination(combinationPins[l.combination]);
            lastCombination = l.combination;
            // Remembered for the third note, which dereferences it below; the locks must therefore
            // be placed before the notes.
            if (l.combination == note3Combination) castle = combination;
        }
        addLock(toMap(mirror, l.square), toMap(mirror, l.side), combination);
    }

    for (const TextPlacement& s : signPlacements) addSign(toMap(mirror, s.square), s.text);

    for (int i = 0; i < 3; ++i) {
        const TextPlacement& n = notePlacements[i];
        addNote(toMap(mirror, n.square), i == 2 ? note3Text(n.text, *castle) : std::string(n.text));
    }

    for (const SwitchPlacement& s : switchPlacements) {
        std::vector<Point> squares;
        for (DesignSquare d : s.controlled) squares.push_back(toMap(mirror, d));
        addSwitch(toMap(mirror, s.square), true, squares);
    }

    addNote(toMap(mirror, notePlacements[3].square), notePlacements[3].text);
}
