/*
 * Checks that each phrase group speaks its lines in a fixed order, wraps round, and is rewound by
 * a new game. One table pairs the live global groups with the exact text expected of them, and
 * both tests walk that table. The groups keep their cursors between calls, so each test puts them
 * back to the start before it relies on a position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lifecycle.h"
#include "tests/characters_fixture.h"

namespace {

// Ties one live phrase group to the text expected from it. The name serves only to tell groups
// apart in failure messages.
struct GroupTexts {
    const char* name;
    // Points at the global group itself, not a copy, so calling nextLine() through it moves the
    // cursor the game uses.
    PhraseGroup* group;
    std::vector<std::string> lines;
};

// Every group with its lines in speaking order.
const std::vector<GroupTexts>& allGroupTexts() {
    // Built once, on the first call. Position matters as much as wording: "(cough)" is both the
    // sixth and the last of the chatter lines, so a swap shows up only because lines are compared
    // by index. Line breaks and quotation marks inside a line are part of the comparison.
    static const std::vector<GroupTexts> groups = {
        {"sawSomethingLines",
         &sawSomethingLines,
         {"Who goes there?", "Huh?", "What?", "Wait...", "Who's that?", "Hey...", "Hmm...", "What moved?",
          "Did that shadow move?", "I see something...", "Hello?"}},
        {"heardSomethingLines",
         &heardSomethingLines,
         {"Huh?", "What?", "Hark!", "A noise...", "I heard something.", "Hmm...", "Who goes there?",
          "What's that noise?", "I hear something...", "Hello?"}},
        {"answerAlarmLines",
         &answerAlarmLines,
         {"Where?", "I'm coming!", "Here I come!", "To arms!", "Where is he?"}},
        {"spottedLines",
         &spottedLines,
         {"Halt!", "Hey!", "Aha!", "I see you!", "I'm coming!", "I'll get you!", "Just you wait...",
          "You won't get away!", "Oh no you don't...", "Get him!", "After him!", "Thief!"}},
        {"heardAgainLines",
         &heardAgainLines,
         {"That noise again...", "I heard it again!", "Someone's there!", "Who could that be?",
          "There it is again!", "What was that?", "Better check it out...", "What keeps making those noises?",
          "That better be rats!", "Again?"}},
        {"lostHimLines",
         &lostHimLines,
         {"(huff, huff)", "Where did he go?", "Lost him!", "Gone!", "Come back!", "Argh!",
          "He's not coming back.", "Blast!", "Next time!"}},
        {"nothingThereLines",
         &nothingThereLines,
         {"Guess it was nothing.", "Wonder what it was?", "Better get back.", "It's quiet now.",
          "This is where I heard it...", "Nothing, now."}},
        {"sawNothingLines",
         &sawNothingLines,
         {"Must have been rats.", "Too much coffee!", "I've got the jitters.", "Probably nothing.",
          "I thought I saw something.", "Oh well.", "Nothing.", "Can't see it now.", "I've been up too long.",
          "Seeing things, I guess.", "Hope it wasn't anything.", "Did I imagine that?"}},
        {"heardNothingLines",
         &heardNothingLines,
         {"Must have been rats.", "Too much coffee!", "I've got the jitters.", "Probably nothing.",
          "I thought I heard something.", "Oh well.", "Nothing.", "Can't hear it now.",
          "I've been up too long.", "Hearing things, I guess.", "Hope it wasn't anything.",
          "Did I imagine that?"}},
        {"fixedLines", &fixedLines, {"There.", "That's better.", "Got it.", "Done.", "That's right.", "OK!"}},
        {"greetingLines",
         &greetingLines,
         {"Ah; it's you, sir.", "Good evening, sir.", "Welcome back, sir.", "I can't be too careful, sir.",
          "How's \"business\", sir?", "It's you again, is it, sir?"}},
        {"chatterLines",
         &chatterLines,
         {"Fine night, eh?",
          "The breeze makes\nthe stars twinkle.",
          "When you've finished your\n\"business\" in the city,\nwe'll hoist anchor.",
          "I'll be standing watch here.",
          "You'll be anxious to be\non your way, I expect.",
          "(cough)",
          "I did a bit of \"adventuring\" in my day.",
          "(cough, cough)",
          "Bit old for that now, though.",
          "Neckties don't suit me\nand plenty I've known\nended up wearing one.",
          "Sailing's more my line.",
          "Don't mind me, though!",
          "Your business is none of mine.",
          "You're a good listener, though.",
          "Comes in handy in\nsome lines of work...",
          "...and it makes\nold men garrulous.",
          "Something I know\nfrom my wilder days:",
          "You don't have to\nwaltz into the city\nthrough the main gate.",
          "Push on the walls near\nthe ends of the dock!",
          "(cough, cough)",
          "(cough)"}},
        {"readyToSailLines",
         &readyToSailLines,
         {"Ready to sail, sir?", "Right, then.\nGive the word and\nwe'll be off.",
          "The tide is rising\nand I'd as soon be\ngone before daybreak.",
          "You too, if you know\nwhat's good for you."}},
    };
    // The static table lasts until the program ends, so callers may keep the reference.
    return groups;
}

}  // namespace

TEST(PhraseGroups, SayTheirLinesInOrderAndWrapToTheFirst) {
    resetCharacterGlobals();
    for (const GroupTexts& g : allGroupTexts()) {
        // Comparing the counts first catches a group with extra lines at its end, which the loop
        // below would not name clearly. A mismatch ends the whole test, so later groups go
        // unchecked until it is mended.
        ASSERT_EQ(g.group->count, int32_t(g.lines.size())) << g.name;
        // Each call both returns a line and moves the cursor, so nextLine() must run exactly once
        // per expected line.
        for (std::size_t i = 0; i < g.lines.size(); ++i)
            EXPECT_EQ(nextLine(*g.group), g.lines[i]) << g.name << " line " << i;
        // The cursor wraps as the last line is handed out, not on the call after it. With the five
        // answerAlarmLines it reads 0 right after "Where is he?", and the next call gives
        // "Where?".
        EXPECT_EQ(g.group->cursor, 0) << g.name;
        EXPECT_EQ(nextLine(*g.group), g.lines[0]) << g.name << " after wrapping";
    }
}

TEST(PhraseGroups, ANewGameStartsEveryGroupAgain) {
    newGame(7);
    // One call moves every cursor off 0. The shortest group has four lines, so none can wrap back
    // to 0 here and hide a missing reset.
    for (const GroupTexts& g : allGroupTexts()) nextLine(*g.group);
    newGame(7);
    // Reads the cursor directly, since asking for a line would move it.
    for (const GroupTexts& g : allGroupTexts()) EXPECT_EQ(g.group->cursor, 0) << g.name;
}
