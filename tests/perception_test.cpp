/*
 * Checks what guards see, hear and notice, and how an alarm passes between them. A test lays out a
 * map, places the player and guards through shared globals, then asks a perception function
 * directly or runs a turn with movePlayer or updateGuards. The map has to come first, because
 * laying it out also places the player and drops the guards and the lighting of the case before.
 * Sight combines a square-by-square line with limits of distance, light, facing and hiding, while
 * sound spreads from a source and is bounded by distance from the player. Distances are compared
 * squared, so 8 across and 7 up count as 113.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/actions.h"
#include "game/lifecycle.h"
#include "tests/characters_fixture.h"

namespace {

// The enum value is used directly as the index, so the names must stand in the order of
// GuardState. A state added there without a name here would read past the end of the array.
std::string stateName(GuardState s) {
    static const char* const names[] = {"Patrolling",    "Watching",  "Listening", "Chasing",
                                        "Investigating", "Searching", "Fixing"};
    return names[int(s)];
}

// A guard in the middle of a big open field, so every offset tried stays on the map.
const Point centre{20, 20};

// The field runs from 0 to 40 both ways, which leaves 20 squares on either side of the guard. The
// player starts on the guard's own square, so callers move him after this call; a position set
// earlier would be overwritten.
Guard& guardInField(GuardState state, Point lastStep = {0, 0}) {
    openGround(41, 41, centre);
    Guard& guard = putGuard(centre, state);
    guard.lastStep = lastStep;
    return guard;
}

}  // namespace

// ---- the straight-step line -----------------------------------------------------------------

TEST(ClearLine, VisitsExactlyTheSquaresOfItsStepwiseWalk) {
    // The line is not symmetric. From (0, 0) to (1, 1) it passes (1, 0), but from (1, 1) to (0, 0)
    // it passes (0, 1), so a wall on (1, 0) blocks the first and leaves the second clear. Both
    // directions are therefore listed.
    const struct {
        Point from, to;
        std::vector<Point> visited;
    } cases[] = {
        {{0, 0}, {3, 1}, {{1, 0}, {2, 0}, {2, 1}}},  // the tie at the middle steps in x
        {{0, 0}, {2, 2}, {{1, 0}, {1, 1}, {2, 1}}},
        {{0, 0}, {1, 1}, {{1, 0}}},  // a diagonal neighbour is seen past (from.x + sx, from.y)
        {{1, 1}, {0, 0}, {{0, 1}}},
        {{0, 0}, {1, 3}, {{0, 1}, {1, 1}, {1, 2}}},
        {{3, 3}, {1, 2}, {{2, 3}, {2, 2}}},
        {{0, 2}, {0, 0}, {{0, 1}}},
        {{0, 0}, {3, 0}, {{1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        openGround(5, 5, {4, 4});
        // One wall at a time is tried on each of the 23 squares that are not ends. A square the
        // line should test but skips fails here, and so does one it tests without need.
        for (int32_t x = 0; x < 5; ++x)
            for (int32_t y = 0; y < 5; ++y) {
                const Point wall{x, y};
                // The ends are left out because the line never tests them; NeverTestsItsEnds
                // covers that.
                if (wall == c.from || wall == c.to) continue;
                cellAt(wall).terrain = Terrain::Wall;
                const bool onWalk = std::find(c.visited.begin(), c.visited.end(), wall) != c.visited.end();
                EXPECT_EQ(hasClearLine(c.from, c.to), !onWalk)
                    << "from " << c.from << " to " << c.to << ", wall at " << wall;
                // The ground is put back before the next square, so a blocked line can be blamed
                // on one wall alone.
                cellAt(wall).terrain = Terrain::Ground;
            }
    }
}

TEST(ClearLine, NeverTestsItsEnds) {
    openGround(5, 5, {4, 4});
    cellAt(1, 1).terrain = Terrain::Wall;
    cellAt(3, 1).terrain = Terrain::Wall;
    // Both ends are walls here and the line is still clear, since the one square tested is (2, 1).
    // From a square to itself there is nothing between to test.
    EXPECT_TRUE(hasClearLine({1, 1}, {3, 1}));
    EXPECT_TRUE(hasClearLine({1, 1}, {1, 1}));
    // Something that stops light without being a wall stops the line as well.
    cellAt(2, 1).terrain = Terrain::Bush;
    EXPECT_FALSE(hasClearLine({1, 1}, {3, 1}));
    cellAt(2, 1).terrain = Terrain::WindowClosed;  // glass lets the eye through
    EXPECT_TRUE(hasClearLine({1, 1}, {3, 1}));
}

// ---- sight ----------------------------------------------------------------------------------

TEST(Sight, DistanceLimitsByStateAndLight) {
    // The pairs close in on each limit from both sides. An alert guard sees a lit player at 113
    // but not at 116, and a dark one at 32 but not at 34. A patrolling guard manages 74 but not 80
    // in the light, and 2 but not 4 in the dark. Fixing has the same reach in the light as
    // Watching.
    const struct {
        GuardState state;
        bool lit;
        Point offset;
        bool seen;
    } cases[] = {
        {GuardState::Watching, true, {8, 7}, true},    // 113
        {GuardState::Watching, true, {10, 4}, false},  // 116
        {GuardState::Watching, false, {4, 4}, true},   // 32
        {GuardState::Watching, false, {5, 3}, false},  // 34
        {GuardState::Fixing, true, {8, 7}, true},       {GuardState::Searching, false, {-4, -4}, true},
        {GuardState::Chasing, false, {-5, 3}, false},   {GuardState::Patrolling, true, {7, 5}, true},  // 74
        {GuardState::Patrolling, true, {8, 4}, false},                                                 // 80
        {GuardState::Patrolling, false, {1, 1}, true},  {GuardState::Patrolling, false, {0, -1}, true},
        {GuardState::Patrolling, false, {2, 0}, false}, {GuardState::Patrolling, false, {-1, 2}, false},
    };
    for (auto c : cases) {
        // A lit case runs once with the whole map lit and once with just the player's square lit,
        // and both must give the same answer. For a dark case the two passes are the same.
        for (bool byAllLit : {false, true}) {
            const Guard& guard = guardInField(c.state);
            // The player is moved before the light is set, because the lit square is looked up
            // from his position.
            game.player = centre + c.offset;
            if (c.lit) {
                if (byAllLit)
                    game.allLit = true;
                else
                    cellAt(game.player).lit = true;
            }
            // Only the player's own square decides whether he is lit.
            if (!c.lit) cellAt(centre).lit = true;
            EXPECT_EQ(canSeePlayer(guard), c.seen)
                << stateName(c.state) << (c.lit ? (byAllLit ? " all lit " : " lit ") : " dark ") << c.offset;
        }
    }
}

TEST(Sight, OnlyACalmGuardLooksAhead) {
    // Facing is the dot product of the last step and the offset, and a negative one hides the
    // player from a patrolling guard. For step (1, 1) and offset (-3, 2) it is -3 + 2 = -1, so he
    // is missed; a guard that did not move gets 0 for any offset. The offsets are at most 13
    // squared, well inside the lit range, so distance plays no part.
    const struct {
        GuardState state;
        Point lastStep, offset;
        bool seen;
    } cases[] = {
        {GuardState::Patrolling, {1, 0}, {-3, 0}, false},  // straight behind
        {GuardState::Patrolling, {1, 1}, {-3, 2}, false},  // behind at an angle
        {GuardState::Patrolling, {1, 0}, {0, 3}, true},    // square beside: dot product 0
        {GuardState::Patrolling, {0, 0}, {-3, 0}, true},   // did not move: sees all round
        {GuardState::Patrolling, {-1, 0}, {-3, 0}, true},  // turned round
        {GuardState::Watching, {1, 0}, {-3, 0}, true},    {GuardState::Fixing, {1, 0}, {-3, 0}, true},
    };
    for (auto c : cases) {
        const Guard& guard = guardInField(c.state, c.lastStep);
        game.player = centre + c.offset;
        game.allLit = true;
        EXPECT_EQ(canSeePlayer(guard), c.seen) << stateName(c.state) << " facing " << c.lastStep;
    }
}

TEST(Sight, AnAlertGuardNoticesAHiddenOrCorneredPlayerBesideIt) {
    const GuardState states[] = {GuardState::Patrolling, GuardState::Watching,      GuardState::Listening,
                                 GuardState::Chasing,    GuardState::Investigating, GuardState::Searching,
                                 GuardState::Fixing};
    // The two diagonal cases differ by the line alone. It runs from the guard through the square
    // beside it in x, so a wall at (1, 0) blocks it and one at (0, 1) does not. An alert guard
    // needs no clear line to a neighbouring square, but two squares away the usual rules apply
    // again.
    const struct {
        const char* name;
        Point offset;
        int32_t playerTerrain;
        Point wall;  // (0, 0) for none
        bool seenWhenCalm, seenWhenAlert;
    } cases[] = {
        {"in a bush beside", {1, 0}, Terrain::Bush, {0, 0}, false, true},
        {"under a table diagonally", {-1, 1}, Terrain::Table, {0, 0}, false, true},
        {"in a bush two away", {2, 0}, Terrain::Bush, {0, 0}, false, false},
        {"diagonal past a wall in x", {1, 1}, Terrain::Ground, {1, 0}, false, true},
        {"diagonal past a wall in y", {1, 1}, Terrain::Ground, {0, 1}, true, true},
        {"behind a wall two away", {2, 0}, Terrain::Ground, {1, 0}, false, false},
    };
    for (GuardState state : states) {
        // Fixing counts as calm here, although it looks all round like the alert states in
        // OnlyACalmGuardLooksAhead. The two rules divide the states differently and cannot share
        // one notion of calm.
        const bool calm = state == GuardState::Patrolling || state == GuardState::Fixing;
        for (const auto& c : cases) {
            guardInField(state);
            game.player = centre + c.offset;
            cellAt(game.player).terrain = c.playerTerrain;
            if (c.wall != Point{0, 0}) cellAt(centre + c.wall).terrain = Terrain::Wall;
            game.allLit = true;
            EXPECT_EQ(canSeePlayer(guardList[0]), calm ? c.seenWhenCalm : c.seenWhenAlert)
                << stateName(state) << ": " << c.name;
        }
    }
}

TEST(Sight, WaterHidesThePlayerOnlyWhileHisBreathLasts) {
    const struct {
        int32_t terrain, breath;
        bool hidden;
    } cases[] = {
        {Terrain::Water, 7, true},  {Terrain::Water, 1, true},  {Terrain::Water, 0, false},
        {Terrain::Bush, 0, true},   {Terrain::Table, 0, true},  {Terrain::Ground, 7, false},
        {Terrain::Chair, 7, false}, {Terrain::Grass, 7, false},
    };
    for (auto c : cases) {
        const Guard& guard = guardInField(GuardState::Watching);
        // Three squares away keeps the player out of the neighbouring squares, where a Watching
        // guard would notice him even when hidden.
        game.player = centre + Point{3, 0};
        cellAt(game.player).terrain = c.terrain;
        game.breath = c.breath;
        game.allLit = true;
        // Both functions are asked, so a wrong answer from canSeePlayer can be told apart from a
        // wrong idea of what hides him. Breath matters in water alone: a bush hides him at 0, and
        // open ground does not at 7.
        EXPECT_EQ(isPlayerHidden(), c.hidden) << "terrain " << c.terrain << " breath " << c.breath;
        EXPECT_EQ(canSeePlayer(guard), !c.hidden) << "terrain " << c.terrain << " breath " << c.breath;
    }
}

// ---- hearing --------------------------------------------------------------------------------

namespace {

// A corridor one square high between two walls, the player at its left end.
void corridor(int32_t length) {
    openGround(length, 3, {0, 1});
    // With rows 0 and 2 walled, sound can travel along row 1 only, and a square's distance from
    // the player is simply its difference in x.
    for (int32_t x = 0; x < length; ++x) {
        cellAt(x, 0).terrain = Terrain::Wall;
        cellAt(x, 2).terrain = Terrain::Wall;
    }
}

// Keeps the order of the guards it is given, so that callers can check the order as well as who
// heard.
std::vector<Point> positions(const std::vector<Guard*>& guards) {
    std::vector<Point> out;
    for (const Guard* g : guards) out.push_back(g->position);
    return out;
}

}  // namespace

TEST(Earshot, ReachIsMeasuredFromThePlayerAndStrictlyBelowTheRange) {
    const struct {
        int32_t range;
        Point guard;
        bool heard;
    } cases[] = {
        {75, {8, 1}, true},   // 64
        {75, {9, 1}, false},  // 81
        {81, {9, 1}, false},  // exactly at the range
        {82, {9, 1}, true},
    };
    for (auto c : cases) {
        corridor(20);
        putGuard(c.guard);
        // The range is a squared distance and is itself excluded: 9 squares away is 81, which is
        // heard at range 82 but not at 81.
        EXPECT_EQ(guardsInEarshot(game.player, c.range).size(), c.heard ? 1u : 0u)
            << "range " << c.range << " guard at " << c.guard;
    }
}

TEST(Earshot, AnAlarmIsHeardAroundThePlayerNotAroundTheCaller) {
    corridor(40);
    game.player = {15, 1};
    putGuard({5, 1});   // the caller, 10 from the player
    putGuard({2, 1});   // 3 from the caller but 13 from the player
    putGuard({26, 1});  // 21 from the caller, 11 from the player
    // The sound starts at the caller, yet its limit is taken from the player. The guards stand at
    // 100, 169 and 121 from him, so the farthest from the caller hears and the one 3 squares from
    // it does not. This holds while alarmRange is above 121 and no more than 169.
    EXPECT_EQ(positions(guardsInEarshot({5, 1}, alarmRange)), (std::vector<Point>{{5, 1}, {26, 1}}));
}

TEST(Earshot, SoundStopsAtClosedDoorsAndGoesRoundThemWithinRange) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        bool heard;
    } cases[] = {
        {"closed door between", {"XXXXXXX", "@..-.G.", "XXXXXXX"}, false},
        {"open door between", {"XXXXXXX", "@../.G.", "XXXXXXX"}, true},
        {"closed window between", {"XXXXXXX", "@..+.G.", "XXXXXXX"}, false},
        {"a bush lets sound through", {"XXXXXXX", "@..*.G.", "XXXXXXX"}, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> rows = c.rows;
        Point at;
        // The guard's letter is swapped for ground before the map is drawn, and its row is turned
        // over because y counts up from the bottom. In "@..-.G." the letter is in column 5 of the
        // middle row, which gives (5, 1).
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const std::size_t x = rows[y].find('G');
            if (x != std::string::npos) {
                rows[y][x] = '.';
                at = {int32_t(x), int32_t(rows.size() - 1 - y)};
            }
        }
        drawnMap(rows);
        putGuard(at);
        EXPECT_EQ(guardsInEarshot(game.player, noiseRange).size(), c.heard ? 1u : 0u) << c.name;
    }
}

TEST(Earshot, SoundGoesRoundAWallOnlyWithinRangeOfThePlayer) {
    // A wall straight up from the bottom edge between the player and the guard; the only way
    // round passes its top end.
    const struct {
        int32_t wallTop;
        bool heard;
    } cases[] = {
        {8, true},   // round by (1, 9), 65 from the player
        {9, false},  // round by (1, 10), 82
    };
    // The guard is only 3 squares from the player, so the way round decides. With the wall up to
    // 8, sound passes (1, 9) at 1 + 64 = 65 and (2, 9) at 4 + 64 = 68. With it up to 9, the gap at
    // (1, 10) is 1 + 81 = 82. The map is 11 high so that this gap exists and range alone closes
    // it.
    for (auto c : cases) {
        openGround(6, 11, {0, 1});
        for (int32_t y = 0; y <= c.wallTop; ++y) cellAt(1, y).terrain = Terrain::Wall;
        putGuard({3, 1});
        EXPECT_EQ(guardsInEarshot(game.player, noiseRange).size(), c.heard ? 1u : 0u)
            << "wall up to " << c.wallTop;
    }
}

TEST(Earshot, MarksTheSquaresASoundReachesInStraightStepsOnly) {
    // A diagonal line of walls: sound that slipped between corners would get past it.
    const std::vector<std::string> map6 = {
        "......", "......", "X.....", ".X....", "..X...", "@..X..",
    };
    // The limit is measured from the player at (0, 0) even when the sound starts elsewhere. At
    // range 4 the square (1, 1) is marked at 2, while (2, 0) lies exactly on 4 and is not. From
    // (3, 0) the far corner is at 50, inside 75, so what stays unmarked is the other three walls.
    const struct {
        const char* name;
        Point source;
        int32_t range;
        std::vector<std::string> marked;  // top row first, 'o' marked
    } cases[] = {
        {"from the player", {0, 0}, 75, {"......", "......", "......", "o.....", "oo....", "ooo..."}},
        {"strictly below the range", {0, 0}, 4, {"......", "......", "......", "......", "oo....", "oo...."}},
        // The source is marked whatever it is, and the sound leaves it both ways.
        {"from inside the wall", {3, 0}, 75, {"oooooo", "oooooo", ".ooooo", "o.oooo", "oo.ooo", "oooooo"}},
    };
    for (const auto& c : cases) {
        drawnMap(map6);
        // In the first two cases sound does not reach this corner, so the mark must be gone
        // afterwards. That shows a flood clears old marks before it sets its own.
        cellAt(5, 5).soundMark = true;  // left over from an earlier sound
        floodSound(c.source, c.range);
        // Starts as an unmarked drawing and is filled with the top row first, like the expected
        // ones, so y = 5 goes into row 0.
        std::vector<std::string> marked(6, std::string(6, '.'));
        for (int32_t x = 0; x < 6; ++x)
            for (int32_t y = 0; y < 6; ++y)
                if (cellAt(x, y).soundMark) marked[std::size_t(5 - y)][std::size_t(x)] = 'o';
        EXPECT_EQ(marked, c.marked) << c.name;
    }
}

TEST(Earshot, AGuardInAClosedDoorwayHearsOnlyWhatStartsThere) {
    drawnMap({"XXXXX", "@.-..", "XXXXX"});
    putGuard({2, 1});
    putGuard({3, 1});
    // The guards are 4 and 9 from the player, well within range, so it is the door that silences
    // them. A closed door is not even marked when sound arrives from outside, but as the source it
    // is marked and lets the sound out.
    EXPECT_TRUE(guardsInEarshot(game.player, noiseRange).empty());
    EXPECT_EQ(positions(guardsInEarshot({2, 1}, alarmRange)), (std::vector<Point>{{2, 1}, {3, 1}}));
}

TEST(Earshot, GivesGuardsInListOrderNotInTheOrderSoundReachesThem) {
    corridor(12);
    putGuard({6, 1});
    putGuard({1, 1});
    putGuard({3, 1});
    // Sound gets to the guard at (1, 1) first, but the answer follows guardList: 6, 1, 3. Code
    // that acts on the guards in turn therefore does not depend on how the flood spreads.
    EXPECT_EQ(positions(guardsInEarshot(game.player, noiseRange)),
              (std::vector<Point>{{6, 1}, {1, 1}, {3, 1}}));
}

TEST(Earshot, AFloorNoiseIsHeardBeforeTheGuardsAct) {
    drawnMap({"XXXXXXXXX", "@_.......", "XXXXXXXXX"});
    putGuard({6, 1});
    game.breath = fullBreath;
    // The one call covers the step, the noise of the '_' square and the guards' turn. Had the
    // noise come after the guards acted, this guard, 5 squares away, would still be in its earlier
    // state.
    movePlayer(1, 0, false);
    EXPECT_EQ(guardList[0].state, GuardState::Listening);
    EXPECT_FALSE(guardList[0].heardNoise) << "the turn ends with the noise forgotten";
}

// ---- alarms ---------------------------------------------------------------------------------

TEST(Alarm, IsAnsweredInTheNextTurnWhoeverRaisedIt) {
    // The caller is Watching and sees the lit player 3 away, so it spots him and raises the alarm;
    // the other stands 10 away, out of its calm sight but within earshot of an alarm.
    for (bool callerFirst : {true, false}) {
        // Both list orders are tried because guards act one after another. With the caller first,
        // the other guard has its turn after the alarm is raised, and must still wait for the next
        // update.
        openGround(30, 5, {12, 2});
        lightEverything();
        const Point callerAt{15, 2}, otherAt{2, 2};
        if (callerFirst) putGuard(callerAt, GuardState::Watching).counter = 5;
        putGuard(otherAt);
        if (!callerFirst) putGuard(callerAt, GuardState::Watching).counter = 5;
        // Taken once both guards are in the list, with the index following the order in which they
        // were added.
        Guard& other = guardList[callerFirst ? 1 : 0];
        const Guard& caller = guardList[callerFirst ? 0 : 1];
        const char* order = callerFirst ? "caller first" : "caller last";

        // The first update only leaves the alarm pending with the other guard. The second turns it
        // into a search, and the third clears it.
        updateGuards();
        ASSERT_EQ(caller.state, GuardState::Chasing) << order;
        EXPECT_EQ(other.state, GuardState::Patrolling) << order;
        EXPECT_TRUE(other.alarmPending) << order;
        EXPECT_FALSE(caller.alarmPending) << order << ": a caller does not alarm itself";

        // Kept before the player moves from (12, 2) to (12, 4), so the check on the target can
        // tell where he was when the alarm was raised from where he is when it is answered.
        const Point raisedAt = game.player;
        game.player = {12, 4};
        updateGuards();
        EXPECT_EQ(other.state, GuardState::Searching) << order;
        EXPECT_EQ(other.target, raisedAt) << order;
        EXPECT_EQ(other.counter, 3) << order;
        EXPECT_EQ(popupTexts(PopupKind::GuardSpeech).back(), "Where?") << order;

        updateGuards();
        EXPECT_FALSE(other.alarmed) << order << ": an alarm lasts one turn";
    }
}

TEST(Alarm, ALaterAlarmMovesWhereTheGuardsHead) {
    openGround(20, 5, {5, 2});
    putGuard({1, 2});
    const Guard& caller = putGuard({9, 2});
    raiseAlarm(caller);
    game.player = {6, 3};
    // No update runs between the two alarms, so the second meets one still pending and must
    // replace its position, (5, 2), with (6, 3).
    raiseAlarm(caller);
    EXPECT_EQ(guardList[0].alarmPosition, (Point{6, 3}));
}

// ---- changed squares ------------------------------------------------------------------------

namespace {

// One watched square: the terrain the watch list holds for it, and the terrain the map really has.
// Where the two are equal, nothing has changed.
struct Watched {
    Point position;
    int32_t expected, now;
};

}  // namespace

TEST(NoticeChange, PicksTheMostImportantChangeInViewAhead) {
    // The guard looks from (10, 10), and the answer is an index into the entries, or -1. Facing
    // follows the dot product again: for step (1, 0), a door at (5, 10) gives -5 and is ignored,
    // while one at (10, 15) gives 0 and counts. The door 19 squares off on an unlit field is
    // noticed too, so neither distance nor light limits this.
    const struct {
        const char* name;
        std::vector<Watched> entries;
        Point lastStep;
        std::vector<Point> walls;
        int32_t noticed;
    } cases[] = {
        {"nothing changed",
         {{{15, 10}, Terrain::DoorClosed, Terrain::DoorClosed},
          {{12, 15}, Terrain::LampLit, Terrain::LampLit}},
         {0, 0},
         {},
         -1},
        {"a lamp beats a door listed before it",
         {{{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen},
          {{12, 15}, Terrain::LampLit, Terrain::LampUnlit}},
         {0, 0},
         {},
         1},
        {"a lamp beats a door listed after it",
         {{{12, 15}, Terrain::LampLit, Terrain::LampUnlit},
          {{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {},
         0},
        {"a door beats a window",
         {{{15, 10}, Terrain::WindowClosed, Terrain::WindowOpen},
          {{5, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {},
         1},
        {"equal ones: the first listed",
         {{{10, 12}, Terrain::DoorClosed, Terrain::DoorOpen},
          {{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {},
         0},
        {"unchanged entries are passed over",
         {{{12, 15}, Terrain::LampLit, Terrain::LampLit}, {{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {},
         1},
        {"behind it", {{{5, 10}, Terrain::DoorClosed, Terrain::DoorOpen}}, {1, 0}, {}, -1},
        {"behind it, a worse change ahead wins",
         {{{5, 10}, Terrain::LampLit, Terrain::LampUnlit},
          {{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {1, 0},
         {},
         1},
        {"beside its step", {{{10, 15}, Terrain::DoorClosed, Terrain::DoorOpen}}, {1, 0}, {}, 0},
        {"far away", {{{10, 29}, Terrain::DoorClosed, Terrain::DoorOpen}}, {0, 1}, {}, 0},
        {"out of line of sight",
         {{{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {{12, 10}},
         -1},
        {"hidden lamp, door in view",
         {{{12, 15}, Terrain::LampLit, Terrain::LampUnlit},
          {{15, 10}, Terrain::DoorClosed, Terrain::DoorOpen}},
         {0, 0},
         {{11, 13}},
         1},
    };
    for (const auto& c : cases) {
        openGround(30, 30, {0, 0});
        WatchList* list = newWatchList();
        // The list gets the expected terrain and the map the present one; noticeChange compares
        // the two.
        for (const Watched& w : c.entries) {
            list->entries.push_back({w.position, w.expected});
            cellAt(w.position).terrain = w.now;
        }
        for (Point wall : c.walls) cellAt(wall).terrain = Terrain::Wall;
        EXPECT_EQ(noticeChange({10, 10}, c.lastStep, list), c.noticed) << c.name;
    }
    // A guard need not have a watch list, so a null one must mean that nothing was noticed.
    EXPECT_EQ(noticeChange({10, 10}, {0, 0}, nullptr), -1) << "no watch list";
}

TEST(NoticeChange, AnnouncesEachKindOfChangeWithItsOwnLine) {
    // The line is chosen by the terrain that was expected, not by what stands there now. For
    // doors, windows and portcullises the value two above the closed one gives the same line. Null
    // means a change from that terrain is not announced.
    const struct {
        int32_t expected;
        const char* line;
    } cases[] = {
        {Terrain::PortcullisClosed, "The portcullis is open!"},
        {Terrain::PortcullisClosed + 2, "The portcullis is open!"},
        {Terrain::WindowClosed, "The window is open!"},
        {Terrain::WindowClosed + 2, "The window is open!"},
        {Terrain::DoorClosed, "The door is open!"},
        {Terrain::DoorClosed + 2, "The door is open!"},
        {Terrain::SecretDoorClosed, "The secret door is open!"},
        {Terrain::SecretDoorClosed + 2, "The secret door is open!"},
        {Terrain::TorchLit, "The torch is out!"},
        {Terrain::LampLit, "The lamp is off!"},
        {Terrain::TorchUnlit, nullptr},
        {Terrain::LampUnlit, nullptr},
        {Terrain::DoorOpen, nullptr},
        {Terrain::SwitchOff, nullptr},
    };
    for (auto c : cases) {
        const char* line = changedSquareLine(c.expected);
        // EXPECT_STREQ accepts null pointers and treats null as equal to null only, so an empty
        // string would fail where no line is expected.
        EXPECT_STREQ(line, c.line) << "expected terrain " << c.expected;
    }
}

TEST(FixTarget, ASquareWorkedByALeverIsPutRightAtTheLever) {
    openGround(10, 10, {0, 0});
    addSwitch({1, 1}, false, {{5, 5}});
    // Both levers work (5, 5), which makes the order of the levers matter: the one added first, at
    // (1, 1), is the answer. (6, 6) is in the second list alone.
    addSwitch({2, 1}, false, {{6, 6}, {5, 5}});
    EXPECT_EQ(fixTarget({5, 5}), (Point{1, 1})) << "the first lever that works it";
    EXPECT_EQ(fixTarget({6, 6}), (Point{2, 1}));
    EXPECT_EQ(fixTarget({7, 7}), (Point{7, 7})) << "worked by no lever";
    // The cell's flag and a lever's list must agree before a guard is sent to the lever. Clearing
    // the flag on (6, 6) is enough to send it to the square itself, though the second lever still
    // lists it.
    cellAt(6, 6).switchControlled = false;
    EXPECT_EQ(fixTarget({6, 6}), (Point{6, 6})) << "the cell is not marked as lever-worked";
    cellAt(7, 7).switchControlled = true;
    EXPECT_EQ(fixTarget({7, 7}), (Point{7, 7})) << "marked but no lever lists it";
}
