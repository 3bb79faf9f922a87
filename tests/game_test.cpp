/*
 * Tests how a game begins, how a turn changes the player's state, and how seed text is read. The
 * game tests first reset the globals and call newGame with a fixed seed, then set fields by hand,
 * run a step such as advanceTurn or damagePlayer, and read the globals back. That reset matters
 * because flags such as helpShown and showMessages outlive a new game. The seed text test needs no
 * game at all.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/lifecycle.h"
#include "game/seed_text.h"
#include "game/state.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"
#include "world/terrain.h"

// The sizes are compared first, so memcmp reads the same length from both. It compares raw bytes,
// so a new plain field in Cell is covered without a change here.
static bool sameCells(const Map& a, const Map& b) {
    if (a.width != b.width || a.height != b.height || a.cells.size() != b.cells.size()) return false;
    return std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * sizeof(Cell)) == 0;
}

TEST(NewGame, TheSameSeedGivesTheSameWorldAndRandomStream) {
    resetGameGlobals();
    newGame(4242);
    // Copies, since the next newGame rebuilds the globals in place.
    const Map first = map;
    const std::vector<Loot> loot = lootList;
    std::vector<std::vector<int32_t>> pins;
    for (const Combination& c : combinationList) pins.push_back(c.pins);
    std::vector<std::string> notes;
    for (const Note& n : noteList) notes.push_back(n.text);
    // The first number after creation is compared too, so both creations must leave the generator
    // at the same point of its stream.
    const uint32_t next = randomNext();

    newGame(1);  // something else in between
    newGame(4242);
    EXPECT_TRUE(sameCells(first, map));
    ASSERT_EQ(lootList.size(), loot.size());
    for (size_t i = 0; i < loot.size(); ++i) EXPECT_EQ(lootList[i].position, loot[i].position);
    std::vector<std::vector<int32_t>> pinsAgain;
    for (const Combination& c : combinationList) pinsAgain.push_back(c.pins);
    EXPECT_EQ(pinsAgain, pins);
    std::vector<std::string> notesAgain;
    for (const Note& n : noteList) notesAgain.push_back(n.text);
    EXPECT_EQ(notesAgain, notes);
    EXPECT_EQ(randomNext(), next);
    EXPECT_EQ(currentSeed, 4242u);
}

TEST(NewGame, ResetsTheStateAndTheListsButNotTheMessageToggle) {
    resetGameGlobals();
    newGame(5);
    game.allLit = game.visibleOnly = game.showAll = game.gameOver = game.spotted = true;
    game.life = 1;
    game.loot = 30;
    game.breath = 3;
    showMessages = false;
    // An extra piece worth 100, which must be gone when the next game counts 10 pieces and 90 in
    // all.
    lootList.push_back({{1, 1}, 100});
    newGame(6);
    EXPECT_FALSE(game.allLit || game.visibleOnly || game.showAll || game.gameOver || game.spotted);
    EXPECT_EQ(game.life, 5);
    EXPECT_EQ(game.maxLife, 5);
    EXPECT_EQ(game.loot, 0);
    EXPECT_EQ(game.breath, 0);
    EXPECT_EQ(game.lockBeingPicked, nullptr);
    EXPECT_EQ(lootList.size(), 10u);
    EXPECT_EQ(totalLoot, 90u);
    EXPECT_FALSE(showMessages) << "Space's toggle outlives a new game";
}

TEST(NewGame, ShowsTheHelpOverTheFirstGameOnly) {
    resetGameGlobals();
    setStatusMessage("old message");
    newGame(1);
    EXPECT_TRUE(helpShown);
    ASSERT_EQ(popupList.size(), 1u);
    EXPECT_EQ(popupList[0].kind, PopupKind::FullScreen);
    EXPECT_EQ(popupList[0].size, (Point{45, 15}));
    EXPECT_EQ(statusMessage, "");
    // helpShown is true by now, so the second game opens without the help popup.
    newGame(2);
    EXPECT_TRUE(popupList.empty());
}

TEST(Turn, BeginningAnActionClearsMessagePopupsNoiseAndLastMove) {
    resetGameGlobals();
    newGame(1);
    showMessages = false;
    setStatusMessage("x");
    addPopup(PopupKind::SoundWord, {1, 1}, "w");
    game.madeNoise = true;
    game.lastMove = {1, 0};
    beginPlayerAction();
    EXPECT_TRUE(showMessages);
    EXPECT_EQ(statusMessage, "");
    EXPECT_TRUE(popupList.empty());
    EXPECT_FALSE(game.madeNoise);
    EXPECT_EQ(game.lastMove, (Point{0, 0}));
}

TEST(Turn, BreathIsFullOnLandAndRunsOutUnderWater) {
    resetGameGlobals();
    newGame(1);
    cellAt(game.player).terrain = Terrain::StoneFloor;
    advanceTurn();
    EXPECT_EQ(game.breath, 7);
    cellAt(game.player).terrain = Terrain::Water;
    // From 7, seven turns under water count down to 0, and two more show that it stays there.
    const int32_t expected[] = {6, 5, 4, 3, 2, 1, 0, 0, 0};
    for (int32_t b : expected) {
        advanceTurn();
        EXPECT_EQ(game.breath, b);
    }
    cellAt(game.player).terrain = Terrain::Grass;
    advanceTurn();
    EXPECT_EQ(game.breath, 7);
}

TEST(Turn, DamageEndsPickingAndTheLastLifeEndsTheGame) {
    resetGameGlobals();
    newGame(1);
    game.life = 2;
    game.lockBeingPicked = &lockList[0];
    damagePlayer(1);
    EXPECT_EQ(game.life, 1);
    EXPECT_EQ(game.lockBeingPicked, nullptr);
    EXPECT_FALSE(game.gameOver);
    // The knock-out must clear this line: one popup is left below, the knock-out text.
    addPopup(PopupKind::GuardSpeech, {2, 2}, "Halt!");
    damagePlayer(1);
    EXPECT_EQ(game.life, 0);
    EXPECT_TRUE(game.gameOver);
    ASSERT_EQ(popupList.size(), 1u);
    EXPECT_EQ(popupList[0].text, knockoutText);
    EXPECT_EQ(popupList[0].size, (Point{26, 7}));
    // Two knocks in one turn at one life left never leave a negative life.
    newGame(1);
    game.life = 1;
    // A plain subtraction would give 1 - 2 = -1.
    damagePlayer(2);
    EXPECT_EQ(game.life, 0);
}

TEST(SeedText, DecimalDigitsUpToTheLargestSeed) {
    const struct {
        const char* text;
        bool accepted;
        uint32_t seed;
    } cases[] = {
        {"0", true, 0},     {"42", true, 42},         {"4294967295", true, 4294967295u},
        {"007", true, 7},   {"4294967296", false, 0}, {"99999999999999999999", false, 0},
        {"", false, 0},     {"-1", false, 0},         {"+1", false, 0},
        {" 5", false, 0},   {"5 ", false, 0},         {"12a", false, 0},
        {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no case expects, so a rejected text can be seen to leave seed
        // untouched: after "4294967296", one past the largest 32-bit value, it must still read 77.
        uint32_t seed = 77;
        EXPECT_EQ(parseSeed(c.text, seed), c.accepted) << "'" << c.text << "'";
        EXPECT_EQ(seed, c.accepted ? c.seed : 77u) << "'" << c.text << "'";
    }
}
