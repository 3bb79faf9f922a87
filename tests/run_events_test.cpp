#include "game/run_events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/vk.h"
#include "game/state.h"
#include "game/state_digest.h"
#include "tests/game_reset.h"
#include "world/population.h"

namespace fs = std::filesystem;

namespace {

KeyLogData goldenLog(const char* name) {
    const fs::path path = fs::path(DUSKLIN_SOURCE_DIR) / "tests" / "golden" / (std::string(name) + ".log");
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    KeyLogData log;
    EXPECT_TRUE(parseKeyLog(bytes.data(), bytes.size(), log)) << path;
    return log;
}

std::vector<RunEvent> eventsOf(const RunEvents& run, RunEventKind kind) {
    std::vector<RunEvent> found;
    for (const RunEvent& e : run.events)
        if (e.kind == kind) found.push_back(e);
    return found;
}

constexpr KeyRecord waitKey{VK_NUMPAD5, false}, escapeKey{VK_ESCAPE, false};

}  // namespace

// The notes only watch: a run gathered plays the game the plain replay plays.
TEST(RunEvents, GatheringChangesNothingInTheGame) {
    for (const char* name :
         {"alarm-answered", "lamp-lever-fixed", "second-game", "sail-away-spotted", "toggles"}) {
        const KeyLogData log = goldenLog(name);
        resetGameGlobals();
        const int32_t played = replayLog(log);
        const uint64_t replayed = stateDigest();
        resetGameGlobals();
        const RunEvents run = gatherRunEvents(log);
        EXPECT_EQ(stateDigest(), replayed) << name;
        EXPECT_EQ(run.keys, played + (played < int32_t(log.keys.size()) ? 1 : 0)) << name;
        EXPECT_EQ(run.steps.size(), std::size_t(run.keys)) << name;
    }
}

// Picking a lock opens its door: one event, the lock picked, not a door opened besides.
TEST(RunEvents, APickedLockIsOneEvent) {
    resetGameGlobals();
    const RunEvents run = gatherRunEvents(goldenLog("lock-picked"));
    const std::vector<RunEvent> picked = eventsOf(run, RunEventKind::LockPicked);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].key, 70);
    EXPECT_EQ(picked[0].value, 5);
    const bool aLock = std::any_of(lockList.begin(), lockList.end(),
                                   [&](const Lock& lock) { return lock.position == picked[0].where; });
    EXPECT_TRUE(aLock);
    for (const RunEvent& e : eventsOf(run, RunEventKind::Changed)) EXPECT_NE(e.key, picked[0].key);
    EXPECT_EQ(describeEvent(picked[0]), "Picked the lock in 5 tries");
}

// Keys pressed after a playback go on from where it ended: the log's Esc only ended the playback,
// a live Esc quits, and a modifier pressed alone is no key.
TEST(RunEvents, LiveKeysGoOnAfterThePlayback) {
    KeyLogData log;
    log.seed = 3;
    log.keys = {waitKey, escapeKey, waitKey};
    resetGameGlobals();
    const RunEvents alone = gatherRunEvents(log);
    EXPECT_EQ(alone.keys, 2);
    EXPECT_EQ(alone.games.back().outcome, RunOutcome::Quit);
    ASSERT_EQ(eventsOf(alone, RunEventKind::GameOver).size(), 1u);
    EXPECT_EQ(eventsOf(alone, RunEventKind::GameOver)[0].key, 1);

    resetGameGlobals();
    const RunEvents more = gatherRunEvents(log, {{VK_SHIFT, false}, waitKey, escapeKey, waitKey});
    EXPECT_EQ(more.keys, 4);  // waitKey, the log's Esc, the live waitKey and Esc
    EXPECT_EQ(more.turns, 2);
    const std::vector<RunEvent> over = eventsOf(more, RunEventKind::GameOver);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].key, 3);
    EXPECT_EQ(more.steps[1].turn, 1);  // the log's Esc took no turn
}

// Each game is handed over as it ended, before the key that replaces it.
TEST(RunEvents, EachGameEndsWithItsOwnState) {
    const KeyLogData log = goldenLog("second-game");
    resetGameGlobals();
    std::vector<uint32_t> seeds;
    std::vector<int32_t> keysSoFar;
    const RunEvents run = gatherRunEvents(log, {}, [&](const RunEvents& sofar) {
        seeds.push_back(currentSeed);
        keysSoFar.push_back(sofar.keys);
        EXPECT_EQ(sofar.games.back().seed, currentSeed);
        if (sofar.keys > 0) {
            EXPECT_EQ(sofar.steps.back().player, game.player);
        }
    });
    ASSERT_EQ(run.games.size(), 3u);
    ASSERT_EQ(seeds.size(), 3u);
    EXPECT_EQ(seeds[0], log.seed);
    EXPECT_EQ(keysSoFar[1], run.games[2].firstKey);
    EXPECT_EQ(keysSoFar[2], run.keys);
    EXPECT_EQ(run.games[1].outcome, RunOutcome::Quit);  // left for a restart
    EXPECT_EQ(eventsOf(run, RunEventKind::Restart).size(), 1u);
}
