/*
 * Checks that the reset and release helpers bring the game back to its start. The first test
 * changes globals of many kinds, resets once and reads them back; the second plays the same short
 * game before and after a release and compares digests. Both work on the real globals, so each
 * ends with them emptied again for the tests that follow.
 */
#include "tests/game_reset.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "characters/characters_local.h"
#include "console/capture.h"
#include "console/cells.h"
#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "game/state_digest.h"
#include "tests/fake_console.h"
#include "tests/key_driver.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/random.h"

namespace {

// Counts the keys that reach countKey; it must still be 0 after the reset has removed that
// handler.
int keysSeen = 0;
void countKey(int, bool) { ++keysSeen; }

}  // namespace

// Everything a played game and the key commands leave behind goes back to its value at start.
TEST(GameReset, PutsEveryGlobalBackToItsStartValue) {
    const std::string log =
        (std::filesystem::temp_directory_path() / "dusklin_GameReset_record.log").string();
    newGame(77);  // the help, the seed, the map, the lists, the generator
    game.loot = 3;
    game.life = 1;
    showMessages = false;
    useNumpadNames = false;
    showCharacterChart = true;
    setStatusMessage("Flipped the switch.");
    addPopup(PopupKind::SoundWord, {1, 1}, "Creak");
    toggleFrameCapture();
    // Uses up a capture number, so the name dusklin0000.bmp below proves that the counter went
    // back.
    nextCaptureFileName();
    drawGlyph(0, 0, 0x07, 'x');
    setKeyHandler(countKey);
    ASSERT_TRUE(startRecording(log.c_str(), 77));
    fakeConsole.redraws = 4;
    fakeConsole.debugLines.push_back("Key 116 pressed\n");

    resetGameGlobals(5, 4);
    EXPECT_EQ(game.loot, 0);
    EXPECT_EQ(game.life, 5);
    EXPECT_EQ(game.player, (Point{0, 0}));
    EXPECT_EQ(totalLoot, 0u);
    EXPECT_EQ(currentSeed, 0u);
    EXPECT_FALSE(helpShown);
    EXPECT_TRUE(showMessages);
    EXPECT_TRUE(useNumpadNames);
    EXPECT_FALSE(showCharacterChart);
    EXPECT_EQ(statusMessage, "");
    EXPECT_TRUE(popupList.empty());
    EXPECT_TRUE(lootList.empty() && lockList.empty() && combinationList.empty() && switchList.empty() &&
                signList.empty() && noteList.empty() && watchListList.empty());
    EXPECT_EQ(map.width, 5);
    EXPECT_EQ(map.height, 4);
    for (const Cell& cell : map.cells) {
        EXPECT_EQ(cell.terrain, 0);
        EXPECT_FALSE(cell.visible || cell.lit || cell.seen || cell.switchControlled || cell.soundMark);
    }
    EXPECT_EQ(randomGenerator.index, 0);
    // The draw comes after the index check, as drawing can change the index.
    EXPECT_EQ(randomNext(), 0u) << "the generator is unseeded, as at start";
    EXPECT_FALSE(frameCaptureOn);
    EXPECT_EQ(nextCaptureFileName(), "dusklin0000.bmp");
    EXPECT_TRUE(vertexBatch.empty());
    dispatchKey('A', true);
    EXPECT_EQ(keysSeen, 0) << "no key handler until the game registers one";
    EXPECT_FALSE(isRecording());
    EXPECT_FALSE(isPlayingBack());
    EXPECT_EQ(fakeConsole.redraws, 0);
    EXPECT_TRUE(fakeConsole.debugLines.empty());

    resetGameGlobals();
    EXPECT_EQ(map.width, 0);
    EXPECT_TRUE(map.cells.empty());
    // The overload with an error code does not throw when the log cannot be removed; the reset has
    // already closed it.
    std::error_code error;
    std::filesystem::remove(log, error);
}

namespace {

// A few turns of walking, a door tried, a message toggled: enough to fill the lists and popups.
uint64_t playAFewKeys() {
    startRun();
    newGame(77);
    paintWindow();
    // The cast makes 'X' an int like the other codes, which the braced list needs to deduce one
    // element type.
    for (int vk :
         {VK_NUMPAD6, VK_NUMPAD6, VK_NUMPAD8, VK_NUMPAD5, VK_SPACE, VK_NUMPAD9, VK_NUMPAD4, int('X')})
        pressKey(vk, false);
    return stateDigest();
}

}  // namespace

// The fuzz targets free the game's storage after every input; the next game must not notice.
TEST(GameReset, ReleaseFreesTheStorageAndTheNextGamePlaysTheSame) {
    const uint64_t first = playAFewKeys();
    // Proves there was something to free before the release is tested.
    ASSERT_FALSE(guardList.empty());
    ASSERT_FALSE(fakeConsole.debugLines.empty()) << "the key X has no meaning and is reported";

    releaseGameMemory();
    // Capacity, not size, tells freed storage from a list that was merely cleared.
    EXPECT_EQ(guardList.capacity() + captainList.capacity() + phantomList.capacity() +
                  linesSaidThisTurn.capacity() + lootList.capacity() + lockList.capacity() +
                  switchList.capacity() + signList.capacity() + noteList.capacity() + popupList.capacity(),
              0u);
    EXPECT_TRUE(combinationList.empty() && watchListList.empty());
    EXPECT_EQ(map.cells.capacity(), 0u);
    EXPECT_EQ(map.width, 0);
    // A new string may have room for short text of its own, so the comparison is with one and not
    // with 0.
    EXPECT_EQ(statusMessage.capacity(), std::string().capacity());
    EXPECT_EQ(fakeConsole.debugLines.capacity(), 0u);
    EXPECT_FALSE(helpShown);

    // The same seed and keys must reach the same digest, so a leftover of the first game that
    // affects the state would show here.
    EXPECT_EQ(playAFewKeys(), first);
    releaseGameMemory();
}
