#pragma once
// The characters' records and lists, with what only the characters' own files share. Readers
// that show the characters (the headless state, tests) include this too.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/characters.h"
#include "console/point.h"

struct WatchList;

enum class GuardState : int32_t {
    Patrolling = 0,
    Watching = 1,
    Listening = 2,
    Chasing = 3,
    Investigating = 4,
    Searching = 5,
    Fixing = 6,
};

struct Guard {
    Point position;
    Point lastStep;
    GuardState state = GuardState::Patrolling;
    bool spoke = false;
    bool heardNoise = false;
    bool alarmPending = false;
    bool alarmed = false;
    Point alarmPosition;
    Point target;
    int32_t counter = 0;
    std::vector<Point> route;
    int32_t routeIndex = 0;
    const WatchList* watchList = nullptr;
    int32_t watchIndex = 0;
};

struct Captain {
    Point position;
    Point lastStep;
    GuardState state = GuardState::Patrolling;
    bool spoke = false;
    bool heardNoise = false;
    bool hailed = false;
    Point target;
    int32_t counter = 0;
    int32_t greetCooldown = 0;
    std::vector<Point> route;
    int32_t routeIndex = 0;
    const WatchList* watchList = nullptr;
    int32_t watchIndex = 0;
};

struct Phantom {
    Point position;
    Point target;
    std::vector<Point> route;
    int32_t routeIndex = 0;
};

// Lists in creation order; filled by level population, emptied by every new game.
extern std::vector<Guard> guardList;
extern std::vector<Captain> captainList;
extern std::vector<Phantom> phantomList;

// Squared distances; a value must be strictly below its limit.
constexpr int32_t calmLitSight = 75;
constexpr int32_t calmDarkSight = 3;
constexpr int32_t alertLitSight = 115;
constexpr int32_t alertDarkSight = 33;
constexpr int32_t alarmRange = 150;
constexpr int32_t speechRange = 200;
constexpr int32_t litRecognition = 32;
constexpr int32_t darkRecognition = 3;
// Turns.
constexpr int32_t searchTurns = 3;
constexpr int32_t greetCooldownTurns = 30;

// A situation's lines, said in a fixed cycle shared by every speaker.
struct PhraseGroup {
    const char* const* lines;
    int32_t count;
    int32_t cursor;
};
extern PhraseGroup sawSomethingLines, heardSomethingLines, answerAlarmLines, spottedLines, heardAgainLines,
    lostHimLines, nothingThereLines, sawNothingLines, heardNothingLines, fixedLines, greetingLines,
    chatterLines, readyToSailLines;
const char* nextLine(PhraseGroup& group);
// Every group above, in that order, for what copies or resets their cursors.
constexpr int phraseGroupCount = 13;
extern PhraseGroup* const phraseGroups[phraseGroupCount];

// Every line a character said during the current world turn, shown or not, for traces.
struct SpokenLine {
    Point speaker;
    std::string text;
};
extern std::vector<SpokenLine> linesSaidThisTurn;

// Perception. A watcher is a guard or the Captain: where it stands, its last step, its state.
bool hasClearLine(Point from, Point to);
bool canSeePlayerFrom(Point position, Point lastStep, GuardState state);
bool canSeePlayer(const Guard& guard);
bool canSeePlayer(const Captain& captain);
// The index in the watch list of the changed square the watcher notices, or -1.
int32_t noticeChange(Point position, Point lastStep, const WatchList* watchList);
Point fixTarget(Point watched);
// The fixed line for a changed square of this expected terrain, or null.
const char* changedSquareLine(int32_t expectedTerrain);
// Marks every square a sound from source reaches within range of the player (soundMark).
void floodSound(Point source, int range);

bool isNextToPlayer(Point position);
int32_t squaredDistanceToPlayer(Point position);

void updateGuard(Guard& guard);
void updateCaptain(Captain& captain);
bool walkTowardTarget(Guard& guard);
bool walkTowardTarget(Captain& captain);
void raiseAlarm(const Guard& guard);
void say(Guard& guard, const char* text);
void say(Captain& captain, const char* text);
void drawGuard(const CellView& view, const Guard& guard);
void drawCaptain(const CellView& view, const Captain& captain);
