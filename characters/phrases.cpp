#include <iterator>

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
static const char* const answerAlarmTexts[] = {
    "Where?",
    "I'm coming!",
    "Here I come!",
    "To arms!",
    "Where is he?",
};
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
static const char* const readyToSailTexts[] = {
    "Ready to sail, sir?",
    "Right, then.\nGive the word and\nwe'll be off.",
    "The tide is rising\nand I'd as soon be\ngone before daybreak.",
    "You too, if you know\nwhat's good for you.",
};
// clang-format on

PhraseGroup sawSomethingLines = {sawSomethingTexts, int32_t(std::size(sawSomethingTexts)), 0};
PhraseGroup heardSomethingLines = {heardSomethingTexts, int32_t(std::size(heardSomethingTexts)), 0};
PhraseGroup answerAlarmLines = {answerAlarmTexts, int32_t(std::size(answerAlarmTexts)), 0};
PhraseGroup spottedLines = {spottedTexts, int32_t(std::size(spottedTexts)), 0};
PhraseGroup heardAgainLines = {heardAgainTexts, int32_t(std::size(heardAgainTexts)), 0};
PhraseGroup lostHimLines = {lostHimTexts, int32_t(std::size(lostHimTexts)), 0};
PhraseGroup nothingThereLines = {nothingThereTexts, int32_t(std::size(nothingThereTexts)), 0};
PhraseGroup sawNothingLines = {sawNothingTexts, int32_t(std::size(sawNothingTexts)), 0};
PhraseGroup heardNothingLines = {heardNothingTexts, int32_t(std::size(heardNothingTexts)), 0};
PhraseGroup fixedLines = {fixedTexts, int32_t(std::size(fixedTexts)), 0};
PhraseGroup greetingLines = {greetingTexts, int32_t(std::size(greetingTexts)), 0};
PhraseGroup chatterLines = {chatterTexts, int32_t(std::size(chatterTexts)), 0};
PhraseGroup readyToSailLines = {readyToSailTexts, int32_t(std::size(readyToSailTexts)), 0};

static PhraseGroup* const allGroups[] = {
    &sawSomethingLines, &heardSomethingLines, &answerAlarmLines, &spottedLines,      &heardAgainLines,
    &lostHimLines,      &nothingThereLines,   &sawNothingLines,  &heardNothingLines, &fixedLines,
    &greetingLines,     &chatterLines,        &readyToSailLines,
};

const char* nextLine(PhraseGroup& group) {
    const char* line = group.lines[group.cursor];
    if (++group.cursor == group.count) group.cursor = 0;
    return line;
}

void resetPhraseGroups() {
    for (PhraseGroup* group : allGroups) group->cursor = 0;
}
