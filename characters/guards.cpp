#include "characters/alert_steps.h"
#include "game/lifecycle.h"
#include "sight/paths.h"

std::vector<Guard> guardList;

// A new guard faces the way it would have come from the end of its loop, as if it had just
// walked in from there; guards made before it already stand in its way.
void addGuard(const std::vector<Point>& route, const WatchList* watchList) {
    Guard guard;
    guard.position = route[0];
    guard.target = route[0];
    const Point back = stepToward(route[0], route.back());
    guard.lastStep = {-back.x, -back.y};
    guard.route = route;
    guard.watchList = watchList;
    guardList.push_back(guard);
}

Guard* guardAt(Point square) {
    for (Guard& guard : guardList)
        if (guard.position == square) return &guard;
    return nullptr;
}

// The path finder decides where a guard may step; the guard does not look at the player's square.
bool walkTowardTarget(Guard& guard) {
    const Point step = stepToward(guard.position, guard.target);
    guard.lastStep = step;
    if (step == Point{0, 0}) return false;
    guard.position += step;
    return true;
}

void raiseAlarm(const Guard& guard) {
    int32_t reached = 0;
    for (Guard* other : guardsInEarshot(guard.position, alarmRange)) {
        if (other == &guard) continue;
        other->alarmPending = true;
        other->alarmPosition = game.player;
        ++reached;
    }
    noteAlarm(guard, reached);
}

void say(Guard& guard, const char* text) { speak(guard, text, PopupKind::GuardSpeech); }

namespace {

// Beside the player a chasing guard knocks him; otherwise it steps toward him.
void strikeOrStep(Guard& guard) {
    if (isNextToPlayer(guard.position))
        damagePlayer(1);
    else
        walkTowardTarget(guard);
}

void spot(Guard& guard) {
    guard.state = GuardState::Chasing;
    noteSpotted(guard);
    guard.target = game.player;
    strikeOrStep(guard);
    raiseAlarm(guard);
    say(guard, nextLine(spottedLines));
    game.spotted = true;
}

void answerAlarm(Guard& guard) {
    guard.state = GuardState::Searching;
    guard.counter = searchTurns;
    guard.target = guard.alarmPosition;
    say(guard, nextLine(answerAlarmLines));
}

void patrol(Guard& guard) {
    advanceWaypointAtTarget(guard);
    walkTowardTarget(guard);
    if (canSeePlayer(guard)) {
        guard.state = GuardState::Watching;
        guard.counter = alertTurns();
        say(guard, nextLine(sawSomethingLines));
    } else if (guard.heardNoise) {
        guard.state = GuardState::Listening;
        guard.counter = alertTurns();
        say(guard, nextLine(heardSomethingLines));
    } else if (guard.alarmed) {
        answerAlarm(guard);
    } else {
        startFixing(guard);
    }
}

// After standing or fixing: the first that applies of seeing the player, hearing him, an alarm,
// and giving up (saying a line of calmDown, if any) once the counter has run out.
void reactOrGiveUp(Guard& guard, PhraseGroup* calmDown) {
    if (canSeePlayer(guard))
        spot(guard);
    else if (guard.heardNoise)
        hearAgain(guard);
    else if (guard.alarmed)
        answerAlarm(guard);
    else if (guard.counter < 1)
        giveUp(guard, calmDown);
}

// Watching and Listening stand still and wait.
void standAndWait(Guard& guard, PhraseGroup& calmDown) {
    --guard.counter;
    reactOrGiveUp(guard, &calmDown);
}

// A chase ends only when the player is neither seen nor heard; alarms do not matter then.
void chase(Guard& guard) {
    guard.target = game.player;
    strikeOrStep(guard);
    if (!canSeePlayer(guard) && !guard.heardNoise) {
        guard.state = GuardState::Searching;
        guard.counter = searchTurns;
    }
}

void investigate(Guard& guard) {
    if (!walkTowardTarget(guard)) --guard.counter;
    if (canSeePlayer(guard)) {
        guard.state = GuardState::Chasing;
        noteSpotted(guard);
        raiseAlarm(guard);
        say(guard, nextLine(spottedLines));
        game.spotted = true;
    } else if (guard.heardNoise) {
        guard.target = game.player;
    } else if (guard.alarmed) {
        answerAlarm(guard);
    } else if (guard.counter < 1) {
        giveUp(guard, &nothingThereLines);
    }
}

void search(Guard& guard) {
    if (!walkTowardTarget(guard)) --guard.counter;
    if (canSeePlayer(guard)) {
        guard.state = GuardState::Chasing;
        game.spotted = true;
        noteSpotted(guard);
    } else if (guard.heardNoise) {
        guard.target = game.player;
    } else if (guard.alarmed) {
        guard.counter = searchTurns;
        guard.target = guard.alarmPosition;
    } else if (guard.counter < 1) {
        giveUp(guard, &lostHimLines);
    }
}

// Having put the square right the guard is Patrolling again, and judges what it sees as such.
void fix(Guard& guard) {
    fixOrWalk(guard);
    reactOrGiveUp(guard, nullptr);
}

}  // namespace

void updateGuard(Guard& guard) {
    guard.lastStep = {0, 0};
    guard.spoke = false;
    switch (guard.state) {
        case GuardState::Patrolling:
            patrol(guard);
            break;
        case GuardState::Watching:
            standAndWait(guard, sawNothingLines);
            break;
        case GuardState::Listening:
            standAndWait(guard, heardNothingLines);
            break;
        case GuardState::Chasing:
            chase(guard);
            break;
        case GuardState::Investigating:
            investigate(guard);
            break;
        case GuardState::Searching:
            search(guard);
            break;
        case GuardState::Fixing:
            fix(guard);
            break;
    }
    guard.heardNoise = false;
}

// Alarms raised during a turn are taken over by every guard before any acts, so each is answered
// in the next turn, whoever raised it.
void updateGuards() {
    for (Guard& guard : guardList) {
        guard.alarmed = guard.alarmPending;
        guard.alarmPending = false;
    }
    for (Guard& guard : guardList) updateGuard(guard);
}

void drawGuard(const CellView& view, const Guard& guard) { drawWalker(view, guard, 0x0D); }

void drawGuards(const CellView& view) {
    for (const Guard& guard : guardList) drawGuard(view, guard);
}
