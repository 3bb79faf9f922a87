/*
 * Hands out spoken lines one at a time from fixed tables. Each table is wrapped in a PhraseGroup
 * holding its texts, their count and a cursor; nextLine returns the text under the cursor and
 * moves it on. The cursors are the only state that changes here, so what is said next depends on
 * how often a group was used since resetPhraseGroups last rewound them.
 */
#include <cstddef>

#include "characters/characters_local.h"

// Each situation's lines in speaking order. A group is shared by every speaker and cycles, so a
// game replayed from its seed says the same lines.

// clang-format off
static const char* const sawSomethingTexts[] = {
    "Who goes there?",
    "Huh?",
    "What?",
    "Wait...",
    "Who's that?",
    "Hey...",
    "Hmm...",
    "What moved?",
    "Did that shadow move?",
    "I see something...",
    "Hello?",
};
// Several texts also stand in sawSomethingTexts, but each group has its own cursor, so using one
// does not move the other on.
static const char* const heardSomethingTexts[] = {
    "Huh?",
    "What?",
    "Hark!",
    "A noise...",
    "I heard something.",
    "Hmm...",
    "Who goes there?",
    "What's that noise?",
    "I hear something...",
    "Hello?",
};
// Said when an alarm turns a guard to Searching. A guard already searching renews its search
// without a line, so it does not use one up.
static const char* const answerAlarmTexts[] = {
    "Where?",
    "I'm coming!",
    "Here I come!",
    "To arms!",
    "Where is he?",
};
// Patrolling guards do not speak these at first sight; they come from spot and investigate. A
// searching guard that finds the player again starts its chase silently.
static const char* const spottedTexts[] = {
    "Halt!",
    "Hey!",
    "Aha!",
    "I see you!",
    "I'm coming!",
    "I'll get you!",
    "Just you wait...",
    "You won't get away!",
    "Oh no you don't...",
    "Get him!",
    "After him!",
    "Thief!",
};
static const char* const heardAgainTexts[] = {
    "That noise again...",
    "I heard it again!",
    "Someone's there!",
    "Who could that be?",
    "There it is again!",
    "What was that?",
    "Better check it out...",
    "What keeps making those noises?",
    "That better be rats!",
    "Again?",
};
// Handed to giveUp when a search runs out, not when a chase loses the player; that change to
// Searching is silent.
static const char* const lostHimTexts[] = {
    "(huff, huff)",
    "Where did he go?",
    "Lost him!",
    "Gone!",
    "Come back!",
    "Argh!",
    "He's not coming back.",
    "Blast!",
    "Next time!",
};
static const char* const nothingThereTexts[] = {
    "Guess it was nothing.",
    "Wonder what it was?",
    "Better get back.",
    "It's quiet now.",
    "This is where I heard it...",
    "Nothing, now.",
};
// Runs parallel to heardNothingTexts: twelve lines each, differing only in the three that name
// seeing or hearing.
static const char* const sawNothingTexts[] = {
    "Must have been rats.",
    "Too much coffee!",
    "I've got the jitters.",
    "Probably nothing.",
    "I thought I saw something.",
    "Oh well.",
    "Nothing.",
    "Can't see it now.",
    "I've been up too long.",
    "Seeing things, I guess.",
    "Hope it wasn't anything.",
    "Did I imagine that?",
};
static const char* const heardNothingTexts[] = {
    "Must have been rats.",
    "Too much coffee!",
    "I've got the jitters.",
    "Probably nothing.",
    "I thought I heard something.",
    "Oh well.",
    "Nothing.",
    "Can't hear it now.",
    "I've been up too long.",
    "Hearing things, I guess.",
    "Hope it wasn't anything.",
    "Did I imagine that?",
};
static const char* const fixedTexts[] = {
    "There.",
    "That's better.",
    "Got it.",
    "Done.",
    "That's right.",
    "OK!",
};
static const char* const greetingTexts[] = {
    "Ah; it's you, sir.",
    "Good evening, sir.",
    "Welcome back, sir.",
    "I can't be too careful, sir.",
    "How's \"business\", sir?",
    "It's you again, is it, sir?",
};
// Order matters here, as many lines carry on from the one before and the hint about the dock walls
// is built up over three. From a fresh cursor "Push on the walls" is the nineteenth line, and
// after the last "(cough)" the talk starts over.
static const char* const chatterTexts[] = {
    "Fine night, eh?",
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
    "(cough)",
};
// The last line answers the one before it, so these two must stay together.
static const char* const readyToSailTexts[] = {
    "Ready to sail, sir?",
    "Right, then.\nGive the word and\nwe'll be off.",
    "The tide is rising\nand I'd as soon be\ngone before daybreak.",
    "You too, if you know\nwhat's good for you.",
};
// clang-format on

// A group over its texts, from the first.
template <std::size_t n>
static constexpr PhraseGroup groupOf(const char* const (&texts)[n]) {
    // The count is deduced from the array, so adding a text needs no other change. An array has at
    // least one element, which lets nextLine read without testing for an empty group.
    return {texts, int32_t(n), 0};
}

// With constinit the groups are ready before any run-time initialiser could ask for a line, yet
// they stay writable for their cursors.
constinit PhraseGroup sawSomethingLines = groupOf(sawSomethingTexts);
constinit PhraseGroup heardSomethingLines = groupOf(heardSomethingTexts);
constinit PhraseGroup answerAlarmLines = groupOf(answerAlarmTexts);
constinit PhraseGroup spottedLines = groupOf(spottedTexts);
constinit PhraseGroup heardAgainLines = groupOf(heardAgainTexts);
constinit PhraseGroup lostHimLines = groupOf(lostHimTexts);
constinit PhraseGroup nothingThereLines = groupOf(nothingThereTexts);
constinit PhraseGroup sawNothingLines = groupOf(sawNothingTexts);
constinit PhraseGroup heardNothingLines = groupOf(heardNothingTexts);
constinit PhraseGroup fixedLines = groupOf(fixedTexts);
constinit PhraseGroup greetingLines = groupOf(greetingTexts);
constinit PhraseGroup chatterLines = groupOf(chatterTexts);
constinit PhraseGroup readyToSailLines = groupOf(readyToSailTexts);

// A group left out of this table would keep its cursor through a reset. Fewer entries than
// phraseGroupCount would leave null pointers at the end, which resetPhraseGroups would follow.
PhraseGroup* const phraseGroups[phraseGroupCount] = {
    &sawSomethingLines, &heardSomethingLines, &answerAlarmLines, &spottedLines,      &heardAgainLines,
    &lostHimLines,      &nothingThereLines,   &sawNothingLines,  &heardNothingLines, &fixedLines,
    &greetingLines,     &chatterLines,        &readyToSailLines,
};

const char* nextLine(PhraseGroup& group) {
    const char* line = group.lines[group.cursor];
    // Wrapping at once keeps the cursor from 0 to count - 1 between calls. With the six
    // fixedLines, cursor 5 returns "OK!", steps to 6 and becomes 0, so "There." comes next.
    if (++group.cursor == group.count) group.cursor = 0;
    return line;
}

// Without this a second game in the same run would carry on wherever the first one left each
// cursor.
void resetPhraseGroups() {
    for (PhraseGroup* group : phraseGroups) group->cursor = 0;
}
