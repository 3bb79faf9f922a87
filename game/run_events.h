#pragma once
// The events of a run, worked out once by replaying its key log without painting: for every key
// press its turn, and what happened in it. Front ends show them (the viewer's timeline, the
// headless program's --events and --summary) and never work them out themselves.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/point.h"
#include "game/replay.h"

enum class RunEventKind : int32_t {
    NewGame = 0,      // Ctrl+N: value is the new game's seed
    Restart = 1,      // Ctrl+R: the same seed again
    Gold = 2,         // gold taken at `where`: value is the amount
    Spotted = 3,      // a guard saw the player, who stood at `where`
    Alarm = 4,        // `who` raised the alarm at `where`: value is how many guards it reached
    Knocked = 5,      // a guard's blow at `where`: value is the life left
    LockPicked = 6,   // the lock at `where`: value is the tries it took
    Changed = 7,      // the player opened, closed, lit, doused or flipped the thing at `where`
    PutRight = 8,     // `who` put the thing at `where` right again
    CaptainSaid = 9,  // the Captain, at `where`, said `text`
    GameOver = 10,    // value is a RunOutcome
};

enum class RunOutcome : int32_t {
    Playing = 0,  // the log ends while the game goes on
    KnockedOut = 1,
    SailedAway = 2,
    Quit = 3,  // Esc; also a new game or restart started before this game ended
};

// Who did it: the player, a guard (index in the game's guard list) or the Captain.
enum class RunActor : int32_t { Player = 0, Guard = 1, Captain = 2 };

struct RunEvent {
    int32_t key;   // the key press it happened in: the log's records from 0, then the live keys
    int32_t turn;  // the game's turns after that key
    RunEventKind kind;
    Point where;
    RunActor who = RunActor::Player;
    int32_t guard = -1;  // the guard's index when who is Guard
    int64_t value = 0;
    std::string text;  // the Captain's line; for Changed and PutRight what was done ("opened the door")
};

// One game of the run: from the run's start or a Ctrl+N or Ctrl+R to the next or the end.
struct RunGame {
    uint32_t seed = 0;
    Point start;                         // where the player began it
    int32_t firstKey = 0, lastKey = -1;  // lastKey < firstKey: no key of it
    int32_t turns = 0;
    RunOutcome outcome = RunOutcome::Playing;
    int32_t loot = 0, totalLoot = 0;
    int32_t spotted = 0;  // spotted events
    int32_t livesLost = 0;
};

// A key press as the replay left it.
struct RunStep {
    int32_t game;  // index in games
    int32_t turn;
    Point player;
};

struct RunEvents {
    uint32_t seed = 0;
    int32_t keys = 0;              // records replayed: the log's, up to the one that ended the playback
    std::vector<RunStep> steps;    // one per key replayed
    std::vector<RunEvent> events;  // in the order they happened
    std::vector<RunGame> games;
    int32_t turns = 0, livesLost = 0, spotted = 0;
};

// Replays the whole log from program start (startReplay) and gathers its events; then the live
// keys, pressed after the playback as a front end's keys are (a recorded Esc that ends the
// playback is then no quit, and modifiers count as no key). gameEnds, when given, is called as
// each game ends, before the Ctrl+N or Ctrl+R that replaces it and after the last key, with the
// game's state as it ended. The game's globals are left as after the last key.
RunEvents gatherRunEvents(const KeyLogData& log, const std::vector<KeyRecord>& liveKeys = {},
                          const std::function<void(const RunEvents&)>& gameEnds = {});
// One line for the player: "Spotted by guard 3", "Took 20 gold", "The Captain: Fine night, eh?".
std::string describeEvent(const RunEvent& event);
// "new-game", "gold", ... as in the JSON; "knocked-out", "sailed-away", "quit", "playing".
const char* eventKindName(RunEventKind kind);
const char* outcomeName(RunOutcome outcome);
// The documented JSON form (README, "Run events"): one object for the run, ending in a newline.
std::string runEventsJson(const RunEvents& run);
