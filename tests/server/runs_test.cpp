// The server's own rules: names, the daily seed and the order of a board.
#include "server/runs.h"

#include <gtest/gtest.h>

namespace {

TEST(Names, LettersDigitsSpacesDashesAndUnderscoresOneTo24) {
    for (const char* name : {"a", "Ann", "Ann-Marie_2 the Bold", "123456789012345678901234"})
        EXPECT_TRUE(validName(name)) << name;
    for (const char* name :
         {"", "1234567890123456789012345", "<b>", "Zo\xc3\xab", "a.b", "a\tb", "a\nb", "a/b", "a'b"})
        EXPECT_FALSE(validName(name)) << name;
}

TEST(Dates, OnlyDaysOfTheCalendar) {
    for (const char* date : {"2026-12-25", "2024-02-29", "2000-01-01"}) EXPECT_TRUE(validDate(date)) << date;
    for (const char* date :
         {"2026-02-29", "2026-13-01", "2026-00-10", "2026-1-01", "26-01-01", "2026/01/01", "", "2026-01-32"})
        EXPECT_FALSE(validDate(date)) << date;
}

TEST(Daily, SeedIsTheFirstFourBytesOfTheDatesSha256) {
    // sha256("2026-12-25") begins cdb5...; every instance derives the same.
    EXPECT_EQ(sha256Hex("2026-12-25").substr(0, 8), [] {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", dailySeed("2026-12-25"));
        return std::string(text);
    }());
    EXPECT_NE(dailySeed("2026-12-25"), dailySeed("2026-12-26"));
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

RunEntry run(int64_t id, const char* outcome, int spotted, int turns, int loot,
             const char* submitted = "2026-12-25T10:00:00Z") {
    RunEntry e;
    e.id = id;
    e.submitted = submitted;
    e.verdict.outcome = outcome;
    e.verdict.spotted = spotted;
    e.verdict.turns = turns;
    e.verdict.loot = loot;
    return e;
}

TEST(Board, SailedGhostsThenSpottedWinsThenLossesByLootThenTurns) {
    // Each run ranks above the next; given in reverse, and shuffled, they come back in this order.
    const std::vector<RunEntry> order = {
        run(10, "sailed", 0, 300, 90),                         // a ghost beats any spotted win
        run(11, "sailed", 0, 400, 90),                         // fewer turns first
        run(3, "sailed", 0, 400, 90, "2026-12-25T10:00:01Z"),  // later submission, lower id: time first
        run(12, "sailed", 1, 100, 90),                         // spotted, however quick
        run(13, "knocked-out", 1, 900, 60),                    // losses: most loot first
        run(14, "unfinished", 0, 50, 20),                      // then fewest turns
        run(15, "knocked-out", 1, 70, 20),
        run(16, "knocked-out", 1, 70, 20),  // then the earlier submission
        run(17, "unfinished", 0, 5, 0),
    };
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
        std::vector<RunEntry> runs(order.rbegin(), order.rend());
        if (shuffle == 1) std::rotate(runs.begin(), runs.begin() + 4, runs.end());
        if (shuffle == 2) std::swap(runs[0], runs[5]);
        rankBoard(runs);
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(runs[i].id, order[i].id) << "place " << i;
    }
}

}  // namespace
