#include "actions/actions.h"
#include "characters/characters.h"
#include "console/console.h"
#include "game/lifecycle.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

static const char* const boardWord = "\256creak\257";
static const char* const gravelWord = "\256crunch\257";
static const char* const boardSentence = "The floor board squeaks as you step on it!";
static const char* const gravelSentence = "The gravel crunches under your feet!";

bool isStepBlocked(Point from, Point to) {
    if (!inBounds(to)) return true;
    const int32_t terrain = cellAt(to).terrain;
    if (terrainType(terrain).blocksMovement) return true;
    // Going into water from land is a deliberate dive, never a plain step.
    if (terrain == Terrain::Water && cellAt(from).terrain != Terrain::Water) return true;
    if (guardAt(to)) return true;
    if (captainAt(to)) return true;
    return false;
}

bool hasFixtureOrOccupant(Point square) {
    if (!inBounds(square)) return false;
    return terrainType(cellAt(square).terrain).fixture || guardAt(square) || captainAt(square);
}

// A step that is refused becomes a bump; a diagonal one slides along a wall when only one of its
// straight parts is barred.
static Point decideStep(int dx, int dy) {
    const Point step{dx, dy};
    const Point target = game.player + step;
    if (!isStepBlocked(game.player, target)) return step;
    if (dx != 0 && dy != 0 && !hasFixtureOrOccupant(target)) {
        const bool bx = isStepBlocked(game.player, game.player + Point{dx, 0});
        const bool by = isStepBlocked(game.player, game.player + Point{0, dy});
        if (bx && !by) return {0, dy};
        if (!bx && by) return {dx, 0};
    }
    interact(dx, dy, false);
    return {0, 0};
}

void movePlayer(int dx, int dy, bool confirmed) {
    if (game.life <= 0) return;
    Point step{dx, dy};
    if (!confirmed) {
        step = decideStep(dx, dy);
    } else if (!inBounds(game.player + step)) {
        // Even an unchecked step must not leave the map: every later rule reads the player's cell.
        step = {0, 0};
    }
    if (step != Point{0, 0}) {
        beginPlayerAction();
        game.lastMove = step;
        game.player += step;
        const int32_t taken = pickUpLoot(game.player);
        game.loot += taken;
        const int32_t terrain = cellAt(game.player).terrain;
        const char* sentence = nullptr;
        if (terrain == Terrain::LooseBoard) {
            makeNoise(boardWord);
            sentence = boardSentence;
        } else if (terrain == Terrain::Gravel) {
            makeNoise(gravelWord);
            sentence = gravelSentence;
        }
        // Tell the player why the sound word appeared, unless the message line would hide the new
        // loot total.
        if (sentence && taken == 0) setStatusMessage(sentence);
        advanceTurn();
    }
    requestRedraw();
}

void makeNoise(const char* word) {
    game.madeNoise = true;
    addPopup(PopupKind::SoundWord, game.player, word);
    for (Guard* guard : guardsInEarshot(game.player, noiseRange)) hearNoise(*guard);
    for (Captain* captain : captainsInEarshot(game.player, noiseRange)) hearNoise(*captain);
}

int32_t pickUpLoot(Point square) {
    int32_t sum = 0;
    for (auto it = lootList.begin(); it != lootList.end();) {
        if (it->position == square) {
            sum += it->value;
            it = lootList.erase(it);
        } else {
            ++it;
        }
    }
    noteGold(square, sum);
    return sum;
}

int32_t takeAllLoot() {
    int32_t sum = 0;
    for (const Loot& pile : lootList) sum += pile.value;
    lootList.clear();
    noteGold(game.player, sum);
    return sum;
}
