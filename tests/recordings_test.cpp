/*
 * Checks the life of a recorded run on disk: which folder it goes to, how it is named, which old
 * ones are pruned, which one is newest, and how one is started or continued. Each test that
 * touches files works in its own scratch folder and sets write times by hand, because age is
 * judged by write time and the name only settles ties. The key log and the game's state are
 * global, so tests that record reset the game first and close the logs before reading a file back.
 */
#include "platform/common/recordings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "console/console.h"
#include "console/vk.h"
#include "game/keylog.h"
#include "game/keys.h"
#include "game/state.h"
#include "platform/common/continue_run.h"
#include "tests/fake_console.h"
#include "tests/game_reset.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of its statement, before the time is set; a later close
// would write the byte then and make the file new again.
void touch(const fs::path& path, int minutesAgo) {
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Padded to six digits so that names sort as their numbers do: 7 gives
// dusklin-2020-01-01-000007.log.
std::string stamp(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "dusklin-2020-01-01-%06d.log", n);
    return name;
}

}  // namespace

// The first path counts only when it is absolute; relative, empty or null, it gives way to
// .local/share under home. With neither usable the folder is empty, which stands for having none.
TEST(Recordings, FolderFromTheEnvironment) {
    const struct {
        const char *xdg, *home, *expected;
    } cases[] = {
        {"/data", "/home/a", "/data/dusklin/recordings"},
        {"relative/data", "/home/a", "/home/a/.local/share/dusklin/recordings"},
        {"", "/home/a", "/home/a/.local/share/dusklin/recordings"},
        {nullptr, "/home/a", "/home/a/.local/share/dusklin/recordings"},
        {"/data", nullptr, "/data/dusklin/recordings"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linuxRecordingFolder(c.xdg, c.home).string(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    EXPECT_EQ(windowsRecordingFolder("C:/Users/a/AppData/Roaming").string(),
              "C:/Users/a/AppData/Roaming/Dusklin/recordings");
    EXPECT_TRUE(windowsRecordingFolder("").empty());
    EXPECT_TRUE(windowsRecordingFolder(nullptr).empty());
}

TEST(Recordings, NamedByDateTimeAndSeedWithoutTakingAName) {
    TempDir scratch;
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 2;
    when.tm_hour = 8;
    when.tm_min = 5;
    when.tm_sec = 4;
    EXPECT_EQ(recordingName(scratch.path, when, 1234), "dusklin-2026-12-02-080504-seed1234.log");
    // Asking for a name creates no file, so the test makes one to have the name taken. The
    // suffixes then start at -2.
    touch(scratch.path / "dusklin-2026-12-02-080504-seed1234.log", 0);
    EXPECT_EQ(recordingName(scratch.path, when, 1234), "dusklin-2026-12-02-080504-seed1234-2.log");
    touch(scratch.path / "dusklin-2026-12-02-080504-seed1234-2.log", 0);
    EXPECT_EQ(recordingName(scratch.path, when, 1234), "dusklin-2026-12-02-080504-seed1234-3.log");
    // Another seed in the same second is another name; the largest seed is written in full.
    EXPECT_EQ(recordingName(scratch.path, when, 4294967295u), "dusklin-2026-12-02-080504-seed4294967295.log");
    // Names sort by date and time whatever the seeds.
    when.tm_sec = 5;
    EXPECT_LT(std::string("dusklin-2026-12-02-080504-seed4294967295.log"),
              recordingName(scratch.path, when, 0));
}

// A name needs the prefix, the exact ending and at least one character between them, which is why
// "dusklin-.log" fails.
TEST(Recordings, OnlyTheirOwnNamesCount) {
    const struct {
        const char* name;
        bool recording;
    } cases[] = {
        {"dusklin-2026-12-02-080504.log", true},
        {"dusklin-x.log", true},
        {"dusklin-.log", false},
        {"dusklin-2026.txt", false},
        {"run.log", false},
        {"notes-dusklin-1.log", false},
        {"dusklin-2026-12-02-080504.log~", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isRecordingName(c.name), c.recording) << c.name;
}

TEST(Recordings, PruningKeepsTheNewestAndLeavesOtherFiles) {
    TempDir scratch;
    // Higher numbers are older, so that the names sort against the write times.
    for (int i = 0; i < 8; ++i) touch(scratch.path / stamp(100 - i), 60 - i);
    // Older than every recording, so these would be the first to go if pruning counted them.
    touch(scratch.path / "notes.txt", 500);
    touch(scratch.path / "run.log", 500);
    fs::create_directory(scratch.path / "dusklin-folder.log");
    fs::last_write_time(scratch.path / "dusklin-folder.log",
                        fs::file_time_type::clock::now() - std::chrono::hours(9));
    // The files run from number 100, written 60 minutes ago, to 93, written 53 minutes ago. The
    // five newest are 93 to 97; going by name would have kept 96 to 100 instead. The folder with a
    // recording's name neither goes nor takes one of the five places.
    pruneRecordings(scratch.path, 5);
    const std::set<std::string> expected = {stamp(93), stamp(94),   stamp(95), stamp(96),
                                            stamp(97), "notes.txt", "run.log", "dusklin-folder.log"};
    EXPECT_EQ(namesIn(scratch.path), expected);
    pruneRecordings(scratch.path, 5);
    EXPECT_EQ(namesIn(scratch.path), expected);
}

TEST(Recordings, EqualWriteTimesGoByName) {
    TempDir scratch;
    // One time shared by all three files; touch reads the clock on each call and would leave them
    // slightly apart.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i : {3, 1, 2}) {
        std::ofstream(scratch.path / stamp(i)) << "x";
        fs::last_write_time(scratch.path / stamp(i), when);
    }
    pruneRecordings(scratch.path, 2);
    EXPECT_EQ(namesIn(scratch.path), (std::set<std::string>{stamp(2), stamp(3)}));
}

TEST(Recordings, TheNewestIsTheLastWrittenAsThePruningHasIt) {
    TempDir scratch;
    EXPECT_TRUE(newestRecording(scratch.path).empty());
    EXPECT_TRUE(newestRecording(scratch.path / "missing").empty());
    touch(scratch.path / "notes.log", 0);  // not one of the recordings' names
    EXPECT_TRUE(newestRecording(scratch.path).empty());
    touch(scratch.path / stamp(2), 30);
    touch(scratch.path / stamp(1), 10);  // an older name, continued later
    touch(scratch.path / stamp(3), 20);
    // Number 1 was written 10 minutes ago, against 20 for number 3 and 30 for number 2, so the
    // write time outweighs the name.
    EXPECT_EQ(newestRecording(scratch.path), scratch.path / stamp(1));
}

TEST(Recordings, StartMakesTheFolderRecordsAndPrunes) {
    resetGameGlobals();
    TempDir scratch;
    const fs::path folder = scratch.path / "data" / "dusklin" / "recordings";
    std::string problem;
    const std::string first = startRecordingInFolder(folder, 0x0A0B0C0Du, problem);
    EXPECT_EQ(problem, "");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(isRecording());
    // Closing first makes sure the header has reached the file before it is read.
    closeKeyLogs();
    std::ifstream in(first, std::ios::binary);
    std::string header(8, '\0');
    in.read(header.data(), 8);
    // Four zero bytes, then the seed with its lowest byte first. The length is given because the
    // literal holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(header, std::string("\0\0\0\0\x0D\x0C\x0B\x0A", 8));
    EXPECT_EQ(fs::path(first).parent_path(), folder);

    // With 50 older recordings there, the oldest gives way to the new one.
    fs::remove(first);
    // Number 0 is the oldest at 100 minutes. The new recording counts towards the limit, so
    // exactly one old file has to go.
    for (int i = 0; i < int(keptRecordings); ++i) touch(folder / stamp(i), 100 - i);
    const std::string next = startRecordingInFolder(folder, 1, problem);
    closeKeyLogs();
    ASSERT_FALSE(next.empty()) << problem;
    const std::set<std::string> names = namesIn(folder);
    EXPECT_EQ(names.size(), keptRecordings);
    EXPECT_EQ(names.count(stamp(0)), 0u);
    EXPECT_EQ(names.count(stamp(1)), 1u);
    EXPECT_EQ(names.count(fs::path(next).filename().string()), 1u);
}

TEST(Recordings, AFolderThatCannotBeMadeIsToldAndNothingIsRecorded) {
    resetGameGlobals();
    TempDir scratch;
    touch(scratch.path / "dusklin", 0);  // a file where the folder should be
    std::string problem;
    EXPECT_EQ(startRecordingInFolder(scratch.path / "dusklin" / "recordings", 1, problem), "");
    EXPECT_NE(problem.find("cannot make the recordings folder '" +
                           (scratch.path / "dusklin" / "recordings").string() + "'"),
              std::string::npos)
        << problem;
    EXPECT_FALSE(isRecording());
    // Cleared so that the message from the first failure cannot satisfy the check on the second.
    problem.clear();
    EXPECT_EQ(startRecordingInFolder("", 1, problem), "");
    EXPECT_NE(problem, "");
}

namespace {

int paintsBuilt = 0;
// Tells whether a redraw was asked for since the last call and clears the count, so several
// requests between two calls make one paint.
bool takeRedraw() {
    const bool asked = fakeConsole.redraws > 0;
    fakeConsole.redraws = 0;
    return asked;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A continued log is replayed up to the record that ended it, every paint it asks for built,
// and recorded on from there: the quitting Esc and whatever follows it are cut off.
TEST(Recordings, ContinuingReplaysToTheQuitAndRecordsOn) {
    const std::string head("\0\0\0\0\x07\0\0\0", 8);
    // The literals are split after \x11 because a hex escape takes in every hex digit that
    // follows, and D is one.
    const struct {
        const char* name;
        std::string records;
        std::string kept;
        bool messages;
    } cases[] = {
        {"quit at the end",
         " \x11"
         "D\x1b",
         " \x11"
         "D",
         false},
        {"keys after the quit", " \x1b  ", " ", false},
        {"no quit",
         "  \x11"
         "D ",
         "  \x11"
         "D ",
         false},
        {"no keys", "", "", true},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        setKeyHandler(handleKey);
        setPaintHandler([](int, int) { ++paintsBuilt; });
        paintsBuilt = 0;
        TempDir scratch;
        const fs::path log = scratch.path / "run.log";
        std::ofstream(log, std::ios::binary) << head << c.records;
        uint32_t seed = 0;
        ASSERT_TRUE(openPlayback(log.string().c_str(), seed)) << c.name;
        // Each replayed Space flips this, so an odd number of them leaves it false and the log
        // without keys leaves it true.
        showMessages = true;
        const long replayed = replayUnseen(1024, 768, takeRedraw);
        EXPECT_FALSE(isPlayingBack()) << c.name;
        // The result is a byte offset into the file, header included: 8 + 3 = 11 for the first
        // case, where the Esc at offset 11 is left out.
        EXPECT_EQ(replayed, long(head.size() + c.kept.size())) << c.name;
        EXPECT_EQ(showMessages, c.messages) << c.name << ": Space replayed as often as kept";
        EXPECT_GT(paintsBuilt, 0) << c.name;
        resumeRunRecording(log.string(), replayed);
        ASSERT_TRUE(isRecording()) << c.name;
        handleKey(VK_F5, true);
        closeKeyLogs();
        // The new key, 0x74 for F5, follows the kept bytes directly, with no second header and
        // nothing left of the old tail.
        EXPECT_EQ(bytesOf(log), head + c.kept + "\x74") << c.name;
    }
}
