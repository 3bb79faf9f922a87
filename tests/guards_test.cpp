/*
 * Drives guards through their states and checks what a turn does to state, counter, target,
 * position, speech and alarm. A scene is built first, by openGround, drawnMap or sceneGuard; then
 * updateGuard moves one guard, or updateGuards the whole list in order; then the globals are read
 * back. Many tests are tables whose rows each build a fresh scene. Expected random counters are
 * worked out before the turn, with the generator left or put back where it was, so guard and test
 * read the same draw. The last tests draw guards and read glyphs from the vertex batch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "game/lifecycle.h"
#include "sight/paths.h"
#include "tests/characters_fixture.h"

namespace {

// Where the player stands for a guard at `guardSquare` on a 21 x 21 field: lit and next to it,
// lit and three squares east (in sight of any guard), or dark and out of sight but within
// earshot of the guard's speech.
enum class Player { Beside, InSight, Away };

// The squares of a scene all differ, so a guard's target shows which cause it followed: {16, 16} a
// noise, {4, 4} an alarm, {16, 10} its route.
const Point guardSquare{10, 10};
// At squared distance 6 * 6 + 6 * 6 = 72 from guardSquare, below the 196 at which the Speech test
// still finds a line shown.
const Point awaySquare{16, 16};
const Point alarmSquare{4, 4};
// Another guard the tests never move: it only shows whether an alarm went up.
const Point bystanderSquare{10, 5};

Point playerSquare(Player where) {
    switch (where) {
        case Player::Beside:
            return {11, 10};
        case Player::InSight:
            return {13, 10};
        case Player::Away:
            break;
    }
    return awaySquare;
}

// What the guard can perceive this turn: player decides sight, while heard and alarmed are copied
// into the guard's own flags. More than one can hold, which is how the tables test which cause
// wins.
struct Scene {
    Player player;
    bool heard, alarmed;
};

// The guard under test first in the list, the bystander second. Its route has a second waypoint
// it is heading for, so a return to the route is seen in `target`.
Guard& sceneGuard(GuardState state, Scene scene) {
    openGround(21, 21, playerSquare(scene.player));
    if (scene.player != Player::Away) cellAt(game.player).lit = true;
    Guard& guard = putGuard(guardSquare, state);
    guard.route = {guardSquare, {16, 10}};
    guard.routeIndex = 1;
    guard.heardNoise = scene.heard;
    guard.alarmed = scene.alarmed;
    guard.alarmPosition = alarmSquare;
    // Goes in second, so that alarmRaised finds it at index 1. The first guard's reference is
    // still returned after this, so the list must not move its guards as it grows.
    putGuard(bystanderSquare);
    return guard;
}

// Works only after sceneGuard. The tests that ask it call updateGuard on the first guard alone, so
// the bystander takes no turn and the flag stays as the alarm left it.
bool alarmRaised() { return guardList[1].alarmPending; }

// An empty string stands for a silent turn, as in the tables. It reads the popups, so the player
// must be near enough for a line to be shown.
std::string lastLine() {
    const std::vector<std::string> lines = popupTexts(PopupKind::GuardSpeech);
    return lines.empty() ? "" : lines.back();
}

}  // namespace

// ---- creation and patrol ------------------------------------------------------------------

TEST(Guards, AreCreatedFacingAsIfTheyHadWalkedInFromTheRouteEnd) {
    openGround(10, 10, {9, 9});
    const WatchList* list = newWatchList();
    addGuard({{2, 2}, {6, 2}, {2, 6}}, list);
    const Guard& guard = guardList.at(0);
    EXPECT_EQ(guard.position, (Point{2, 2}));
    EXPECT_EQ(guard.target, (Point{2, 2}));
    // From the route's end {2, 6} to its start {2, 2} the walk goes by -1 in y, hence {0, -1}.
    EXPECT_EQ(guard.lastStep, (Point{0, -1}));
    EXPECT_EQ(guard.state, GuardState::Patrolling);
    EXPECT_EQ(guard.watchList, list);
}

TEST(Guards, ACreatedGuardFacesNowhereWhenAnEarlierOneStandsInItsWay) {
    const struct {
        bool earlierGuard;
        Point lastStep;
    } cases[] = {{false, {-1, 0}}, {true, {0, 0}}};
    for (auto c : cases) {
        drawnMap({"XXXXXXX", "......@", "XXXXXXX"});
        // Put in first, because a new guard works out its facing when it is added: with {2, 1}
        // taken, the corridor gives no way from {4, 1} to {1, 1}, and the step stays {0, 0}.
        if (c.earlierGuard) addGuard({{2, 1}}, nullptr);
        addGuard({{1, 1}, {4, 1}}, nullptr);
        EXPECT_EQ(guardList.back().lastStep, c.lastStep) << (c.earlierGuard ? "blocked" : "free");
    }
}

TEST(Patrol, WalksItsRouteAndStartsItAgain) {
    drawnMap({"XXXXXX", ".....@", "XXXXXX"});
    Guard& guard = putGuard({1, 1});
    guard.route = {{1, 1}, {3, 1}};
    // The index moves on in the turn after a waypoint is reached, and the guard steps in that same
    // turn. It stands on {3, 1} after turn 2 with index 1; turn 3 sets 0 and already takes it back
    // to {2, 1}.
    const struct {
        Point position, lastStep;
        int32_t routeIndex;
    } turns[] = {
        {{2, 1}, {1, 0}, 1},  {{3, 1}, {1, 0}, 1}, {{2, 1}, {-1, 0}, 0},
        {{1, 1}, {-1, 0}, 0}, {{2, 1}, {1, 0}, 1},
    };
    for (const auto& t : turns) {
        updateGuards();
        EXPECT_EQ(guard.position, t.position);
        EXPECT_EQ(guard.lastStep, t.lastStep);
        EXPECT_EQ(guard.routeIndex, t.routeIndex);
        EXPECT_EQ(guard.state, GuardState::Patrolling);
    }
}

TEST(Patrol, TheFirstThingPerceivedDecides) {
    using enum GuardState;
    using enum Player;
    // Each row takes away the cause that won the row before, so the order sight, noise, alarm,
    // changed door is tested one rank at a time. A drawn counter is compared with nextAlertTurns,
    // and the 0 in those rows is not read.
    const struct {
        const char* name;
        Scene scene;
        bool changedDoor;
        GuardState state;
        int32_t draws;  // 1: the counter is randomBelow(4) + 2
        int32_t counter;
        Point target;
        const char* line;
    } cases[] = {
        // clang-format off
        {"sees, hears, alarmed, door", {InSight, true, true},  true,  Watching,   1, 0, guardSquare, "Who goes there?"},
        {"hears, alarmed, door",       {Away, true, true},     true,  Listening,  1, 0, guardSquare, "Huh?"},
        {"alarmed, door",              {Away, false, true},    true,  Searching,  0, 3, alarmSquare, "Where?"},
        {"door",                       {Away, false, false},   true,  Fixing,     0, 3, {10, 14},    "The door is open!"},
        {"nothing",                    {Away, false, false},   false, Patrolling, 0, 0, guardSquare, ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(GuardState::Patrolling, c.scene);
        // A route of one point keeps the guard on its square, so no draw is spent on walking and
        // the count below is that of the alert alone.
        guard.route = {guardSquare};
        guard.routeIndex = 0;
        WatchList* list = newWatchList();
        list->entries.push_back({{10, 14}, Terrain::DoorClosed});
        cellAt(10, 14).terrain = c.changedDoor ? Terrain::DoorOpen : Terrain::DoorClosed;
        guard.watchList = list;
        // Tells the coming draw without using it up, so that the guard gets the same number.
        const int32_t alertTurns = nextAlertTurns();
        const RandomGenerator before = randomGenerator;

        updateGuard(guard);
        EXPECT_EQ(guard.state, c.state) << c.name;
        EXPECT_EQ(drawsSince(before), c.draws) << c.name;
        EXPECT_EQ(guard.counter, c.draws ? alertTurns : c.counter) << c.name;
        EXPECT_EQ(guard.target, c.target) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        EXPECT_EQ(guard.spoke, *c.line != '\0') << c.name;
        // Cleared in all rows, also in the first, where sight won and the noise was not acted on.
        EXPECT_FALSE(guard.heardNoise) << c.name;
        EXPECT_FALSE(alarmRaised()) << c.name;
        EXPECT_FALSE(game.spotted) << c.name << ": a glimpse is not a sighting";
    }
}

TEST(Patrol, AGuardThatNoticesALampWorkedByALeverFlipsTheLeverBack) {
    openGround(30, 7, {29, 6});
    game.showAll = true;  // the player is too far off to hear the lines otherwise
    addSwitch({4, 1}, false, {{9, 3}, {9, 5}});
    cellAt(9, 3).terrain = Terrain::LampLit;
    cellAt(9, 5).terrain = Terrain::DoorClosed;
    WatchList* list = newWatchList();
    // Each watched square is noted with the terrain it has now, so both must be noted before the
    // lever is flipped.
    watchSquare(list, {9, 5});
    watchSquare(list, {9, 3});
    toggleSquare({4, 1});  // the player's flip: the lamp goes out, the door opens
    ASSERT_EQ(cellAt(9, 3).terrain, Terrain::LampUnlit);
    Guard& guard = putGuard({2, 3});
    guard.watchList = list;

    updateGuards();
    EXPECT_EQ(guard.state, GuardState::Fixing);
    // The lamp was noted second, so its index is 1. The target is the lever at {4, 1} rather than
    // the lamp at {9, 3}, because a square worked by a lever is put right from there.
    EXPECT_EQ(guard.watchIndex, 1);
    EXPECT_EQ(guard.target, (Point{4, 1}));
    EXPECT_EQ(lastLine(), "The lamp is off!");
    int turns = 0;
    while (guard.state == GuardState::Fixing && turns < 6) {
        updateGuards();
        ++turns;
    }
    EXPECT_EQ(guard.state, GuardState::Patrolling);
    EXPECT_EQ(cellAt(4, 1).terrain, Terrain::SwitchOff);
    EXPECT_FALSE(switchList[0].on);
    EXPECT_EQ(cellAt(9, 3).terrain, Terrain::LampLit);
    EXPECT_EQ(cellAt(9, 5).terrain, Terrain::DoorClosed);
    EXPECT_TRUE(cellAt(9, 4).lit) << "the map is relit";
    EXPECT_EQ(lastLine(), "There.");
}

// ---- Watching and Listening -----------------------------------------------------------------

TEST(Waiting, TheFirstThingPerceivedDecides) {
    const Point waitTarget{4, 10};
    using enum GuardState;
    using enum Player;
    // The counter is what is left of the wait: 2 becomes 1 and the guard waits on, 1 runs out and
    // it calms down. A guard that sees him acts at once: for a player at {13, 10} it steps to {11,
    // 10} and is still two squares off, so life stays 5; for one at {11, 10} it keeps its square
    // and knocks, 5 to 4.
    const struct {
        const char* name;
        GuardState state;
        Scene scene;
        int32_t counterBefore;
        GuardState after;
        Point position, target;
        int32_t life;
        bool alarm;
        const char* line;
    } cases[] = {
        // clang-format off
        {"watching sees",             Watching,  {InSight, true, true},  3, Chasing,       {11, 10},    {13, 10},    5, true,  "Halt!"},
        {"watching sees him beside",  Watching,  {Beside, false, false}, 3, Chasing,       guardSquare, {11, 10},    4, true,  "Halt!"},
        {"listening sees him beside", Listening, {Beside, false, false}, 3, Chasing,       guardSquare, {11, 10},    4, true,  "Halt!"},
        {"watching hears",            Watching,  {Away, true, true},     1, Investigating, guardSquare, awaySquare,  5, false, "That noise again..."},
        {"listening alarmed",         Listening, {Away, false, true},    1, Searching,     guardSquare, alarmSquare, 5, false, "Where?"},
        {"watching calms down",       Watching,  {Away, false, false},   1, Patrolling,    guardSquare, {16, 10},    5, false, "I thought I saw something."},
        {"listening calms down",      Listening, {Away, false, false},   1, Patrolling,    guardSquare, {16, 10},    5, false, "I thought I heard something."},
        {"waits on",                  Listening, {Away, false, false},   2, Listening,     guardSquare, waitTarget,  5, false, ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(c.state, c.scene);
        guard.counter = c.counterBefore;
        guard.target = waitTarget;  // somewhere to walk to, which a waiting guard does not
        sawNothingLines.cursor = heardNothingLines.cursor = 4;  // where the two groups differ
        const int32_t alertTurns = nextAlertTurns();
        const RandomGenerator before = randomGenerator;

        updateGuard(guard);
        EXPECT_EQ(guard.state, c.after) << c.name;
        EXPECT_EQ(guard.position, c.position) << c.name;
        EXPECT_EQ(guard.target, c.target) << c.name;
        EXPECT_EQ(game.life, c.life) << c.name;
        EXPECT_EQ(alarmRaised(), c.alarm) << c.name;
        // The alarm column serves both checks, since in these rows the player is spotted just when
        // an alarm goes up. The Searching test has a row where the two differ.
        EXPECT_EQ(game.spotted, c.alarm) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        if (c.after == GuardState::Investigating) {
            EXPECT_EQ(drawsSince(before), 1) << c.name;
            EXPECT_EQ(guard.counter, alertTurns) << c.name;
        } else if (c.after == GuardState::Searching) {
            EXPECT_EQ(guard.counter, 3) << c.name;
        } else if (c.after == GuardState::Listening) {
            EXPECT_EQ(guard.counter, c.counterBefore - 1) << c.name;
        }
    }
}

TEST(Waiting, ASpottingGuardRaisesTheAlarmFromWhereItEndsItsMove) {
    // The guard stands in a closed doorway, one bystander on each side of the door. Stepping out
    // toward the player puts the door between the alarm and the guard behind it; knocking him
    // from the doorway, it is heard on both sides.
    const struct {
        const char* name;
        Point player, position;
        bool behindAlarmed;
    } cases[] = {
        {"steps out", {8, 2}, {5, 2}, false},
        {"knocks from the doorway", {5, 2}, {4, 2}, true},
    };
    for (const auto& c : cases) {
        drawnMap({
            "XXXXXXXXXXX",
            "X...X.....X",
            "X...-.....X",
            "X...X.....X",
            "XXXXXXXXXXX",
        });
        game.player = c.player;
        cellAt(game.player).lit = true;
        Guard& guard = putGuard({4, 2}, GuardState::Watching);
        guard.counter = 3;
        const Guard& behind = putGuard({2, 2});
        const Guard& sameSide = putGuard({9, 3});

        updateGuard(guard);
        ASSERT_EQ(guard.state, GuardState::Chasing) << c.name;
        EXPECT_EQ(guard.position, c.position) << c.name;
        EXPECT_TRUE(sameSide.alarmPending) << c.name;
        // The doorway is {4, 2}. From {5, 2} the door lies between the alarm and the guard at {2,
        // 2}; from {4, 2} it does not. An alarm raised before the step would reach both guards in
        // the first case too.
        EXPECT_EQ(behind.alarmPending, c.behindAlarmed) << c.name;
    }
}

// ---- Chasing --------------------------------------------------------------------------------

TEST(Chasing, KnocksOrWalksAndEndsInSearchingOnlyWhenHeIsLost) {
    using enum GuardState;
    using enum Player;
    // The guard moves in each row but the first, also in the turn it loses him, when it goes to
    // {11, 11} toward {16, 16} and ends in Searching. With him in sight it goes to {11, 10}, two
    // squares short, so no life is lost.
    const struct {
        const char* name;
        Scene scene;
        GuardState after;
        Point position;
        int32_t life;
    } cases[] = {
        // clang-format off
        {"beside him",                     {Beside, false, false},  Chasing,   guardSquare, 4},
        {"in sight",                       {InSight, false, false}, Chasing,   {11, 10},    5},
        {"heard only",                     {Away, true, false},     Chasing,   {11, 11},    5},
        {"lost",                           {Away, false, false},    Searching, {11, 11},    5},
        {"lost, an alarm does not matter", {Away, false, true},     Searching, {11, 11},    5},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(GuardState::Chasing, c.scene);
        // A chase does not run out on its counter, as the rows that stay in Chasing show, and a
        // lost guard's 3 is a new value, not what was left.
        guard.counter = 1;
        updateGuard(guard);
        EXPECT_EQ(guard.state, c.after) << c.name;
        EXPECT_EQ(guard.target, game.player) << c.name;
        EXPECT_EQ(guard.position, c.position) << c.name;
        EXPECT_EQ(game.life, c.life) << c.name;
        if (c.after == GuardState::Searching) {
            EXPECT_EQ(guard.counter, 3) << c.name;
        }
        EXPECT_TRUE(popupList.empty()) << c.name << ": a chase says nothing";
        EXPECT_FALSE(alarmRaised()) << c.name;
    }
}

TEST(Chasing, ALostPlayerIsSoughtWhereHeWasAndGivenUpOnTheThirdIdleTurn) {
    drawnMap({"XXXXXXXXXXXXXXXXXXXX", "....................", "XXXXXXXXXXXXXXXXXXXX"});
    game.player = {6, 1};
    cellAt(6, 1).terrain = Terrain::Bush;  // hidden, so a guard three away loses him
    Guard& guard = putGuard({2, 1}, GuardState::Chasing);
    guard.route = {{0, 1}};

    updateGuards();
    ASSERT_EQ(guard.state, GuardState::Searching);
    game.player = {19, 1};
    int turns = 1;
    while (guard.state == GuardState::Searching && turns < 12) {
        updateGuards();
        ++turns;
    }
    // Turn 1, the update before the loop, takes the guard to {3, 1} and into Searching. Turns 2 to
    // 4 bring it to {6, 1}; turns 5 to 7 find no step to take and count 3 down to 0.
    EXPECT_EQ(turns, 7) << "three steps to where he was, then three turns without one";
    EXPECT_EQ(guard.position, (Point{6, 1}));
    EXPECT_EQ(guard.state, GuardState::Patrolling);
    EXPECT_EQ(guard.target, (Point{0, 1}));
    EXPECT_EQ(lastLine(), "(huff, huff)");
}

// ---- Investigating and Searching ------------------------------------------------------------

TEST(Investigating, TheFirstThingPerceivedDecides) {
    using enum GuardState;
    using enum Player;
    // The step is taken toward the old target, before what the guard perceives can change it: the
    // hears row goes to {11, 10}, not to {11, 11} on the way to {16, 16}. The counter falls only
    // in a turn without a step, so 1 stays 1 while still walking, and 3 becomes 2 for the guard
    // that sees him while standing on its own target.
    const struct {
        const char* name;
        Scene scene;
        bool canStep;
        int32_t counterBefore;
        GuardState after;
        int32_t counter;
        Point target;
        bool alarm;
        const char* line;
    } cases[] = {
        // Seeing him beside it, it neither knocks nor turns to him this turn.
        // clang-format off
        {"sees him beside", {Beside, true, true},  false, 3, Chasing,       2, guardSquare, true,  "Halt!"},
        {"hears",           {Away, true, true},    true,  3, Investigating, 3, awaySquare,  false, ""},
        {"alarmed",         {Away, false, true},   true,  3, Searching,     3, alarmSquare, false, "Where?"},
        {"gives up",        {Away, false, false},  false, 1, Patrolling,    0, {16, 10},    false, "Guess it was nothing."},
        {"still walking",   {Away, false, false},  true,  1, Investigating, 1, {13, 10},    false, ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(GuardState::Investigating, c.scene);
        guard.counter = c.counterBefore;
        guard.target = c.canStep ? Point{13, 10} : guardSquare;
        updateGuard(guard);
        EXPECT_EQ(guard.state, c.after) << c.name;
        EXPECT_EQ(guard.counter, c.counter) << c.name;
        EXPECT_EQ(guard.target, c.target) << c.name;
        EXPECT_EQ(guard.position, (c.canStep ? Point{11, 10} : guardSquare)) << c.name;
        EXPECT_EQ(game.life, 5) << c.name;
        EXPECT_EQ(alarmRaised(), c.alarm) << c.name;
        EXPECT_EQ(game.spotted, c.alarm) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
    }
}

TEST(Searching, TheFirstThingPerceivedDecides) {
    using enum GuardState;
    using enum Player;
    // None of these guards can step, so the counter falls: 2 to 1 when it sees or hears him, 1 to
    // 0 when it gives up. An alarm wins over giving up: with 1 left, the search starts again at 3.
    const struct {
        const char* name;
        Scene scene;
        int32_t counterBefore;
        GuardState after;
        int32_t counter;
        Point target;
        bool spotted;
        const char* line;
    } cases[] = {
        // clang-format off
        {"sees him", {InSight, true, true}, 2, Chasing,    1, guardSquare, true,  ""},
        {"hears",    {Away, true, true},    2, Searching,  1, awaySquare,  false, ""},
        {"alarmed",  {Away, false, true},   1, Searching,  3, alarmSquare, false, ""},
        {"gives up", {Away, false, false},  1, Patrolling, 0, {16, 10},    false, "(huff, huff)"},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(GuardState::Searching, c.scene);
        guard.counter = c.counterBefore;
        updateGuard(guard);  // its target is its own square: no step, so the counter runs down
        EXPECT_EQ(guard.state, c.after) << c.name;
        EXPECT_EQ(guard.counter, c.counter) << c.name;
        EXPECT_EQ(guard.target, c.target) << c.name;
        EXPECT_EQ(game.spotted, c.spotted) << c.name;
        // A searching guard that finds him spots him without an alarm or a word, unlike a waiting
        // or investigating one.
        EXPECT_FALSE(alarmRaised()) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
    }
}

// ---- Fixing ---------------------------------------------------------------------------------

TEST(Fixing, PutsTheSquareRightOnArrivalOrWalksOn) {
    using enum GuardState;
    using enum Player;
    constexpr int32_t drawn = -1;  // the counter is randomBelow(4) + 2
    // A door beside the guard counts as reached, and the guard stays where it is; for one at {10,
    // 13} it steps to {10, 11} first. From there the player at {11, 10} is still a neighbour, so
    // the guard that sees him steps and knocks in one turn, 5 to 4. Only a turn without a step
    // lowers the counter, which boxing the guard in brings about: 3 to 2, or 1 to 0 and giving up.
    const struct {
        const char* name;
        Scene scene;
        Point door;
        bool stillOpen, boxedIn;
        int32_t counterBefore;
        GuardState after;
        int32_t counter;
        Point position;
        int32_t life;
        const char* line;
    } cases[] = {
        // clang-format off
        {"arrives at an open door",            {Away, false, false}, {10, 11}, true,  false, 3, Patrolling,    3,     guardSquare, 5, "There."},
        {"arrives at a door closed meanwhile", {Away, false, false}, {11, 11}, false, false, 3, Patrolling,    3,     guardSquare, 5, ""},
        {"walks on",                           {Away, false, false}, {10, 13}, true,  false, 3, Fixing,        3,     {10, 11},    5, ""},
        {"cannot walk",                        {Away, false, false}, {10, 13}, true,  true,  3, Fixing,        2,     guardSquare, 5, ""},
        {"gives up without a word",            {Away, false, false}, {10, 13}, true,  true,  1, Patrolling,    0,     guardSquare, 5, ""},
        {"sees him beside",                    {Beside, true, true}, {10, 13}, true,  false, 3, Chasing,       3,     {10, 11},    4, "Halt!"},
        {"hears",                              {Away, true, true},   {10, 13}, true,  true,  3, Investigating, drawn, guardSquare, 5, "That noise again..."},
        {"alarmed",                            {Away, false, true},  {10, 13}, true,  true,  3, Searching,     3,     guardSquare, 5, "Where?"},
        // clang-format on
    };
    for (const auto& c : cases) {
        Guard& guard = sceneGuard(GuardState::Fixing, c.scene);
        // Walls on the eight squares around it; its own square, where dx and dy are both 0, is
        // left out.
        if (c.boxedIn)
            for (int32_t dx = -1; dx <= 1; ++dx)
                for (int32_t dy = -1; dy <= 1; ++dy)
                    if (dx || dy) cellAt(guardSquare + Point{dx, dy}).terrain = Terrain::Wall;
        WatchList* list = newWatchList();
        list->entries.push_back({c.door, Terrain::DoorClosed});
        cellAt(c.door).terrain = c.stillOpen ? Terrain::DoorOpen : Terrain::DoorClosed;
        guard.watchList = list;
        guard.watchIndex = 0;
        guard.target = c.door;
        guard.counter = c.counterBefore;
        const int32_t alertTurns = nextAlertTurns();

        updateGuard(guard);
        EXPECT_EQ(guard.state, c.after) << c.name;
        EXPECT_EQ(guard.counter, c.counter == drawn ? alertTurns : c.counter) << c.name;
        EXPECT_EQ(guard.position, c.position) << c.name;
        EXPECT_EQ(game.life, c.life) << c.name;
        EXPECT_EQ(lastLine(), c.line) << c.name;
        // Only a guard on or beside the square puts it right; one that gives up leaves it.
        const bool arrived =
            std::abs(c.door.x - guardSquare.x) <= 1 && std::abs(c.door.y - guardSquare.y) <= 1;
        // A door at {10, 11} is within one square each way and so counts as arrived; {10, 13} is
        // three away. An open door must be shut in the first case and still be open in the second.
        EXPECT_EQ(cellAt(c.door).terrain == Terrain::DoorOpen, c.stillOpen && !arrived) << c.name;
        if (c.after == GuardState::Patrolling) {
            EXPECT_EQ(guard.target, (Point{16, 10})) << c.name;
        }
    }
}

TEST(Fixing, AGuardLaterInTheTurnSeesTheSquareAlreadyPutRight) {
    // Two guards share one watch list; the first stands beside the dark lamp, putting it right.
    for (bool fixerFirst : {true, false}) {
        openGround(21, 7, {20, 6});
        const Point lamp{5, 3};
        cellAt(lamp).terrain = Terrain::LampLit;
        WatchList* list = newWatchList();
        watchSquare(list, lamp);
        cellAt(lamp).terrain = Terrain::LampUnlit;
        // A lambda, so that the fixer can be put before or after the watcher: the list order is
        // the order of the turns.
        auto putFixer = [&] {
            Guard& fixer = putGuard({4, 3}, GuardState::Fixing);
            fixer.watchList = list;
            fixer.target = lamp;
            fixer.counter = 3;
        };
        if (fixerFirst) putFixer();
        putGuard({10, 3}).watchList = list;
        if (!fixerFirst) putFixer();
        const Guard& watcher = guardList[fixerFirst ? 1 : 0];

        updateGuards();
        EXPECT_EQ(cellAt(lamp).terrain, Terrain::LampLit);
        EXPECT_EQ(watcher.state, fixerFirst ? GuardState::Patrolling : GuardState::Fixing)
            << (fixerFirst ? "fixed before it looked" : "it looked before the fix");
    }
}

TEST(Fixing, HavingPutItRightTheGuardSeesAsACalmOne) {
    // A lit player at squared distance 113 from where it stands, or 100 after a step on its way:
    // in an alert guard's sight, not in a calm one's.
    for (bool arrives : {true, false}) {
        openGround(21, 21, {18, 17});
        game.allLit = true;  // putting the door right relights the map
        Guard& guard = putGuard(guardSquare, GuardState::Fixing);
        const Point door = arrives ? Point{10, 11} : Point{10, 14};
        WatchList* list = newWatchList();
        list->entries.push_back({door, Terrain::DoorClosed});
        cellAt(door).terrain = Terrain::DoorOpen;
        guard.watchList = list;
        guard.target = door;
        guard.counter = 3;
        updateGuard(guard);
        // The change of state must come before the look. Still looking as an alert guard, the
        // arrived one would see him at 113 and give chase.
        EXPECT_EQ(guard.state, arrives ? GuardState::Patrolling : GuardState::Chasing)
            << (arrives ? "arrived" : "still on its way");
    }
}

// ---- counters -------------------------------------------------------------------------------

TEST(Counters, AlertTurnsComeFromOneDrawBelowFour) {
    const struct {
        const char* name;
        GuardState from;
        Scene scene;
        GuardState to;
    } cases[] = {
        {"glimpse", GuardState::Patrolling, {Player::InSight, false, false}, GuardState::Watching},
        {"noise", GuardState::Patrolling, {Player::Away, true, false}, GuardState::Listening},
        {"noise again", GuardState::Listening, {Player::Away, true, false}, GuardState::Investigating},
    };
    for (const auto& c : cases) {
        // Several seeds, so that a fixed counter or a draw from another range could hardly agree
        // by luck.
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            Guard& guard = sceneGuard(c.from, c.scene);
            guard.route = {guardSquare};
            guard.routeIndex = 0;
            guard.counter = 3;
            seedRandom(seed);
            // Saved before nextAlertTurns, so the count of 1 also shows that looking ahead used no
            // draw.
            const RandomGenerator before = randomGenerator;
            const int32_t expected = nextAlertTurns();
            updateGuard(guard);
            EXPECT_EQ(guard.state, c.to) << c.name;
            EXPECT_EQ(guard.counter, expected) << c.name << " seed " << seed;
            EXPECT_EQ(drawsSince(before), 1) << c.name << " seed " << seed;
        }
    }
}

TEST(Counters, GuardsGlimpsingInTheSameTurnDrawInListOrder) {
    openGround(21, 21, {10, 10});
    cellAt(game.player).lit = true;
    putGuard({13, 10});
    putGuard({7, 10});
    // Draws the two numbers as the guards will and then puts the generator back, so that
    // updateGuards starts from the same point. Each is 2 to 5, since randomBelow(4) gives 0 to 3.
    const RandomGenerator start = randomGenerator;
    const int32_t first = randomBelow(4) + 2, second = randomBelow(4) + 2;
    randomGenerator = start;
    ASSERT_NE(first, second) << "the seed must tell the two draws apart";
    updateGuards();
    EXPECT_EQ(guardList[0].counter, first);
    EXPECT_EQ(guardList[1].counter, second);
    EXPECT_EQ(popupTexts(PopupKind::GuardSpeech), (std::vector<std::string>{"Who goes there?", "Huh?"}));
}

TEST(Counters, APatrollingGuardDrawsItsAlertTurnsAfterItsStep) {
    // Two squares east and one north: equally cheap ways there, so the walk draws.
    const Point from{10, 10}, waypoint{12, 11};
    bool found = false;
    // Looks for a seed whose draw before the walk differs from the one after it; only such a seed
    // can show which of the two the guard used.
    for (uint32_t seed = 1; seed <= 20 && !found; ++seed) {
        openGround(21, 21, {14, 14});  // ahead of either first step
        cellAt(game.player).lit = true;
        Guard& guard = putGuard(from);
        guard.route = {from, waypoint};
        seedRandom(seed);
        const RandomGenerator start = randomGenerator;
        const int32_t drawnFirst = randomBelow(4) + 2;
        randomGenerator = start;
        // A rehearsal of the guard's own step on the same map, which uses up the same draws; the
        // one after them is the counter to expect. The generator is then put back for the real
        // turn.
        const Point step = stepToward(from, waypoint);
        const int32_t walkDraws = drawsSince(start);
        const int32_t afterWalk = randomBelow(4) + 2;
        randomGenerator = start;
        ASSERT_GT(walkDraws, 0);
        if (drawnFirst == afterWalk) continue;  // this seed cannot tell the orders apart
        found = true;

        updateGuards();
        EXPECT_EQ(guard.lastStep, step) << "seed " << seed;
        ASSERT_EQ(guard.state, GuardState::Watching) << "seed " << seed;
        EXPECT_EQ(guard.counter, afterWalk) << "seed " << seed;
        EXPECT_EQ(drawsSince(start), walkDraws + 1) << "seed " << seed;
    }
    // Fails if all 20 seeds were skipped, which would otherwise pass without the turn ever being
    // run.
    EXPECT_TRUE(found);
}

// ---- speech and knocks over a whole turn ----------------------------------------------------

TEST(Speech, IsShownOnlyNearThePlayerButAlwaysUsesUpItsLine) {
    // The limit lies between squared distances 196 and 200: 14 * 14 = 196 is shown, 14 * 14 + 2 *
    // 2 = 200 is not. showAll lifts it.
    const struct {
        Point offset;
        bool showAll, shown;
    } cases[] = {
        {{14, 0}, false, true},    // 196
        {{14, 2}, false, false},   // 200
        {{0, -15}, false, false},  // 225
        {{0, -15}, true, true},
    };
    for (auto c : cases) {
        openGround(40, 40, Point{20, 20} + c.offset);
        game.showAll = c.showAll;
        putGuard({20, 20}).heardNoise = true;
        updateGuards();
        EXPECT_EQ(guardList[0].state, GuardState::Listening);
        EXPECT_TRUE(guardList[0].spoke);
        // The cursor moves on also for a line that is not shown, so what later guards say does not
        // depend on where the player stood.
        EXPECT_EQ(heardSomethingLines.cursor, 1) << "offset " << c.offset;
        const std::vector<std::string> shown =
            c.shown ? std::vector<std::string>{"Huh?"} : std::vector<std::string>{};
        EXPECT_EQ(popupTexts(PopupKind::GuardSpeech), shown)
            << "offset " << c.offset << (c.showAll ? " with everything shown" : "");
        if (c.shown) {
            EXPECT_EQ(popupList.back().anchor, (Point{20, 20}));
        }
    }
}

TEST(Speech, GuardsSpottingTogetherSayConsecutiveLinesInListOrder) {
    openGround(21, 21, {10, 10});
    cellAt(game.player).lit = true;
    putGuard({14, 10}, GuardState::Watching).counter = 3;
    putGuard({6, 10}, GuardState::Listening).counter = 3;
    updateGuards();
    EXPECT_EQ(popupTexts(PopupKind::GuardSpeech), (std::vector<std::string>{"Halt!", "Hey!"}));
    // Compared with the positions after the turn, so a line belongs to the square where its guard
    // ended its move.
    EXPECT_EQ(popupList.at(0).anchor, guardList[0].position);
    EXPECT_EQ(popupList.at(1).anchor, guardList[1].position);
}

TEST(Knocks, EveryChaserBesideThePlayerKnocksOnce) {
    // Both neighbours knock in the same turn, the one at {5, 5} diagonally: 5 - 2 = 3. From 1 the
    // first knock ends the game and the second leaves life at 0.
    const struct {
        int32_t lifeBefore, lifeAfter;
        bool gameOver;
    } cases[] = {{5, 3, false}, {2, 0, true}, {1, 0, true}};
    for (auto c : cases) {
        openGround(9, 9, {4, 4});
        game.life = c.lifeBefore;
        putGuard({3, 4}, GuardState::Chasing);
        putGuard({5, 5}, GuardState::Chasing);
        updateGuards();
        EXPECT_EQ(game.life, c.lifeAfter) << "from " << c.lifeBefore;
        EXPECT_EQ(game.gameOver, c.gameOver) << "from " << c.lifeBefore;
    }
}

TEST(Knocks, TheKnockOutEndsTheGameButTheTurnRunsOn) {
    openGround(21, 21, {10, 10});
    game.life = 1;
    putGuard({11, 10}, GuardState::Watching).counter = 3;
    putGuard({10, 14}).heardNoise = true;
    updateGuards();
    EXPECT_TRUE(game.gameOver);
    EXPECT_EQ(game.life, 0);
    EXPECT_EQ(guardList[1].state, GuardState::Listening) << "later guards still act";
    ASSERT_FALSE(popupList.empty());
    // The knock-out clears the popups before it adds its own, so the knock has to come before the
    // words: spoken first, "Halt!" would be gone.
    EXPECT_EQ(popupList.front().kind, PopupKind::FullScreen);
    EXPECT_EQ(popupTexts(PopupKind::GuardSpeech), (std::vector<std::string>{"Halt!", "Huh?"}))
        << "the knocking guard still speaks, after the knock-out screen";
}

// ---- drawing --------------------------------------------------------------------------------

TEST(Drawing, GuardGlyphAndColourFollowStateLightAndMemory) {
    using enum GuardState;
    // The glyph follows the state alone: 2 for Patrolling and Fixing, '?' for the four waiting or
    // seeking states, '!' for Chasing. The attribute is 0x01 only for a silent patrolling guard in
    // the dark; visibleOnly with the square out of sight turns it to 0x08, even for a lit guard
    // that speaks. A square never seen hides the guard unless showAll is set, and nothing outside
    // the view is drawn.
    const struct {
        const char* name;
        GuardState state;
        bool spoke, lit, allLit, visibleOnly, visible, seen, showAll, inView;
        int glyph, attribute;  // glyph -1: nothing drawn
    } cases[] = {
        // clang-format off
        //                                             spoke  lit    allLit visOnly visible seen   showAll inView
        {"calm in the dark",           Patrolling,    false, false, false, false,  false,  true,  false,  true,  2,   0x01},
        {"calm in the light",          Patrolling,    false, true,  false, false,  false,  true,  false,  true,  2,   0x0D},
        {"calm, all lit",              Patrolling,    false, false, true,  false,  false,  true,  false,  true,  2,   0x0D},
        {"calm, speaking",             Patrolling,    true,  false, false, false,  false,  true,  false,  true,  2,   0x0D},
        {"fixing in the dark",         Fixing,        false, false, false, false,  false,  true,  false,  true,  2,   0x0D},
        {"watching",                   Watching,      false, false, false, false,  false,  true,  false,  true,  '?', 0x0D},
        {"listening",                  Listening,     false, false, false, false,  false,  true,  false,  true,  '?', 0x0D},
        {"investigating",              Investigating, false, false, false, false,  false,  true,  false,  true,  '?', 0x0D},
        {"searching",                  Searching,     false, false, false, false,  false,  true,  false,  true,  '?', 0x0D},
        {"chasing",                    Chasing,       false, true,  false, false,  false,  true,  false,  true,  '!', 0x0D},
        {"out of sight, visible only", Chasing,       true,  true,  false, true,   false,  true,  false,  true,  '!', 0x08},
        {"in sight, visible only",     Patrolling,    false, false, false, true,   true,   true,  false,  true,  2,   0x01},
        {"never seen",                 Chasing,       false, true,  false, false,  false,  false, false,  true,  -1,  -1},
        {"never seen, all shown",      Chasing,       false, true,  false, false,  false,  false, true,   true,  '!', 0x0D},
        {"out of the view",            Chasing,       false, true,  false, false,  true,   true,  true,   false, -1,  -1},
        // clang-format on
    };
    for (const auto& c : cases) {
        openGround(10, 10, {0, 0});
        Guard& guard = putGuard({3, 3}, c.state);
        guard.spoke = c.spoke;
        Cell& cell = cellAt(guard.position);
        cell.lit = c.lit;
        cell.visible = c.visible;
        cell.seen = c.seen;
        game.allLit = c.allLit;
        game.visibleOnly = c.visibleOnly;
        game.showAll = c.showAll;
        CellView view = cornerView();
        // With squares of 16 pixels, as the last test counts them, a 48 by 48 view ends just
        // before {3, 3}.
        if (!c.inView) setupCellView(view, 0, 0, 48, 48);
        drawGuards(view);
        const DrawnCell drawn = drawnAt(guard.position);
        EXPECT_EQ(drawn.glyph, c.glyph) << c.name;
        EXPECT_EQ(drawn.attribute, c.attribute) << c.name;
    }
}

TEST(Drawing, ACalmGuardIsDimAgainTheTurnAfterItSpoke) {
    // A Watching guard in the dark gives up aloud, bright while it speaks; its next, silent,
    // turn on its one-point route shows it dim again.
    openGround(21, 21, awaySquare);
    Guard& guard = putGuard(guardSquare, GuardState::Watching);
    guard.counter = 1;
    // Without it the guard would not be drawn at all, as in the never seen row above.
    cellAt(guard.position).seen = true;
    const struct {
        const char* name;
        bool spoke;
        int attribute;
    } turns[] = {{"gives up aloud", true, 0x0D}, {"silent", false, 0x01}};
    for (const auto& t : turns) {
        // beginPlayerAction, which clears the popups, is not run here, so the first turn's line
        // would be counted again in the second.
        popupList.clear();
        updateGuards();
        EXPECT_EQ(guard.state, GuardState::Patrolling) << t.name;
        EXPECT_EQ(guard.spoke, t.spoke) << t.name;
        EXPECT_EQ(popupTexts(PopupKind::GuardSpeech).size(), t.spoke ? 1u : 0u) << t.name;
        // Drawing adds to the batch, and the first turn's bright glyph must not be found in the
        // second.
        vertexBatch.clear();
        drawGuards(cornerView());
        EXPECT_EQ(drawnAt(guard.position).attribute, t.attribute) << t.name;
    }
}

TEST(Drawing, GuardsCoverThePhantomAndThePlayerAndTheCaptainCoversGuards) {
    openGround(12, 5, {1, 2});
    game.showAll = true;
    showCharacterChart = false;
    putGuard({1, 2}, GuardState::Chasing);
    putGuard({6, 2});
    addPhantom({{6, 2}});
    putGuard({9, 2}, GuardState::Watching);
    putCaptain({9, 2}, GuardState::Watching);
    vertexBatch.clear();
    drawMapView(1024, 768);
    const Point origin = placeCamera(1024, 768).origin;
    // Goes through the batch from its end, 8 entries to a glyph, so the first match is the last
    // one drawn, which is the one on top. Squares are 16 pixels apart: {6, 2} is at the camera
    // origin plus {96, 32}. Glyph -1 means nothing was drawn there.
    auto shown = [&](Point square) {
        for (std::size_t i = vertexBatch.size(); i >= 8; i -= 8) {
            const DrawnCell cell = readCell(&vertexBatch[i - 8]);
            if (cell.x == origin.x + 16 * square.x && cell.y == origin.y + 16 * square.y) return cell;
        }
        return DrawnCell{0, 0, -1, -1};
    };
    EXPECT_EQ(shown({1, 2}).glyph, '!') << "the guard over the player";
    EXPECT_EQ(shown({6, 2}).attribute, 0x01) << "the calm guard over the Phantom";
    EXPECT_EQ(shown({9, 2}).attribute, 0x0B) << "the Captain over the guard";
}
