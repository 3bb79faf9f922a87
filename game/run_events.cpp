/*
 * Replays a key log, gathers what happens as events with totals for each game and the run, and
 * words the result as sentences and JSON. gatherRunEvents sets a shared pointer to its collector
 * and dispatches the keys; the note functions, called from game code such as damagePlayer, add to
 * that collector and do nothing while the pointer is null. After each key, its new events get
 * their final turn and are counted into the current game. The JSON functions work on the finished
 * record alone.
 */
#include "game/run_events.h"

#include <cstdio>

#include "characters/characters_local.h"
#include "game/keys.h"
#include "game/replay.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

struct Gathering {
    RunEvents* run;
    // Zero-based number of the key being played, copied into each event it causes.
    int32_t key = 0;
};
// Points at a local of gatherRunEvents while that runs, and is null otherwise.
Gathering* gathering = nullptr;

// Needs gathering to be set, which the note functions check first. The turn stored here is
// provisional: gatherRunEvents overwrites it once the key is done.
void add(RunEventKind kind, Point where, int64_t value = 0) {
    RunEvent event;
    event.key = gathering->key;
    event.turn = gameTurns;
    event.kind = kind;
    event.where = where;
    event.value = value;
    gathering->run->events.push_back(event);
}

void addBy(RunEventKind kind, Point where, const Guard& guard, int64_t value = 0) {
    add(kind, where, value);
    gathering->run->events.back().who = RunActor::Guard;
    // The index comes from the address, so guard must be the element of guardList itself; a copy
    // would give a meaningless number.
    gathering->run->events.back().guard = int32_t(&guard - guardList.data());
}

// What the player or a guard did to the thing on a square, by what it is now.
const char* changeText(int32_t terrain) {
    switch (terrain) {
        case Terrain::SwitchOff:
        case Terrain::SwitchOn:
            return "pulled the lever";
        case Terrain::TorchUnlit:
            return "put out the torch";
        case Terrain::TorchLit:
            return "lit the torch";
        case Terrain::LampUnlit:
            return "put out the lamp";
        case Terrain::LampLit:
            return "lit the lamp";
        default:
            break;
    }
    if (!isOpening(terrain)) return "changed something";
    static const char* const texts[4][2] = {{"closed the portcullis", "opened the portcullis"},
                                            {"closed the window", "opened the window"},
                                            {"closed the door", "opened the door"},
                                            {"closed the secret door", "opened the secret door"}};
    // Relies on the opening terrains running from PortcullisClosed in groups of four, in the order
    // of the rows: an offset of 9 gives row 2, the door. The isOpening test above keeps other
    // terrains out of the table.
    return texts[(terrain - Terrain::PortcullisClosed) / 4][isOpenOrLit(terrain) ? 1 : 0];
}

// The change just noted at square in this key, or null.
RunEvent* lastChangeAt(Point square) {
    // Searches backwards and stops at the first event of an earlier key, so an old change to the
    // same square is not touched. The pointer returned is good until the next add, which may move
    // the vector's elements.
    std::vector<RunEvent>& events = gathering->run->events;
    for (auto it = events.rbegin(); it != events.rend() && it->key == gathering->key; ++it)
        if (it->kind == RunEventKind::Changed && it->where == square) return &*it;
    return nullptr;
}

}  // namespace

void noteGold(Point where, int32_t amount) {
    if (gathering && amount > 0) add(RunEventKind::Gold, where, amount);
}

void noteSpotted(const Guard& guard) {
    if (gathering) addBy(RunEventKind::Spotted, game.player, guard);
}

// Placed where the guard stands, unlike noteSpotted, which records the player's square.
void noteAlarm(const Guard& guard, int32_t reached) {
    if (gathering) addBy(RunEventKind::Alarm, guard.position, guard, reached);
}

// damagePlayer calls this before noteKnockedOut, so a final blow gives a Knocked event with 0
// lives, then the GameOver event.
void noteKnock(int32_t lifeLeft) {
    if (gathering) add(RunEventKind::Knocked, game.player, lifeLeft);
}

// The square must already hold its new terrain, because the text is read from it.
void noteToggled(Point square) {
    if (!gathering || !inBounds(square)) return;
    add(RunEventKind::Changed, square);
    gathering->run->events.back().text = changeText(cellAt(square).terrain);
}

// Turns the Changed event of this key into LockPicked instead of adding a second one. noteToggled
// must therefore have run for the square first; without its event nothing is recorded.
void noteLockPicked(Point square, int32_t tries) {
    if (!gathering) return;
    if (RunEvent* change = lastChangeAt(square)) {
        change->kind = RunEventKind::LockPicked;
        change->value = tries;
    }
}

// Rewrites the key's Changed event as noteLockPicked does, but its text stays in use: "Guard 2 put
// it right: closed the door".
void notePutRight(const Guard& guard, Point square) {
    if (!gathering) return;
    if (RunEvent* change = lastChangeAt(square)) {
        change->kind = RunEventKind::PutRight;
        change->who = RunActor::Guard;
        change->guard = int32_t(&guard - guardList.data());
    }
}

void notePutRight(const Captain&, Point square) {
    if (!gathering) return;
    if (RunEvent* change = lastChangeAt(square)) {
        change->kind = RunEventKind::PutRight;
        change->who = RunActor::Captain;
    }
}

void noteCaptainSaid(const Captain& captain, const char* text) {
    if (!gathering) return;
    add(RunEventKind::CaptainSaid, captain.position);
    gathering->run->events.back().who = RunActor::Captain;
    gathering->run->events.back().text = text;
}

void noteKnockedOut() {
    // The outcome travels in value as a number, and gatherRunEvents and describeEvent cast it
    // back.
    if (gathering) add(RunEventKind::GameOver, game.player, int64_t(RunOutcome::KnockedOut));
}

void noteSailedAway() {
    if (gathering) add(RunEventKind::GameOver, game.player, int64_t(RunOutcome::SailedAway));
}

// Plays the log, then liveKeys on top. gameEnds may be empty; otherwise it runs before a key
// replaces the game and once more at the end, while the globals still show the game that is
// ending. At those calls the run's totals are not yet summed, and a game being abandoned may still
// have the outcome Playing.
RunEvents gatherRunEvents(const KeyLogData& log, const std::vector<KeyRecord>& liveKeys,
                          const std::function<void(const RunEvents&)>& gameEnds) {
    RunEvents run;
    run.seed = log.seed;
    Gathering g{&run};
    gathering = &g;
    // A game's record opens as the game starts: its seed, the player's first square, its gold.
    auto openGame = [&](int32_t firstKey) {
        run.games.push_back({});
        RunGame& opened = run.games.back();
        // Read back from the global because the seed Ctrl+N draws is not known until the key has
        // been dispatched.
        opened.seed = currentSeed;
        opened.start = game.player;
        opened.totalLoot = int32_t(totalLoot);
        opened.firstKey = firstKey;
    };
    startReplay(log.seed);
    openGame(0);
    // Played back, a recorded Esc ends the playback and the live keys go on; live, it quits.
    auto press = [&](const KeyRecord& key, bool live) {
        g.key = run.keys;
        const std::size_t firstEvent = run.events.size();
        // Decided before the dispatch, which can change whether a lock is being picked.
        const bool ends = endsPlayback(key);
        const bool quits = ends && (live || liveKeys.empty());
        // Must match the N and R rows of ctrlCommands in game/keys.cpp: another key that started a
        // game would get no RunGame of its own.
        const bool newGame = !ends && key.ctrl && (key.vk == 'N' || key.vk == 'R');
        if (newGame && gameEnds) gameEnds(run);
        if (quits) add(RunEventKind::GameOver, game.player, int64_t(RunOutcome::Quit));
        if (!ends) replayKey(key);
        if (newGame) {
            RunGame& last = run.games.back();
            // A game already lost or won keeps its outcome when the next one starts.
            if (last.outcome == RunOutcome::Playing) last.outcome = RunOutcome::Quit;
            openGame(g.key);
            add(key.vk == 'N' ? RunEventKind::NewGame : RunEventKind::Restart, game.player, currentSeed);
        }
        // After Ctrl+N or Ctrl+R this is the game just opened, so the key's events and totals go
        // to it.
        RunGame& current = run.games.back();
        for (std::size_t i = firstEvent; i < run.events.size(); ++i) {
            RunEvent& event = run.events[i];
            // One key's events may be noted on both sides of the turn's advance; this gives them
            // all the turn reached after the key.
            event.turn = gameTurns;
            if (event.kind == RunEventKind::Spotted) ++current.spotted;
            if (event.kind == RunEventKind::Knocked) ++current.livesLost;
            if (event.kind == RunEventKind::GameOver) current.outcome = RunOutcome(event.value);
        }
        current.lastKey = g.key;
        current.turns = gameTurns;
        current.loot = game.loot;
        current.totalLoot = int32_t(totalLoot);
        // Each key adds one step, even an Esc that is not dispatched, so a step's place matches
        // the key number in the events.
        run.steps.push_back({int32_t(run.games.size() - 1), gameTurns, game.player});
        ++run.keys;
        return ends;
    };
    bool quit = false;
    for (const KeyRecord& key : log.keys)
        if (press(key, false)) {
            quit = liveKeys.empty();
            break;
        }
    // Modifiers are dropped as handleKey drops them, and take neither a key number nor a step.
    if (!quit)
        for (const KeyRecord& key : liveKeys)
            if (!isModifierKey(key.vk) && press(key, true)) break;
    if (gameEnds) gameEnds(run);
    // g dies with this function, so a note arriving later must find null here.
    gathering = nullptr;
    // Inside this loop, game is the record and hides the global GameState of that name.
    for (const RunGame& game : run.games) {
        run.turns += game.turns;
        run.livesLost += game.livesLost;
        run.spotted += game.spotted;
    }
    return run;
}

const char* eventKindName(RunEventKind kind) {
    // Indexed by the enum's value, so the names must stay in the order of RunEventKind.
    static const char* const names[] = {"new-game",  "restart",      "gold",        "spotted",
                                        "alarm",     "knocked",      "lock-picked", "changed",
                                        "put-right", "captain-said", "game-over"};
    return names[int(kind)];
}

const char* outcomeName(RunOutcome outcome) {
    static const char* const names[] = {"playing", "knocked-out", "sailed-away", "quit"};
    return names[int(outcome)];
}

static std::string actorName(const RunEvent& event) {
    switch (event.who) {
        case RunActor::Guard:
            return "guard " + std::to_string(event.guard);
        case RunActor::Captain:
            return "the Captain";
        case RunActor::Player:
            break;
    }
    return "the player";
}

static std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The kind decides what value means: a seed, an amount, a number of guards, lives or tries, or an
// outcome. An Alarm by guard 0 with value 1 reads "Guard 0 raised the alarm (1 guard reached)".
std::string describeEvent(const RunEvent& e) {
    const std::string value = std::to_string(e.value);
    switch (e.kind) {
        case RunEventKind::NewGame:
            return "New game (seed " + value + ")";
        case RunEventKind::Restart:
            return "Restart (seed " + value + ")";
        case RunEventKind::Gold:
            return "Took " + value + " gold";
        case RunEventKind::Spotted:
            return "Spotted by " + actorName(e);
        case RunEventKind::Alarm:
            return capitalised(actorName(e)) + " raised the alarm (" + value +
                   (e.value == 1 ? " guard" : " guards") + " reached)";
        case RunEventKind::Knocked:
            return "Knocked down: " + value + (e.value == 1 ? " life" : " lives") + " left";
        case RunEventKind::LockPicked:
            return "Picked the lock in " + value + (e.value == 1 ? " try" : " tries");
        case RunEventKind::Changed:
            return capitalised(e.text);
        case RunEventKind::PutRight:
            return capitalised(actorName(e)) + " put it right: " + e.text;
        case RunEventKind::CaptainSaid: {
            // His lines are set in lines of their own; one line here.
            std::string line = e.text;
            for (char& c : line)
                if (c == '\n') c = ' ';
            return "The Captain: " + line;
        }
        case RunEventKind::GameOver:
            switch (RunOutcome(e.value)) {
                case RunOutcome::KnockedOut:
                    return "Game over: knocked out";
                case RunOutcome::SailedAway:
                    return "Game over: sailed away";
                default:
                    return "Game over: quit";
            }
    }
    return "";
}

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0x81 is negative; unconverted, it would fail the
        // 0x7F test and print with extra digits.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u >= 0x7F) {
            // The game's texts are code page 437; outside ASCII each byte stands as itself.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(u));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The leading comma means a field can follow another member but not open an object, so the callers
// write the first member by hand. The name goes in unescaped.
std::string field(const char* name, int64_t value) {
    return std::string(", \"") + name + "\": " + std::to_string(value);
}
// Text given as const char* lands here too, since a pointer converts to std::string but not to
// int64_t.
std::string field(const char* name, const std::string& value) {
    return std::string(", \"") + name + "\": " + quoted(value);
}

std::string gameFields(const RunGame& g) {
    return field("turns", g.turns) + ", \"outcome\": " + quoted(outcomeName(g.outcome)) +
           field("loot", g.loot) + field("totalLoot", g.totalLoot) + field("spotted", g.spotted) +
           field("livesLost", g.livesLost);
}

std::string eventJson(const RunEvent& e) {
    std::string out = "{\"key\": " + std::to_string(e.key) + field("turn", e.turn) +
                      ", \"kind\": " + quoted(eventKindName(e.kind)) + field("x", e.where.x) +
                      field("y", e.where.y);
    // Names value and text by what they mean for the kind; the readable sentence follows for every
    // kind.
    switch (e.kind) {
        case RunEventKind::NewGame:
        case RunEventKind::Restart:
            out += field("seed", e.value);
            break;
        case RunEventKind::Gold:
            out += field("amount", e.value);
            break;
        case RunEventKind::Spotted:
            out += field("by", actorName(e));
            break;
        case RunEventKind::Alarm:
            out += field("by", actorName(e)) + field("reached", e.value);
            break;
        case RunEventKind::Knocked:
            out += field("life", e.value);
            break;
        case RunEventKind::LockPicked:
            out += field("tries", e.value);
            break;
        case RunEventKind::Changed:
            out += field("what", e.text);
            break;
        case RunEventKind::PutRight:
            out += field("by", actorName(e)) + field("what", e.text);
            break;
        case RunEventKind::CaptainSaid:
            out += field("line", e.text);
            break;
        case RunEventKind::GameOver:
            out += field("outcome", outcomeName(RunOutcome(e.value)));
            break;
    }
    return out + field("text", describeEvent(e)) + "}";
}

}  // namespace

std::string runEventsJson(const RunEvents& run) {
    // Needs at least one game, which gatherRunEvents provides by opening the first before any key.
    // Outcome and loot below are this last game's, while turns, spotted and livesLost are sums
    // over the run.
    const RunGame& last = run.games.back();
    std::string out = "{\n  \"seed\": " + std::to_string(run.seed) +
                      ",\n  \"keys\": " + std::to_string(run.keys) +
                      ",\n  \"turns\": " + std::to_string(run.turns) +
                      ",\n  \"outcome\": " + quoted(outcomeName(last.outcome)) +
                      ",\n  \"loot\": " + std::to_string(last.loot) +
                      ",\n  \"totalLoot\": " + std::to_string(last.totalLoot) +
                      ",\n  \"spotted\": " + std::to_string(run.spotted) +
                      ",\n  \"livesLost\": " + std::to_string(run.livesLost) + ",\n  \"games\": [";
    for (std::size_t i = 0; i < run.games.size(); ++i) {
        const RunGame& g = run.games[i];
        out += std::string(i ? "," : "") + "\n    {\"seed\": " + std::to_string(g.seed) +
               field("firstKey", g.firstKey) + field("lastKey", g.lastKey) + gameFields(g) + "}";
    }
    out += "\n  ],\n  \"events\": [";
    for (std::size_t i = 0; i < run.events.size(); ++i)
        out += std::string(i ? "," : "") + "\n    " + eventJson(run.events[i]);
    // Without events the bracket closes on its own line as [], with no blank line inside.
    out += run.events.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}
