/*
 * Tests the key log from both ends: recording presses to a file and playing such a file back in
 * place of real keys. Logs are built as raw bytes, an 8-byte header with version and seed and then
 * one byte for a plain key or two for a Ctrl key, and opened through openPlayback or gameMain.
 * Presses then go through handleKey, and the results are read from the game's globals and the fake
 * console. The open logs are global too, so a test resets before it starts and closes a recording
 * before reading the file.
 */
#include "game/keylog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/frame.h"
#include "console/vk.h"
#include "game/keys.h"
#include "game/lifecycle.h"
#include "game/state.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "view/view.h"
#include "world/population.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Filled by tempPath and emptied of files only once, after the last test. A path may stand here
// twice or never have been created; removing it is then simply without effect.
std::vector<std::string> tempFiles;

// The key logs the tests made are removed when the tests are done.
struct RemoveTempFiles : ::testing::Environment {
    void TearDown() override {
        // The overload with an error code does not throw, so one path that cannot be removed does
        // not keep the others from being tried.
        std::error_code error;
        for (const std::string& path : tempFiles) std::filesystem::remove(path, error);
    }
};
// Registered while globals are initialised, before the tests run. GoogleTest owns the object and
// deletes it, so it must not be deleted here.
const auto* const removeTempFiles = ::testing::AddGlobalTestEnvironment(new RemoveTempFiles);

// ctest runs the tests of this file side by side, so each test gets names of its own.
std::string tempPath(const std::string& name) {
    // Null outside a running test, so tempPath may be called only from within one. The same name
    // in the same test gives the same path, which lets a test name again a file it wrote earlier.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string prefix = std::string("dusklin_") + test->test_suite_name() + "_" + test->name() + "_";
    tempFiles.push_back((std::filesystem::temp_directory_path() / (prefix + name)).string());
    return tempFiles.back();
}

// Writes both numbers low byte first whatever the machine's own order: seed 0x01020304 becomes the
// bytes 04 03 02 01.
Bytes header(uint32_t version, uint32_t seed) {
    Bytes b;
    for (uint32_t v : {version, seed})
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Version 0 is the one playback accepts without a complaint.
Bytes logOf(uint32_t seed, const Bytes& records) {
    Bytes b = header(0, seed);
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = tempPath(name);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement. A
    // caller can open it at once and finds it complete.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A file that cannot be opened gives no bytes, which then fails the comparison with the expected
// log.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Combination twoPins{{1, 0}};
// Holds the address of twoPins, and the game in turn holds the address of this lock, so both are
// globals that outlive the tests using them.
const Lock pickedLock{{0, 0}, {1, 0}, &twoPins};

// Calls handleKey directly, so no handler need be registered. Ctrl is only a state of the fake
// console here, with no key event of its own, and is cleared afterwards so that it does not leak
// into the next press.
void press(int vk, bool ctrl = false) {
    fakeConsole.ctrlDown = ctrl;
    handleKey(vk, true);
    handleKey(vk, false);
    fakeConsole.ctrlDown = false;
}

// Opens a log of these records for playback.
void playBack(const std::string& name, const Bytes& records, uint32_t seed = 99) {
    uint32_t got = 0;
    // A failed ASSERT leaves only this helper, not the test that called it. It also requires the
    // helper to return void.
    ASSERT_TRUE(openPlayback(writeFile(name, logOf(seed, records)).c_str(), got));
    EXPECT_EQ(got, seed);
    ASSERT_TRUE(isPlayingBack());
}

std::string makeFifo(const std::string& name) {
    const std::string path = tempPath(name);
    // mkfifo fails when the path exists, so a FIFO left by an interrupted run is removed first.
    std::filesystem::remove(path);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    return path;
}

// Runs call, which must not wait on the FIFO at path. Should it wait, the FIFO's other end is
// opened every two seconds, so that the test fails then instead of hanging; true when it had to.
bool waitedOnFifo(const std::string& path, int otherEnd, const std::function<void()>& call) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, rescued = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for returns false when two seconds pass with done still unset. The loop goes on
        // after a rescue because call may wait more than once, as when it opens the same path
        // twice.
        while (!finished.wait_for(lock, std::chrono::seconds(2), [&] { return done; })) {
            // Non-blocking, so that a call finishing just now leaves nothing waiting here.
            if (const int fd = open(path.c_str(), otherEnd | O_NONBLOCK); fd >= 0) {
                rescued = true;
                // Opening the other end releases a waiting open; closing it at once gives a
                // released reader the end of the file instead of a second wait.
                close(fd);
            }
        }
    });
    const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);  // a rescued writer finds no reader
    call();
    std::signal(SIGPIPE, oldPipeHandler);
    {
        // Setting done under the mutex keeps the watchdog from missing it between testing the
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    // Joined before returning, since the thread uses this function's locals; after that, rescued
    // can be read without the lock.
    watchdog.join();
    return rescued;
}

}  // namespace

TEST(KeyLogOpening, HeaderGivesTheSeed) {
    resetGameGlobals();
    uint32_t seed = 0;
    ASSERT_TRUE(openPlayback(writeFile("seed.log", header(0, 0xA1B2C3D4u)).c_str(), seed));
    // Four different bytes with the top bit set, so a wrong byte order or a lost high byte would
    // show.
    EXPECT_EQ(seed, 0xA1B2C3D4u);
    EXPECT_TRUE(isPlayingBack());
    EXPECT_TRUE(fakeConsole.debugLines.empty());
}

TEST(KeyLogOpening, OtherVersionIsReportedAndStillPlayed) {
    resetGameGlobals();
    uint32_t seed = 0;
    // The version is reported as a signed number: 0xFFFFFFFE comes out as -2. The seed after it is
    // still used.
    ASSERT_TRUE(openPlayback(writeFile("version.log", header(0xFFFFFFFEu, 5)).c_str(), seed));
    EXPECT_EQ(seed, 5u);
    EXPECT_TRUE(isPlayingBack());
    EXPECT_EQ(fakeConsole.debugLines,
              std::vector<std::string>{"Log file version mismatch: expected 0, got -2\n"});
}

TEST(KeyLogOpening, NoPlaybackWithoutAWholeHeader) {
    // Covers nothing at all, part of the version, the version without a seed, and one byte short
    // of the full 8.
    for (std::size_t length : {0u, 1u, 4u, 7u}) {
        resetGameGlobals();
        Bytes bytes = header(0, 42);
        bytes.resize(length);
        // A value no header here holds, to show that a refused log leaves the caller's seed alone.
        uint32_t seed = 1234;
        EXPECT_FALSE(openPlayback(writeFile("short.log", bytes).c_str(), seed)) << length;
        EXPECT_FALSE(isPlayingBack()) << length;
        EXPECT_EQ(seed, 1234u) << length;
        ASSERT_EQ(fakeConsole.debugLines.size(), 1u) << length;
        EXPECT_EQ(fakeConsole.debugLines[0],
                  "Log file too short: expected at least 8 bytes, got " + std::to_string(length) + "\n");
    }
}

TEST(KeyLogOpening, MissingFileIsSilent) {
    resetGameGlobals();
    uint32_t seed = 0;
    EXPECT_FALSE(openPlayback(tempPath("does-not-exist.log").c_str(), seed));
    // An empty path means no log was asked for and is refused just as quietly.
    EXPECT_FALSE(openPlayback("", seed));
    EXPECT_FALSE(isPlayingBack());
    EXPECT_TRUE(fakeConsole.debugLines.empty());
}

TEST(KeyLogPlayback, EachPressReleasesTheNextRecord) {
    resetGameGlobals();
    // Four bytes but three keys: Space, Ctrl+D and F5.
    playBack("records.log", {VK_SPACE, ctrlMarker, 'D', VK_F5});
    // Whatever is pressed, and with or without Ctrl, the recorded key is what counts.
    press('K', true);
    EXPECT_FALSE(showMessages);
    press(VK_F2);
    EXPECT_TRUE(game.allLit);
    EXPECT_FALSE(showCharacterChart);
    // The debug line names F5, code 116, without Ctrl: the Ctrl held now is ignored because the
    // record has no marker.
    press(VK_SPACE, true);
    EXPECT_EQ(fakeConsole.debugLines, std::vector<std::string>{"Key 116 pressed\n"});
    EXPECT_TRUE(isPlayingBack());
    // The press that finds the log exhausted only ends the playback.
    press(VK_SPACE);
    EXPECT_FALSE(isPlayingBack());
    EXPECT_FALSE(showMessages);
    // Four presses, three redraws. The ending press asks for one, so the three recorded keys
    // account for two.
    EXPECT_EQ(fakeConsole.redraws, 3);
    press(VK_SPACE);
    EXPECT_TRUE(showMessages) << "keys are live once playback has ended";
}

TEST(KeyLogPlayback, ModifiersDoNotAdvanceIt) {
    resetGameGlobals();
    playBack("modifiers.log", {VK_SPACE});
    // The log's one record would switch the messages off; they stay on, so none of these five
    // presses read it.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_LWIN, VK_RWIN, VK_APPS}) press(vk);
    EXPECT_TRUE(showMessages);
    EXPECT_TRUE(isPlayingBack());
}

TEST(KeyLogPlayback, OffsetFollowsTheRecordsRead) {
    resetGameGlobals();
    // -1 stands for no playback, both before a log is opened and after it has ended.
    EXPECT_EQ(playbackOffset(), -1);
    playBack("offset.log", {VK_SPACE, ctrlMarker, 'D', VK_ESCAPE});
    EXPECT_EQ(playbackOffset(), keyLogHeaderSize);
    press(VK_SHIFT);
    EXPECT_EQ(playbackOffset(), keyLogHeaderSize) << "a modifier reads nothing";
    press(VK_F5);
    // With the 8-byte header the offsets run 8, 9, 11: one byte for Space, then two for Ctrl+D.
    EXPECT_EQ(playbackOffset(), keyLogHeaderSize + 1);
    press(VK_F5);
    EXPECT_EQ(playbackOffset(), keyLogHeaderSize + 3) << "a Ctrl record is two bytes";
    press(VK_F5);
    EXPECT_EQ(playbackOffset(), -1) << "the recorded Esc ended the playback";
}

// A real Esc ends playback in either state, while a recorded Esc ends it only when no lock is
// being picked, since then it belongs to the picking. With Ctrl, neither ends it.
TEST(KeyLogPlayback, EndingRules) {
    struct Case {
        const char* name;
        Bytes records;
        // The key actually pressed, as opposed to the one in records. Apart from a plain Esc, it
        // only releases the next record.
        int pressed;
        bool pressedCtrl;
        bool picking;
        bool ends;
    };
    // clang-format off
    const Case cases[] = {
        { "real Esc",                   {VK_SPACE},              VK_ESCAPE, false, false, true  },
        { "real Esc while picking",     {VK_SPACE},              VK_ESCAPE, false, true,  true  },
        { "real Ctrl+Esc",              {VK_SPACE},              VK_ESCAPE, true,  false, false },
        { "recorded Esc",               {VK_ESCAPE, VK_SPACE},   VK_F5,     false, false, true  },
        { "recorded Esc while picking", {VK_ESCAPE, VK_SPACE},   VK_F5,     false, true,  false },
        { "recorded Ctrl+Esc",          {ctrlMarker, VK_ESCAPE}, VK_F5,     false, false, false },
        { "empty log",                  {},                      VK_F5,     false, false, true  },
        { "marker without a key",       {ctrlMarker},            VK_F5,     false, false, true  },
    };
    // clang-format on
    for (const Case& c : cases) {
        resetGameGlobals();
        playBack("ending.log", c.records);
        game.lockBeingPicked = c.picking ? &pickedLock : nullptr;
        press(c.pressed, c.pressedCtrl);
        EXPECT_EQ(isPlayingBack(), !c.ends) << c.name;
        // Holds for the cases that end too: an Esc met during playback stops the playback, not the
        // program.
        EXPECT_EQ(fakeConsole.quits, 0) << c.name;
        if (c.ends) {
            // The ending press is consumed: nothing is dispatched, the picture loses its mark.
            EXPECT_TRUE(showMessages) << c.name;
            // A real Esc that ends playback leaves the lock as it was; it does not also cancel the
            // picking.
            EXPECT_EQ(game.lockBeingPicked, c.picking ? &pickedLock : nullptr) << c.name;
            EXPECT_EQ(fakeConsole.redraws, 1) << c.name;
            EXPECT_TRUE(fakeConsole.debugLines.empty()) << c.name;
        }
    }
}

TEST(KeyLogPlayback, RecordedEscDuringPickingCancelsIt) {
    resetGameGlobals();
    playBack("cancel.log", {VK_ESCAPE, ctrlMarker, VK_ESCAPE});
    game.lockBeingPicked = &pickedLock;
    press(VK_F5);
    EXPECT_EQ(game.lockBeingPicked, nullptr);
    EXPECT_TRUE(isPlayingBack());
    // The lock is gone by now, yet Ctrl+Esc neither ends playback nor quits; it is reported as an
    // unused key, 27 being the code of Esc.
    press(VK_F5);
    EXPECT_EQ(fakeConsole.debugLines, std::vector<std::string>{"Key Ctrl+27 pressed\n"});
    EXPECT_EQ(fakeConsole.quits, 0);
}

TEST(KeyLogPlayback, RealEscEndsItAndTheNextOneQuits) {
    resetGameGlobals();
    // Two records, so one is still unread if the first Esc were to release a key, and the second
    // Esc would then not be live.
    playBack("escape.log", {VK_SPACE, VK_SPACE});
    press(VK_ESCAPE);
    EXPECT_FALSE(isPlayingBack());
    EXPECT_EQ(fakeConsole.quits, 0);
    press(VK_ESCAPE);
    EXPECT_EQ(fakeConsole.quits, 1);
}

// A key log is outside input: any byte is a key code, and the replay ends at the end of the file.
TEST(KeyLogPlayback, GarbageIsJustKeys) {
    resetGameGlobals();
    Bytes garbage;
    for (int i = 0; i < 256; ++i)
        if (i != VK_ESCAPE) garbage.push_back(uint8_t(i));
    // A fixed start makes the garbage the same on each run, so a failure can be repeated.
    uint32_t x = 12345;
    for (int i = 0; i < 2000; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after short cycles.
        const uint8_t b = uint8_t(x >> 24);
        if (b != VK_ESCAPE) garbage.push_back(b);
    }
    newGame(3);
    playBack("garbage.log", garbage, 3);
    std::size_t presses = 0;
    // A press uses at least one byte, so the log must be used up by press size + 1. The bound
    // turns a playback that never ends into a failure instead of a hang.
    while (isPlayingBack() && presses <= garbage.size()) {
        press(VK_F5);
        ++presses;
    }
    EXPECT_FALSE(isPlayingBack());
    EXPECT_EQ(fakeConsole.quits, 0);
}

TEST(KeyLogRecording, HeaderAndRecords) {
    resetGameGlobals();
    const std::string path = tempPath("record.log");
    ASSERT_TRUE(startRecording(path.c_str(), 0x01020304u));
    EXPECT_TRUE(isRecording());
    press(VK_SPACE);
    press('D', true);
    // Neither modifier leaves a record of its own; Ctrl shows in the log only as the marker before
    // D.
    press(VK_SHIFT);
    press(VK_CONTROL, true);
    // A key going up without going down writes nothing, so F5 appears once in the file, from the
    // full press after it.
    handleKey(VK_F5, false);
    press(VK_F5);
    // Cut down to one byte it would become 44 and play back as a different key.
    press(300);  // no key code this large; nothing to replay
    // Must come before the file is read, so that what was recorded has reached it.
    closeKeyLogs();
    EXPECT_FALSE(isRecording());
    Bytes expected = header(0, 0x01020304u);
    for (uint8_t b : {uint8_t(VK_SPACE), uint8_t(ctrlMarker), uint8_t('D'), uint8_t(VK_F5)})
        expected.push_back(b);
    EXPECT_EQ(readFile(path), expected);
}

TEST(KeyLogRecording, NothingIsRecordedDuringPlayback) {
    resetGameGlobals();
    const std::string path = tempPath("during.log");
    // Recording and playback are open together here. Neither the released Space nor the F5 that
    // ends the playback is recorded; only the live F6 is.
    ASSERT_TRUE(startRecording(path.c_str(), 7));
    playBack("played.log", {VK_SPACE});
    press(VK_F5);
    press(VK_F5);  // ends the playback
    press(VK_F6);
    closeKeyLogs();
    Bytes expected = header(0, 7);
    expected.push_back(uint8_t(VK_F6));
    EXPECT_EQ(readFile(path), expected);
}

TEST(KeyLogRecording, UncreatableFileIsRefused) {
    resetGameGlobals();
    // The missing part is the folder; opening a file for writing does not create it.
    EXPECT_FALSE(startRecording((tempPath("no-such-dir") + "/x.log").c_str(), 1));
    EXPECT_FALSE(isRecording());
}

TEST(KeyLogRecording, ReplayRepeatsTheRun) {
    resetGameGlobals();
    const std::string path = tempPath("roundtrip.log");
    newGame(2024);
    // Starts after newGame so that the header gets the seed of the game the keys are pressed in.
    ASSERT_TRUE(startRecording(path.c_str(), currentSeed));
    const struct {
        int vk;
        bool ctrl;
    } keys[] = {{'N', true}, {'D', true}, {VK_SPACE, false}, {'N', true}, {'V', true}, {VK_ADD, false}};
    for (auto k : keys) press(k.vk, k.ctrl);
    // Read after the keys, not before, so a key that changes the seed must change it the same way
    // in the replay.
    const uint32_t recordedSeed = currentSeed;
    const GameState recorded = game;
    closeKeyLogs();

    resetGameGlobals();
    uint32_t seed = 0;
    ASSERT_TRUE(openPlayback(path.c_str(), seed));
    // The replay must begin from the logged seed before the first press, or the keys would act on
    // another game.
    newGame(seed);
    for (std::size_t i = 0; i < std::size(keys); ++i) press(VK_F5);
    // Six presses have used the whole log, but only the next one finds that out and ends the
    // playback.
    EXPECT_TRUE(isPlayingBack());
    EXPECT_EQ(currentSeed, recordedSeed);
    EXPECT_EQ(game.allLit, recorded.allLit);
    EXPECT_EQ(game.visibleOnly, recorded.visibleOnly);
    EXPECT_FALSE(showMessages);
    EXPECT_EQ(fakeConsole.debugLines, std::vector<std::string>{"Key 107 pressed\n"});
    press(VK_F5);
    EXPECT_FALSE(isPlayingBack());
}

TEST(GameMain, StartsFromTheClockWithoutALog) {
    resetGameGlobals();
    EXPECT_EQ(gameMain(""), 0);
    EXPECT_EQ(fakeConsole.title, "Dusklin");
    // 12345 is what the fake clock supplies, so this value marks a seed that did not come from a
    // log.
    EXPECT_EQ(currentSeed, 12345u);
    EXPECT_FALSE(isPlayingBack());
    // The key handler is registered: a key through the console reaches the tables.
    dispatchKey(VK_SPACE, true);
    EXPECT_FALSE(showMessages);
}

TEST(GameMain, PlaysBackTheWholeCommandLine) {
    resetGameGlobals();
    // The space and quotes are part of the file name. Splitting or unquoting the command line
    // would miss the file and give the clock's seed instead of 4711.
    const std::string path = writeFile("with space \"quoted\".log", logOf(4711, {VK_SPACE}));
    EXPECT_EQ(gameMain(path.c_str()), 0);
    EXPECT_EQ(currentSeed, 4711u);
    EXPECT_FALSE(isPlayingBack()) << "logs are closed when the loop ends";
}

TEST(GameMain, UnreadableOrShortLogFallsBackToTheClock) {
    for (const std::string& path : {tempPath("missing.log"), writeFile("short.log", Bytes{0, 0, 0})}) {
        resetGameGlobals();
        EXPECT_EQ(gameMain(path.c_str()), 0);
        EXPECT_EQ(currentSeed, 12345u) << path;
    }
}

TEST(GameMain, ClosesTheRecording) {
    resetGameGlobals();
    const std::string path = tempPath("main-record.log");
    ASSERT_TRUE(startRecording(path.c_str(), 1));
    gameMain("");
    EXPECT_FALSE(isRecording());
    // Just the header, still with seed 1: the game took its own seed from the clock without
    // touching the recording already open.
    EXPECT_EQ(readFile(path), header(0, 1));
}

// regex_match must cover the whole message; the part in parentheses is left open because its
// wording comes from the system.
TEST(KeyLogProblems, EachFaultIsNamedWithWhatFollows) {
    resetGameGlobals();
    std::filesystem::create_directories(tempPath("folder.log"));
    const struct {
        std::string path;
        const char* expected;  // empty: nothing to say
    } cases[] = {
        {writeFile("good.log", logOf(5, {VK_SPACE})), ""},
        {writeFile("header.log", header(0, 5)), ""},
        {tempPath("missing.log"),
         "cannot open the key log '.*missing.log' \\(.+\\); a new game starts instead"},
        {tempPath("folder.log"),
         "cannot (open|read) the key log '.*folder.log' \\(.+\\); a new game starts instead"},
        {writeFile("short.log", Bytes(7, 0)),
         "the key log '.*short.log' is shorter than its 8-byte header; a new game "
         "starts instead"},
        {writeFile("other.log", header(0x20202020u, 5)),
         "the key log '.*other.log' has version 538976288, not 0, "
         "and may be no key log at all; it is played back anyway"},
    };
    for (const auto& c : cases) {
        const std::string problem = playbackProblem(c.path.c_str());
        if (!*c.expected)
            EXPECT_EQ(problem, "") << c.path;
        else
            EXPECT_TRUE(std::regex_match(problem, std::regex(c.expected))) << problem;
    }
    EXPECT_EQ(playbackProblem(""), "");
    // A log the player knows by another name than its path is called by that name.
    EXPECT_EQ(playbackProblem(tempPath("short.log").c_str(), "the link's key log"),
              "the link's key log is shorter than its 8-byte header; a new game starts instead");
}

TEST(KeyLogRecording, WriteFailureIsToldOnceAndEndsTheRecording) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    resetGameGlobals();
    // Linux's /dev/full opens normally and fails writes with ENOSPC, so the recording starts and
    // the fault comes to light only with a key.
    ASSERT_TRUE(startRecording("/dev/full", 1));
    int error = 0;
    EXPECT_FALSE(takeRecordingFailure(error));
    const bool messagesBefore = showMessages;
    press(VK_SPACE);
    // Taking the failure also clears it: the call after two more presses returns false.
    EXPECT_TRUE(takeRecordingFailure(error));
    EXPECT_EQ(error, ENOSPC);
    press(VK_SPACE);
    press('D', true);
    EXPECT_FALSE(takeRecordingFailure(error));
    // Two Spaces switch the messages and switch them back, so the value matches the one before.
    EXPECT_EQ(showMessages, messagesBefore) << "the keys still play after the recording failed";
    closeKeyLogs();
}

TEST(KeyLogFiles, OnlyRegularFilesArePlayedBack) {
    std::filesystem::create_directories(tempPath("folder.log"));
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {
        {writeFile("good.log", logOf(5, {VK_SPACE})), ""},
        {tempPath("missing.log"), ""},
        {tempPath("folder.log"), "a folder"},
        {makeFifo("fifo.log"), "a FIFO"},
        {"/dev/zero", "a device"},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        // An empty kind means nothing about the file type forbids playing it. That includes a
        // missing file, whose fault is left for the opening to find.
        EXPECT_EQ(unplayableFileKind(c.path.c_str()), c.kind) << c.path;
        if (!*c.kind) continue;
        uint32_t seed = 77;
        // Starts true, and seed at 77, so the expected results can only come from a call that
        // really refused the file.
        bool opened = true;
        std::string problem;
        // Playback reads, so the rescuing end is the writing one. Both calls are inside because
        // each has to look at the path without waiting.
        const bool waited = waitedOnFifo(c.path, O_WRONLY, [&] {
            opened = openPlayback(c.path.c_str(), seed);
            problem = playbackProblem(c.path.c_str());
        });
        EXPECT_FALSE(waited) << c.path << ": opening waited for a writer";
        EXPECT_FALSE(opened) << c.path;
        EXPECT_FALSE(isPlayingBack()) << c.path;
        EXPECT_EQ(seed, 77u) << c.path;
        EXPECT_EQ(problem, "cannot open the key log '" + c.path + "' (it is " + c.kind +
                               ", not a file); a new game starts instead");
        closeKeyLogs();
    }
}

TEST(KeyLogFiles, GameMainStartsANewGameInsteadOfAFifo) {
    resetGameGlobals();
    const std::string fifo = makeFifo("main.log");
    int result = -1;
    // result starts at -1, so 0 proves that gameMain ran to its end.
    EXPECT_FALSE(waitedOnFifo(fifo, O_WRONLY, [&] { result = gameMain(fifo.c_str()); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(currentSeed, 12345u) << "the seed comes from the clock";
}

// Opening a FIFO for writing waits until someone reads it, so here the rescuing end is the reading
// one.
TEST(KeyLogRecording, FifoOrMissingFolderIsRefusedWithTheReason) {
    std::filesystem::create_directories(tempPath("record-folder"));
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {makeFifo("record.fifo"), "it is a FIFO"},
        {tempPath("no-such-folder") + "/run.log", "No such file or directory"},
        {tempPath("record-folder"), "Is a directory"},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        bool started = true;
        EXPECT_FALSE(waitedOnFifo(c.path, O_RDONLY, [&] { started = startRecording(c.path.c_str(), 1); }))
            << c.path << ": opening waited for a reader";
        EXPECT_FALSE(started) << c.path;
        EXPECT_FALSE(isRecording()) << c.path;
        // Asked before closeKeyLogs, while the failed start is the latest thing that happened to
        // the recording.
        EXPECT_EQ(recordingOpenProblem(), c.problem) << c.path;
        closeKeyLogs();
    }
}
