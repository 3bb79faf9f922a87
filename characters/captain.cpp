/*
 * Runs the Captain's turn as a state machine: an update clears his last step and speech, then
 * either answers a hail or runs the handler of his current state. Handlers that walk do so first,
 * then test sight before noise, and set the state, target and counter that the next turn starts
 * from. Noise and hail flags raised between updates are used up by the next one. After a greeting
 * or an answered hail, a cooldown keeps him from reacting to the player while he patrols or fixes.
 */
#include "characters/alert_steps.h"
#include "sight/paths.h"

std::vector<Captain> captainList;

// The route must not be empty. The watch list is kept as a pointer, so it has to outlive the
// Captain.
void addCaptain(const std::vector<Point>& route, const WatchList* watchList) {
    Captain captain;
    captain.position = route[0];
    captain.target = route[0];
    // He starts out facing away from the last waypoint, as if he had just come from it: a step of
    // {1, 0} toward it gives a lastStep of {-1, 0}.
    const Point back = stepToward(route[0], route.back());
    captain.lastStep = {-back.x, -back.y};
    captain.route = route;
    captain.watchList = watchList;
    captainList.push_back(captain);
}

// The pointer goes into captainList, so adding or clearing captains can leave it dangling.
Captain* captainAt(Point square) {
    for (Captain& captain : captainList)
        if (captain.position == square) return &captain;
    return nullptr;
}

void hailCaptain(Captain& captain) { captain.hailed = true; }

// He never steps onto the player: the step is refused but still counts as his facing.
bool walkTowardTarget(Captain& captain) {
    const Point step = stepToward(captain.position, captain.target);
    captain.lastStep = step;
    if (step == Point{0, 0}) return false;
    if (captain.position + step == game.player) return false;
    captain.position += step;
    return true;
}

static bool recognisesPlayer(const Captain& captain) {
    // In the dark a diagonal neighbour, at 2, is below the limit of 3; two squares straight away,
    // at 4, is not.
    return squaredDistanceToPlayer(captain.position) < (isPlayerLit() ? litRecognition : darkRecognition);
}

void say(Captain& captain, const char* text) {
    speak(captain, text, PopupKind::CaptainSpeech);
    noteCaptainSaid(captain, text);
}

namespace {

void greet(Captain& captain) {
    captain.greetCooldown = greetCooldownTurns;
    giveUp(captain, &greetingLines);
}

// lookAround passes false for moving because it has already walked this turn.
void meet(Captain& captain, bool moving) {
    if (recognisesPlayer(captain)) {
        greet(captain);
        return;
    }
    captain.state = GuardState::Chasing;
    if (moving) {
        captain.target = game.player;
        walkTowardTarget(captain);
    }
    say(captain, nextLine(spottedLines));
}

// Just after an exchange he does not react to the player; being seen or heard keeps it so.
bool holdCooldown(Captain& captain) {
    if (captain.greetCooldown <= 0) return false;
    captain.greetCooldown = greetCooldownTurns;
    return true;
}

// Quiet turns wear the cooldown down; when it runs out the conversation starts over.
void tickCooldown(Captain& captain) {
    if (captain.greetCooldown <= 0) return;
    if (--captain.greetCooldown == 0) {
        chatterLines.cursor = 0;
        readyToSailLines.cursor = 0;
    }
}

void answerHail(Captain& captain) {
    if (captain.state != GuardState::Patrolling) {
        giveUp(captain, &greetingLines);
    } else {
        say(captain, nextLine(uint32_t(game.loot) < totalLoot ? chatterLines : readyToSailLines));
    }
    captain.greetCooldown = greetCooldownTurns;
}

void patrol(Captain& captain) {
    // This comes before the walk, so that on reaching a waypoint he heads for the next one in the
    // same turn.
    advanceWaypointAtTarget(captain);
    walkTowardTarget(captain);
    if (canSeePlayer(captain)) {
        if (holdCooldown(captain)) return;
        captain.state = GuardState::Watching;
        captain.counter = alertTurns();
        say(captain, nextLine(sawSomethingLines));
    } else if (captain.heardNoise) {
        if (holdCooldown(captain)) return;
        captain.state = GuardState::Listening;
        captain.counter = alertTurns();
        say(captain, nextLine(heardSomethingLines));
    } else {
        tickCooldown(captain);
        startFixing(captain);
    }
}

void standAndWait(Captain& captain, PhraseGroup& calmDown) {
    // Counted down before the test, so a counter of 2 runs out on the second quiet turn.
    --captain.counter;
    if (canSeePlayer(captain))
        meet(captain, true);
    else if (captain.heardNoise)
        hearAgain(captain);
    else if (captain.counter < 1)
        giveUp(captain, &calmDown);
}

// He recognises the player close by even when hidden; he never knocks him.
void chase(Captain& captain) {
    // The target is renewed every turn, so when he loses the player it still holds the square he
    // last headed for, and Searching goes there.
    captain.target = game.player;
    walkTowardTarget(captain);
    if (recognisesPlayer(captain)) {
        greet(captain);
    } else if (!canSeePlayer(captain) && !captain.heardNoise) {
        captain.state = GuardState::Searching;
        captain.counter = searchTurns;
    }
}

// Investigating and Searching differ only in the line he gives up with.
void lookAround(Captain& captain, PhraseGroup& giveUpLines) {
    // Only turns without a step use up the counter, so a long walk to the target costs none of it.
    // A noise moves the target but does not refill the counter.
    if (!walkTowardTarget(captain)) --captain.counter;
    if (canSeePlayer(captain))
        meet(captain, false);
    else if (captain.heardNoise)
        captain.target = game.player;
    else if (captain.counter < 1)
        giveUp(captain, &giveUpLines);
}

void fix(Captain& captain) {
    // This may already have sent him back to his route; sight and noise are still tested
    // afterwards and can turn him from it again.
    fixOrWalk(captain);
    if (canSeePlayer(captain)) {
        if (!holdCooldown(captain)) meet(captain, true);
    } else if (captain.heardNoise) {
        if (!holdCooldown(captain)) hearAgain(captain);
    } else if (captain.counter < 1) {
        giveUp(captain, nullptr);
    }
}

}  // namespace

void updateCaptain(Captain& captain) {
    captain.lastStep = {0, 0};
    captain.spoke = false;
    // A hail takes the whole turn: he neither walks nor looks for the player.
    if (captain.hailed) {
        answerHail(captain);
    } else {
        switch (captain.state) {
            case GuardState::Patrolling:
                patrol(captain);
                break;
            case GuardState::Watching:
                standAndWait(captain, sawNothingLines);
                break;
            case GuardState::Listening:
                standAndWait(captain, heardNothingLines);
                break;
            case GuardState::Chasing:
                chase(captain);
                break;
            case GuardState::Investigating:
                lookAround(captain, nothingThereLines);
                break;
            case GuardState::Searching:
                lookAround(captain, lostHimLines);
                break;
            case GuardState::Fixing:
                fix(captain);
                break;
        }
    }
    // Cleared only after the handlers have read them; a noise heard in the same turn as a hail is
    // dropped unanswered.
    captain.heardNoise = false;
    captain.hailed = false;
}

// The world's turn begins with the Captain, so the turn's spoken lines start here.
void updateCaptains() {
    linesSaidThisTurn.clear();
    for (Captain& captain : captainList) updateCaptain(captain);
}

void drawCaptain(const CellView& view, const Captain& captain) { drawWalker(view, captain, 0x0B); }

void drawCaptains(const CellView& view) {
    for (const Captain& captain : captainList) drawCaptain(view, captain);
}
