#include "game/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/checkpoint.h"
#include "game/keylog.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "game/state_digest.h"
#include "tests/game_reset.h"
#include "tests/key_driver.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace {

const fs::path goldenDir = fs::path(DUSKLIN_SOURCE_DIR) / "tests" / "golden";

std::vector<fs::path> goldenLogs() {
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(goldenDir))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    return logs;
}

KeyLogData readLog(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    KeyLogData log;
    EXPECT_TRUE(parseKeyLog(bytes.data(), bytes.size(), log)) << path;
    return log;
}

// The popups where the driver's window paints them; a replay leaves that to the next paint.
uint64_t placedDigest() {
    if (!showCharacterChart) {
        const MapCamera camera = placeCamera(driverWidth, driverHeight);
        placePopups(camera.lowest, camera.end, game.player);
    }
    return stateDigest();
}

// The state after the start and after every replayed key.
std::vector<uint64_t> straightReplay(const KeyLogData& log) {
    resetGameGlobals();
    startReplay(log.seed);
    std::vector<uint64_t> digests{stateDigest()};
    for (const KeyRecord& key : log.keys) {
        if (!replayKey(key)) break;
        digests.push_back(stateDigest());
    }
    return digests;
}

}  // namespace

TEST(Replay, ParsesRecordsAsPlaybackReadsThem) {
    const uint8_t bytes[] = {0,   0,          0,   0,          7,          1,  0,         0,
                             'A', ctrlMarker, 'N', ctrlMarker, ctrlMarker, 27, ctrlMarker};
    KeyLogData log;
    ASSERT_TRUE(parseKeyLog(bytes, sizeof bytes, log));
    EXPECT_EQ(log.seed, 263u);
    ASSERT_EQ(log.keys.size(), 4u);  // the marker at the end has no key
    const KeyRecord expected[] = {{'A', false}, {'N', true}, {ctrlMarker, true}, {27, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.keys[i].vk, expected[i].vk) << i;
        EXPECT_EQ(log.keys[i].ctrl, expected[i].ctrl) << i;
    }
    EXPECT_EQ(keyLogBytes(log), std::vector<uint8_t>(bytes, bytes + sizeof bytes - 1));
    EXPECT_EQ(keyLogBytes(log, 2), std::vector<uint8_t>(bytes, bytes + 11));
    EXPECT_FALSE(parseKeyLog(bytes, keyLogHeaderSize - 1, log));
}

// The replay without a window goes through the same states as the window's playback, paint by
// paint: the sight each paint adds comes from the replay itself.
TEST(Replay, GoesThroughThePlaybacksStates) {
    for (const fs::path& path : goldenLogs()) {
        const KeyLogData log = readLog(path);
        resetGameGlobals();
        startRun();
        uint32_t seed = 0;
        ASSERT_TRUE(openPlayback(path.string().c_str(), seed));
        newGame(seed);
        paintWindow();
        std::vector<uint64_t> played{stateDigest()};
        while (isPlayingBack()) {
            const long before = playbackOffset();
            pressKey(0x7B, false);
            if (isPlayingBack() || playbackOffset() != before) played.push_back(stateDigest());
        }
        closeKeyLogs();

        resetGameGlobals();
        startReplay(log.seed);
        std::vector<uint64_t> replayed{placedDigest()};
        for (const KeyRecord& key : log.keys) {
            if (!replayKey(key)) break;
            replayed.push_back(placedDigest());
        }
        // The playback's last press ends it and dispatches nothing.
        if (played.size() == replayed.size() + 1) played.pop_back();
        ASSERT_EQ(replayed.size(), played.size()) << path;
        for (std::size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(replayed[i], played[i]) << path.filename() << " after key " << i;
    }
}

TEST(Replay, EndsAtARecordedEscOutsideLockPicking) {
    KeyLogData log;
    log.seed = 1;
    log.keys = {{0x62, false}, {27, false}, {0x62, false}};
    resetGameGlobals();
    EXPECT_EQ(replayLog(log), 1);
}

// A checkpoint taken anywhere, restored after the game has gone elsewhere (on, into a new game
// whose lists are made anew), replays the rest as the replay from the start does.
TEST(Checkpoint, RestoredMidRunReplaysTheSameStates) {
    for (const fs::path& path : goldenLogs()) {
        const KeyLogData log = readLog(path);
        const std::vector<uint64_t> straight = straightReplay(log);
        const std::size_t played = straight.size() - 1;
        std::vector<std::size_t> at = {0, played / 3, played / 2, played};
        // Halfway through picking a lock too: the lock being picked is a pointer into a list.
        startReplay(log.seed);
        for (std::size_t k = 0; k < played; ++k) {
            replayKey(log.keys[k]);
            if (game.lockBeingPicked) {
                at.push_back(k + 1);
                break;
            }
        }
        for (const std::size_t k : at) {
            startReplay(log.seed);
            for (std::size_t i = 0; i < k; ++i) replayKey(log.keys[i]);
            const Checkpoint checkpoint = takeCheckpoint();
            for (std::size_t i = k; i < played; ++i) replayKey(log.keys[i]);
            newGame(log.seed + 1);
            replayKey({0x62, false});
            replayKey({'S', true});

            restoreCheckpoint(checkpoint);
            ASSERT_EQ(stateDigest(), straight[k]) << path.filename() << " restored at key " << k;
            for (std::size_t i = k; i < played; ++i) {
                replayKey(log.keys[i]);
                ASSERT_EQ(stateDigest(), straight[i + 1])
                    << path.filename() << " restored at key " << k << ", after key " << i + 1;
            }
        }
    }
}

// The copy is its own: the game going on does not change a checkpoint taken before.
TEST(Checkpoint, RestoresTwiceToTheSameState) {
    resetGameGlobals();
    startReplay(7);
    const Checkpoint checkpoint = takeCheckpoint();
    const uint64_t start = stateDigest();
    for (int i = 0; i < 20; ++i) replayKey({0x62, false});
    restoreCheckpoint(checkpoint);
    EXPECT_EQ(stateDigest(), start);
    for (int i = 0; i < 20; ++i) replayKey({0x68, false});
    restoreCheckpoint(checkpoint);
    EXPECT_EQ(stateDigest(), start);
}
